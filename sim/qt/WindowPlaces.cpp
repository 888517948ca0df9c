// WindowPlaces.cpp - rectangle arithmetic of the windows' places.
#include "WindowPlaces.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qtwin {

QScreen *ScreenAt(const QPoint &point, const QWidget *fallback) {
  if (QScreen *s = QGuiApplication::screenAt(point)) return s;
  if (fallback != nullptr && fallback->screen() != nullptr) return fallback->screen();
  return QGuiApplication::primaryScreen();
}

QRect WithinArea(QRect frame, const QRect &area) {
  if (area.isEmpty()) return frame;
  frame.setWidth(std::min(frame.width(), area.width()));
  frame.setHeight(std::min(frame.height(), area.height()));
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
  return frame;
}

QRect BesideOwner(const QRect &owner, QSize wanted, QSize least, const QRect &area) {
  wanted = wanted.boundedTo(area.size());
  const int right = area.right() - owner.right();
  const int left = owner.left() - area.left();
  QRect frame(QPoint(0, owner.top()), wanted);
  if (right >= least.width()) {
    frame.setWidth(std::min(wanted.width(), right));
    frame.moveLeft(owner.right() + 1);
  } else if (left >= least.width()) {
    frame.setWidth(std::min(wanted.width(), left));
    frame.moveRight(owner.left() - 1);
  } else if (right >= left) {
    // No room beside: the whole size, over the owner's edge on the roomier side.
    frame.moveRight(area.right());
  } else {
    frame.moveLeft(area.left());
  }
  return WithinArea(frame, area);
}

QMargins FrameMargins(const QWidget *window, const QMargins &guess) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(),
                   frame.right() - inner.right(), frame.bottom() - inner.bottom());
  return m.isNull() ? guess : m;
}

}  // namespace qtwin
