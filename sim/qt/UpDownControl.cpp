// UpDownControl.cpp - the arrow buttons, keys and wheel of the up-down control.
#include "UpDownControl.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

namespace qtwin {

// Steps an integer position by arrow buttons, arrow keys and wheel. All three go through Step,
// which moves by way of SetPosition; that clamps the position and refreshes the buddy label. Only
// Step calls the user's handler, so positions set by the program stay unreported.
UpDownControl::UpDownControl(QWidget *parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setFocusPolicy(Qt::StrongFocus);
  for (QToolButton *b : {up_, down_}) {
    // Clicking an arrow must not take the focus from the control, which handles the arrow keys.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setAutoRaise(false);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownControl::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  // Pulls the present position into the new range.
  SetPosition(pos_);
}

void UpDownControl::SetPosition(int pos) {
  // std::clamp needs its bounds in order, and the range may be reversed.
  pos_ = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
  ShowInBuddy();
}

void UpDownControl::SetBuddy(QLabel *buddy) {
  buddy_ = buddy;
  ShowInBuddy();
}

// The up arrow moves towards the range's maximum; at an end the step does nothing.
void UpDownControl::Step(int direction) {
  const int before = pos_;
  // With a range of 10 to 0, an up step from 5 gives 4.
  SetPosition(pos_ + (max_ >= min_ ? direction : -direction));
  if (pos_ != before && onUserStep_) onUserStep_();
}

void UpDownControl::ShowInBuddy() {
  if (buddy_ == nullptr) return;
  const QString text = QString::number(pos_);
  if (buddy_->text() != text) buddy_->setText(text);
}

void UpDownControl::resizeEvent(QResizeEvent *event) {
  const int w = event->size().width(), h = event->size().height();
  up_->setGeometry(0, 0, w, h / 2);
  // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
  down_->setGeometry(0, h / 2, w, h - h / 2);
}

void UpDownControl::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Up: Step(+1); break;
    case Qt::Key_Down: Step(-1); break;
    default: QWidget::keyPressEvent(event); break;
  }
}

void UpDownControl::wheelEvent(QWheelEvent *event) {
  const int dy = event->angleDelta().y();
  if (dy == 0) return QWidget::wheelEvent(event);
  // One step per event, however far the wheel turned.
  Step(dy > 0 ? +1 : -1);
}

}  // namespace qtwin
