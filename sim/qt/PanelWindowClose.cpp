// PanelWindowClose.cpp - how the panel window closes and what it lets through: the close
// command after asking where something would be lost, the signals' close, Escape and the
// function keys of the device's keys, and the input refused while a scenario plays.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "CBFSimDlg.h"
#include "PanelHelp.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "ScenarioTools.h"

namespace qtwin {

void PanelWindow::reject() { RequestClose(CloseBy::CloseBox); }

void PanelWindow::keyPressEvent(QKeyEvent *event) {
  if (const int id = KeyButtonOfShortcut(event->key()); id != 0) {
    if (!event->isAutoRepeat()) HoldKeyFromKeyboard(id, true);
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    RequestClose(CloseBy::Escape);
    return;
  }
  QDialog::keyPressEvent(event);
}

void PanelWindow::keyReleaseEvent(QKeyEvent *event) {
  if (const int id = KeyButtonOfShortcut(event->key()); id != 0) {
    if (!event->isAutoRepeat()) HoldKeyFromKeyboard(id, false);
    return;
  }
  QDialog::keyReleaseEvent(event);
}

// A key held from the keyboard is let go when the window loses the keyboard.
void PanelWindow::changeEvent(QEvent *event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && keyHeldFromKeyboard_ != 0)
    HoldKeyFromKeyboard(keyHeldFromKeyboard_, false);
  QDialog::changeEvent(event);
}

// As the mouse holds a key button: the button shows pressed, the key's level is on the
// keypad until the key is let go (and at least as long as a click).
void PanelWindow::HoldKeyFromKeyboard(int id, bool down) {
  auto *button = form_.As<QAbstractButton>(id);
  if (button == nullptr || panel_ == nullptr) return;
  if (down) {
    if (keyHeldFromKeyboard_ == id) return;
    if (keyHeldFromKeyboard_ != 0) HoldKeyFromKeyboard(keyHeldFromKeyboard_, false);
    keyHeldFromKeyboard_ = id;
    button->setDown(true);
    panel_->OnKeyDown(id);
  } else {
    if (keyHeldFromKeyboard_ != id) return;
    keyHeldFromKeyboard_ = 0;
    button->setDown(false);
    panel_->OnKeyUp(id);
  }
}

namespace {

// Escape is easily pressed by chance: with the device on it asks before the window goes.
bool ConfirmCloseRunning(QWidget *parent) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Close the simulator"),
                  QStringLiteral("The device is on."), QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("closeWhileRunning"));
  box.setInformativeText(
      QStringLiteral("Closing now stops the firmware and keeps its EEPROM, but saves none of "
                     "the panel's settings and writes no \"LogOFF\" (\"Off\" does both). "
                     "Close the simulator?"));
  QPushButton *close = box.addButton(QStringLiteral("Close"), QMessageBox::AcceptRole);
  QPushButton *cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == close;
}

}  // namespace

void PanelWindow::RequestClose(CloseBy how) {
  if (locked_ && closedBySignal_ == 0) {
    if (onEscape) onEscape();
    return;
  }
  if (panel_ == nullptr) return QDialog::reject();
  if (closedBySignal_ == 0) {
    if (scenarios_ != nullptr && !scenarios_->MayClose()) return;
    if (closedBySignal_ == 0 && how == CloseBy::Escape && panel_->Running() &&
        !ConfirmCloseRunning(this))
      return;
  }
  if (panel_ != nullptr) panel_->OnCommand(IDCANCEL);
}

void PanelWindow::CloseBySignal(int signo) {
  if (closedBySignal_ != 0) return;
  closedBySignal_ = signo;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (w == this || !w->isVisible()) continue;
    if (auto *dialog = qobject_cast<QDialog *>(w))
      dialog->reject();
    else if (auto *menu = qobject_cast<QMenu *>(w))
      menu->close();
  }
  if (scenarios_ != nullptr) scenarios_->KeepForLater();
  if (panel_ != nullptr) {
    panel_->OnCommand(IDCANCEL);
  } else {
    QDialog::reject();
  }
}

// The window itself is watched too: its Enter is the power button's key.
void PanelWindow::LockInput(bool locked) {
  locked_ = locked;
  // The pointer says it over every control: no click reaches the device.
  if (locked)
    setCursor(Qt::ForbiddenCursor);
  else
    unsetCursor();
  QList<QWidget *> watched = findChildren<QWidget *>();
  watched.append(this);
  for (QWidget *w : watched) {
    if (locked)
      w->installEventFilter(this);
    else
      w->removeEventFilter(this);
  }
}

// While input is locked the window and its controls get no mouse, wheel or key events
// and the menu's shortcuts do not fire; Escape stops.
bool PanelWindow::eventFilter(QObject *watched, QEvent *event) {
  if (!locked_) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && onEscape) onEscape();
      return true;
    case QEvent::ShortcutOverride: event->accept(); return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu: return true;
    default: return QDialog::eventFilter(watched, event);
  }
}

}  // namespace qtwin
