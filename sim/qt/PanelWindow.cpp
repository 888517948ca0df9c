// PanelWindow.cpp - the front panel's widget operations and event forwarding.
#include "PanelWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <QTimerEvent>
#include <algorithm>
#include <cstring>

#include "CBFSimDlg.h"
#include "CVovororuLogSelectDlg.h"
#include "ModalForm.h"
#include "PainterSurface.h"
#include "QtPictures.h"
#include "UpDownControl.h"

namespace qtwin {

using layout::Kind;

PanelWindow::PanelWindow(QWidget *parent) : QDialog(parent, DialogWindowFlags()) {
  caption_ = QString::fromUtf8(layout::PANEL.caption);
  setWindowTitle(caption_);
}

PanelWindow::~PanelWindow() { Unbind(); }

void PanelWindow::Bind(CBFSimDlg &panel) {
  if (!built_) {
    form_.Build(*this, layout::PANEL);
    Wire();
    built_ = true;
  }
  panel_ = &panel;
  chart_.Attach(panel.History());
  panel.OnInitDialog();
}

void PanelWindow::Open(CBFSimDlg &panel) {
  Bind(panel);
  show();
}

int PanelWindow::RunModal(CBFSimDlg &panel) {
  Bind(panel);
  const int result = exec();
  Unbind();
  return result;
}

void PanelWindow::Unbind() {
  for (const auto &[id, toolkitId] : timers_) killTimer(toolkitId);
  timers_.clear();
  while (waitCursors_ > 0) SetWaitCursor(false);
  chart_.Detach();
  panel_ = nullptr;
}

// Clicks, scrolls and steps of the user reach the panel as its commands and events;
// changes the panel makes itself do not come back to it.
void PanelWindow::Wire() {
  for (const DialogForm::Item &item : form_.Items()) {
    const int id = item.control->id;
    if (id == -1) continue;
    switch (item.control->kind) {
      case Kind::PushButton:
      case Kind::DefaultButton:
      case Kind::CheckBox:
      case Kind::CheckBoxLeft:
        connect(static_cast<QAbstractButton *>(item.widget), &QAbstractButton::clicked, this,
                [this, id] {
                  if (panel_ != nullptr) panel_->OnCommand(id);
                });
        break;
      case Kind::Trackbar:
        connect(static_cast<QSlider *>(item.widget), &QSlider::valueChanged, this, [this, id] {
          if (panel_ != nullptr) panel_->OnHScroll(id);
        });
        break;
      case Kind::UpDown:
        static_cast<UpDownControl *>(item.widget)->OnUserStep([this, id] {
          if (panel_ != nullptr) panel_->OnVScroll(id);
        });
        break;
      default: break;
    }
  }
}

int PanelWindow::PictureShown(int id) const {
  const auto found = pictures_.find(id);
  if (found != pictures_.end()) return found->second;
  for (const DialogForm::Item &item : form_.Items())
    if (item.control->id == id) return item.control->picture;
  return 0;
}

QRect PanelWindow::DisplayRect() const {
  if (panel_ == nullptr) return QRect();
  const CSegmentDisplay &d = panel_->Display();
  if (d.Count() < 1) return QRect();
  // Half the widest pen around the strokes, and a pixel for the antialiased edge.
  const int pad = std::max(d.LitPen().width, d.UnlitPen().width) / 2 + 2;
  const int width = ((d.Count() - 1) * CSegmentDisplay::DIGIT_PITCH + 5) * d.Scale();
  const int height = 9 * d.Scale();
  return QRect(d.X() - pad, d.Y() - pad, width + 2 * pad + 1, height + 2 * pad + 1);
}

// ---- IPanelWidgets ----

void PanelWindow::SetText(int id, const char *text) {
  QWidget *w = form_.Widget(id);
  const QString t = QString::fromUtf8(text);
  if (auto *label = qobject_cast<QLabel *>(w)) {
    if (label->text() != t) label->setText(t);
  } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
    if (button->text() != t) button->setText(t);
  } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
    group->setTitle(t);
  }
}

void PanelWindow::SetPicture(int id, int picture) {
  auto *label = form_.As<QLabel>(id);
  if (label == nullptr || PictureShown(id) == picture) return;
  pictures_[id] = picture;
  label->setPixmap(form_.PictureOf(picture));
}

void PanelWindow::Enable(int id, bool enabled) {
  if (QWidget *w = form_.Widget(id)) w->setEnabled(enabled);
}

void PanelWindow::SetCheck(int id, bool checked) {
  if (auto *box = form_.As<QCheckBox>(id)) box->setChecked(checked);
}

bool PanelWindow::GetCheck(int id) {
  auto *box = form_.As<QCheckBox>(id);
  return box != nullptr && box->isChecked();
}

void PanelWindow::SetTrackbarRange(int id, int min, int max) {
  auto *slider = form_.As<QSlider>(id);
  if (slider == nullptr) return;
  const QSignalBlocker quiet(slider);
  slider->setRange(min, max);
  // A page is a fifth of the range, as on the device's trackbars.
  slider->setPageStep(std::max(1, (max - min) / 5));
}

void PanelWindow::SetTrackbarPos(int id, int pos) {
  auto *slider = form_.As<QSlider>(id);
  if (slider == nullptr) return;
  const QSignalBlocker quiet(slider);
  slider->setValue(pos);
}

int PanelWindow::GetTrackbarPos(int id) {
  auto *slider = form_.As<QSlider>(id);
  return slider != nullptr ? slider->value() : 0;
}

void PanelWindow::SetUpDownRange(int id, int min, int max) {
  if (auto *updown = form_.As<UpDownControl>(id)) updown->SetRange(min, max);
}

void PanelWindow::SetUpDownBuddy(int id, int buddy) {
  if (auto *updown = form_.As<UpDownControl>(id)) updown->SetBuddy(form_.As<QLabel>(buddy));
}

void PanelWindow::SetUpDownPos(int id, int pos) {
  if (auto *updown = form_.As<UpDownControl>(id)) updown->SetPosition(pos);
}

int PanelWindow::GetUpDownPos(int id) {
  auto *updown = form_.As<UpDownControl>(id);
  return updown != nullptr ? updown->Position() : 0;
}

// A picker shows only its date or its time; the other half is kept as it was put in.
void PanelWindow::SetDateTime(int id, const LocalDateTime &value) {
  pickerValues_[id] = value;
  if (form_.KindOf(id) == Kind::DatePicker) {
    if (auto *edit = form_.As<QDateEdit>(id))
      edit->setDate(QDate(value.year, value.month, value.day));
  } else if (form_.KindOf(id) == Kind::TimePicker) {
    if (auto *edit = form_.As<QTimeEdit>(id))
      edit->setTime(QTime(value.hour, value.minute, value.second));
  }
}

LocalDateTime PanelWindow::GetDateTime(int id) {
  LocalDateTime value = pickerValues_[id];
  if (form_.KindOf(id) == Kind::DatePicker) {
    if (auto *edit = form_.As<QDateEdit>(id)) {
      const QDate d = edit->date();
      value.year = d.year();
      value.month = d.month();
      value.day = d.day();
    }
  } else if (form_.KindOf(id) == Kind::TimePicker) {
    if (auto *edit = form_.As<QTimeEdit>(id)) {
      const QTime t = edit->time();
      value.hour = t.hour();
      value.minute = t.minute();
      value.second = t.second();
    }
  }
  return value;
}

// The tick and the Auto Temp step keep their periods closely; the key release and the
// status refresh may be coalesced with other wake-ups.
void PanelWindow::StartTimer(int id, int periodMs) {
  StopTimer(id);
  const bool precise = id == TIMER_TICK || id == TIMER_AUTO_TEMP;
  timers_[id] = startTimer(std::max(1, periodMs), precise ? Qt::PreciseTimer : Qt::CoarseTimer);
}

void PanelWindow::StopTimer(int id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  killTimer(found->second);
  timers_.erase(found);
}

void PanelWindow::timerEvent(QTimerEvent *event) {
  int id = 0;
  for (const auto &[panelId, toolkitId] : timers_)
    if (toolkitId == event->timerId()) id = panelId;
  if (id == 0 || panel_ == nullptr) return QDialog::timerEvent(event);
  panel_->OnTimer(id);
}

// Repaints the display when a digit byte changed since the last request; redrawing the
// same pixels would show nothing new.
void PanelWindow::RedrawDisplay() {
  if (panel_ == nullptr) return;
  const CSegmentDisplay &d = panel_->Display();
  if (std::memcmp(drawnDigits_, d.Digits(), sizeof drawnDigits_) == 0) return;
  std::memcpy(drawnDigits_, d.Digits(), sizeof drawnDigits_);
  ++displayRepaints_;
  update(DisplayRect());
}

// The display is drawn first; the controls paint over the window afterwards.
void PanelWindow::paintEvent(QPaintEvent *event) {
  if (panel_ == nullptr || !event->region().intersects(DisplayRect())) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  PainterSurface surface(painter);
  panel_->OnPaint(surface);
}

Rect PanelWindow::GetControlRect(int id) {
  const QWidget *w = form_.Widget(id);
  if (w == nullptr) return Rect{};
  const QRect g = w->geometry();
  return Rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void PanelWindow::SetWindowIcon(int picture) {
  setWindowIcon(picture == PIC_ICON ? AppQIcon() : QIcon(form_.PictureOf(picture)));
}

void PanelWindow::AddSystemMenuItem(int command, const char *text) {
  menuItems_.emplace_back(command, QString::fromUtf8(text));
}

void PanelWindow::contextMenuEvent(QContextMenuEvent *event) {
  if (menuItems_.empty() || panel_ == nullptr) return QDialog::contextMenuEvent(event);
  QMenu menu(this);
  QAction *chart = menu.addAction(QStringLiteral("Chart..."));
  for (const auto &[command, text] : menuItems_) {
    menu.addSeparator();
    menu.addAction(text)->setData(command);
  }
  const QAction *chosen = menu.exec(event->globalPos());
  if (chosen == chart) return static_cast<void>(OpenChart());
  if (chosen != nullptr && panel_ != nullptr) panel_->OnCommand(chosen->data().toInt());
}

int PanelWindow::RunLogSelectDialog(CVovororuLogSelectDlg &dialog) {
  ModalForm form(layout::LOG_SELECT, this);
  for (const CVovororuLogSelectDlg::Box &box : CVovororuLogSelectDlg::BOXES)
    if (auto *check = form.Form().As<QCheckBox>(box.id)) check->setChecked(dialog.GetCheck(box.id));
  if (form.exec() != IDOK) return IDCANCEL;
  for (const CVovororuLogSelectDlg::Box &box : CVovororuLogSelectDlg::BOXES)
    if (auto *check = form.Form().As<QCheckBox>(box.id))
      dialog.SetCheck(box.id, check->isChecked());
  return IDOK;
}

void PanelWindow::ShowAbout() {
  ModalForm about(layout::ABOUT, this);
  about.setWindowIcon(windowIcon());
  about.exec();
}

void PanelWindow::EndDialog(int result) { done(result); }

void PanelWindow::reject() {
  if (panel_ != nullptr)
    panel_->OnCommand(IDCANCEL);
  else
    QDialog::reject();
}

void PanelWindow::SetWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitCursors_;
  } else if (waitCursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --waitCursors_;
  }
}

void PanelWindow::ShowProblem(const char *text) {
  const QString problem = QString::fromUtf8(text);
  setWindowTitle(problem.isEmpty() ? caption_ : caption_ + QStringLiteral(" - ") + problem);
}

}  // namespace qtwin
