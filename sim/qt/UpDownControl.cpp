// UpDownControl.cpp - the arrow buttons, keys, wheel and typed values of the up-down
// control.
#include "UpDownControl.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

#include "FieldKeys.h"

namespace qtwin {

UpDownControl::UpDownControl(QWidget *parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setFocusPolicy(Qt::StrongFocus);
  for (QToolButton *b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setAutoRaise(false);
    // A press of the mouse starts the count of repeats that makes a held arrow faster
    // (the repeats themselves come as presses and clicks too).
    b->installEventFilter(this);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setAccessibleName(QStringLiteral("Up"));
  down_->setAccessibleName(QStringLiteral("Down"));
  connect(up_, &QToolButton::clicked, this, [this] { StepBy(+StepSize(repeats_++)); });
  connect(down_, &QToolButton::clicked, this, [this] { StepBy(-StepSize(repeats_++)); });
}

bool UpDownControl::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) repeats_ = 0;
  return QWidget::eventFilter(watched, event);
}

int UpDownControl::StepSize(int repeats) {
  // Autorepeat clicks come ten a second after the first 300 ms.
  if (repeats < 10) return 1;
  if (repeats < 30) return 5;
  return 25;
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
  if (buddy != nullptr && field_ == nullptr) {
    field_ = new QLineEdit(buddy->parentWidget());
    field_->setObjectName(buddy->objectName() + QStringLiteral("field"));
    field_->setGeometry(buddy->geometry());
    field_->setFrame(false);
    field_->setAlignment(buddy->alignment() & Qt::AlignHorizontal_Mask);
    field_->setTextMargins(0, 0, 0, 0);
    field_->setValidator(new QIntValidator(0, 99999, field_));
    field_->setAccessibleName(accessibleName().section(QLatin1Char(':'), 0, 0));
    field_->setToolTip(toolTip());
    field_->setAutoFillBackground(false);
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(p);
    buddy->hide();
    field_->show();
    GuardFieldKeys(field_, [this] { TakeTyped(); });
  }
  ShowInBuddy();
}

void UpDownControl::TakeTyped() {
  bool ok = false;
  const int typed = field_->text().toInt(&ok);
  const int before = pos_;
  if (ok) {
    const int top = std::max(min_, max_);
    if (typed > top && typedLimit_ > top && max_ >= min_) max_ = typedLimit_;
    SetPosition(typed);
  }
  if (pos_ != before && onUserStep_) onUserStep_();
  field_->setText(QString::number(pos_));
}

// The up arrow moves towards the range's maximum; at an end the step does nothing.
void UpDownControl::Step(int direction) { StepBy(direction); }

void UpDownControl::StepBy(int delta) {
  const int before = pos_;
  SetPosition(pos_ + (max_ >= min_ ? delta : -delta));
  if (pos_ != before && onUserStep_) onUserStep_();
}

void UpDownControl::ShowInBuddy() {
  const QString text = QString::number(pos_);
  if (buddy_ != nullptr && buddy_->text() != text) buddy_->setText(text);
  if (field_ != nullptr && !FieldBeingEdited(field_) && field_->text() != text)
    field_->setText(text);
  const QString name = accessibleName().section(QLatin1Char(':'), 0, 0);
  if (!name.isEmpty() && accessibleName() != name + QStringLiteral(": ") + text)
    setAccessibleName(name + QStringLiteral(": ") + text);
}

void UpDownControl::resizeEvent(QResizeEvent *event) {
  const int w = event->size().width(), h = event->size().height();
  up_->setGeometry(0, 0, w, h / 2);
  // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
  down_->setGeometry(0, h / 2, w, h - h / 2);
}

// Held down, the arrow keys step faster as the arrows do.
void UpDownControl::keyPressEvent(QKeyEvent *event) {
  const int direction = event->key() == Qt::Key_Up ? +1 : event->key() == Qt::Key_Down ? -1 : 0;
  if (direction == 0) return QWidget::keyPressEvent(event);
  if (!event->isAutoRepeat()) repeats_ = 0;
  StepBy(direction * StepSize(repeats_++));
}

void UpDownControl::wheelEvent(QWheelEvent *event) {
  const int dy = event->angleDelta().y();
  if (dy == 0) return QWidget::wheelEvent(event);
  // One step per event, however far the wheel turned.
  Step(dy > 0 ? +1 : -1);
}

}  // namespace qtwin
