// PanelWindow.cpp - the front panel's widget operations and event forwarding (its close and
// keys: PanelWindowClose.cpp; what it shows around the panel: PanelWindowTools.cpp).
#include "PanelWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AccessibleFace.h"
#include "CBFSimDlg.h"
#include "DialogUnits.h"
#include "FieldKeys.h"
#include "ModalForm.h"
#include "PainterSurface.h"
#include "PanelHelp.h"
#include "QtPictures.h"
#include "ScenarioTools.h"
#include "StatusLine.h"
#include "UpDownControl.h"

namespace qtwin {

using layout::Kind;

namespace {

// The legend under (or beside) each lamp, as its accessible name.
struct LampLegend {
  int id;
  const char *legend;
};
constexpr LampLegend LAMP_LEGENDS[16] = {
    {IDC_LAMP_LIGHT, "Light"},     {IDC_LAMP_USER, "User"},       {IDC_LAMP_HEATER, "Heater"},
    {IDC_LAMP_FAN, "Fan"},         {IDC_LAMP_FILTER, "Filter"},   {IDC_LAMP_AIR, "Air"},
    {IDC_LAMP_NIGHT, "Night"},     {IDC_LAMP_MORNING, "Morning"}, {IDC_LAMP_DAY, "Day"},
    {IDC_LAMP_EVENING, "Evening"}, {IDC_LAMP_PAUSE, "Pause"},     {IDC_LAMP_STOP, "Stop"},
    {IDC_LAMP_ALARM, "Alarm"},     {IDC_LAMP_SENS1, "Sens 1"},    {IDC_LAMP_SENS2, "Sens 2"},
    {IDC_LAMP_SERVICE, "Service"},
};

// Controls without a text of their own, named as their labels name them; `shows` for the
// texts whose name carries what they show ("PWM1: 1000"), kept up to date.
struct ControlName {
  int id;
  const char *name;
  bool shows;
};
constexpr ControlName CONTROL_NAMES[] = {
    {IDC_AQUA_TEMP, "Aqua Temp", false},
    {IDC_AIR_TEMP, "Air Temp", false},
    {IDC_AQUA_TEXT, "Aqua Temp shown", true},
    {IDC_AIR_TEXT, "Air Temp shown", true},
    {IDC_PWM1, "PWM1", true},
    {IDC_PWM2, "PWM2", true},
    {IDC_EE_READ, "EE Read", true},
    {IDC_EE_WRITE, "EE Write", true},
    {IDC_DATE, "Date to set", false},
    {IDC_TIME, "Time to set", false},
    {IDC_RTC_DATE, "Simulated date", true},
    {IDC_RTC_TIME, "Simulated time", true},
    {IDC_SPEED, "Speed", false},
    {IDC_SPEED_TEXT, "Speed shown", true},
};

const ControlName *NameOf(int id) {
  for (const ControlName &c : CONTROL_NAMES)
    if (c.id == id) return &c;
  return nullptr;
}

// A lamp that changed twice within the slowest flasher's period (3.1 s) blinks.
constexpr qint64 BLINK_WINDOW_MS = 3200;

bool IsKeyButton(int id) {
  return std::find(std::begin(KEY_BUTTONS), std::end(KEY_BUTTONS), id) != std::end(KEY_BUTTONS);
}

}  // namespace

PanelWindow::PanelWindow(QWidget *parent) : QDialog(parent, DialogWindowFlags()) {
  openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  caption_ = QString::fromUtf8(layout::PANEL.caption);
  setWindowTitle(caption_);
}

PanelWindow::~PanelWindow() { Unbind(); }

void PanelWindow::Bind(CBFSimDlg &panel) {
  if (!built_) {
    form_.Build(*this, layout::PANEL);
    // Below the dialog area, so that the panel's layout stays as the device has it.
    status_ = new StatusLine(this, DluX(layout::PANEL.w));
    status_->move(0, DluY(layout::PANEL.h));
    connect(status_, &StatusLine::HeightChanged, this, [this] { FitToStatus(); });
    connect(status_, &StatusLine::MenuRequested, this, [this](const QPoint &at) {
      QContextMenuEvent event(QContextMenuEvent::Other, mapFromGlobal(at), at);
      contextMenuEvent(&event);
    });
    FitToStatus();
    Wire();
    NameForAccessibility();
    built_ = true;
  }
  panel_ = &panel;
  chart_.Attach(panel.History());
  scenarios_ = std::make_unique<ScenarioTools>(*this, panel);
  panel.OnInitDialog();
  RestorePlace();
  beepSound_ = panel.WindowSwitch(CBFSimDlg::KEY_BEEP_SOUND);
}

void PanelWindow::Open(CBFSimDlg &panel) {
  Bind(panel);
  show();
}

int PanelWindow::RunModal(CBFSimDlg &panel) {
  Bind(panel);
  const int result = exec();
  Unbind();
  // Off the screen now, before the panel waits for a running firmware to end (up to the
  // rest of the start-up animation).
  hide();
  QGuiApplication::sync();
  return result;
}

void PanelWindow::Unbind() {
  SavePlaces();
  for (const auto &[id, toolkitId] : timers_) killTimer(toolkitId);
  timers_.clear();
  while (waitCursors_ > 0) SetWaitCursor(false);
  chart_.Detach();
  scenarios_.reset();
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
        // A device key is held from the press to the release, as a finger holds it.
        if (IsKeyButton(id)) {
          auto *key = static_cast<QAbstractButton *>(item.widget);
          connect(key, &QAbstractButton::pressed, this, [this, id] {
            if (panel_ != nullptr) panel_->OnKeyDown(id);
          });
          connect(key, &QAbstractButton::released, this, [this, id] {
            if (panel_ != nullptr) panel_->OnKeyUp(id);
          });
          break;
        }
        // "Close" asks first where something would be lost.
        if (id == IDCANCEL) {
          connect(static_cast<QAbstractButton *>(item.widget), &QAbstractButton::clicked, this,
                  [this] { RequestClose(CloseBy::Button); });
          break;
        }
        [[fallthrough]];
      case Kind::DefaultButton:
      case Kind::CheckBox:
      case Kind::CheckBoxLeft:
        connect(static_cast<QAbstractButton *>(item.widget), &QAbstractButton::clicked, this,
                [this, id] {
                  if (panel_ != nullptr && !RefusalHoldsCommand(id)) panel_->OnCommand(id);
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
        // Typing may give any speed the clock takes.
        static_cast<UpDownControl *>(item.widget)->SetTypedLimit(CBFSimDlg::SCALE_MAX);
        break;
      case Kind::DatePicker:
      case Kind::TimePicker:
        GuardFieldKeys(static_cast<QDateTimeEdit *>(item.widget),
                       [this, id](const QString &refused) { PickerRefused(id, refused); });
        break;
      default: break;
    }
  }
}

// Buttons, check boxes and group boxes are named by their texts, so "On" becomes "Off"
// for screen readers too; each control tells what it does on the device as its tooltip.
void PanelWindow::NameForAccessibility() {
  InstallAccessibleFace();
  for (const ControlName &c : CONTROL_NAMES) {
    QWidget *w = form_.Widget(c.id);
    if (w == nullptr) continue;
    const auto *label = qobject_cast<QLabel *>(w);
    w->setAccessibleName(QString::fromUtf8(c.name) + (c.shows && label != nullptr
                                                          ? QStringLiteral(": ") + label->text()
                                                          : QString()));
  }
  for (const DialogForm::Item &item : form_.Items()) {
    const char *help = HelpOf(item.control->id);
    if (help == nullptr) continue;
    QString tip = QString::fromUtf8(help);
    if (const int key = ShortcutOf(item.control->id); key != 0)
      tip += QStringLiteral(" (") + QKeySequence(key).toString(QKeySequence::NativeText) +
             QLatin1Char(')');
    item.widget->setToolTip(tip);
  }
  lampClock_.start();
  for (const LampLegend &l : LAMP_LEGENDS) {
    if (QWidget *w = form_.Widget(l.id))
      w->setAccessibleName(QString::fromUtf8(l.legend) + QStringLiteral(" lamp"));
  }
  RefreshLampStates();
  displayAccess_ = new DisplayAccess(this);
  displayAccess_->setGeometry(form_.Widget(IDC_DISPLAY)->geometry());
  displayAccess_->setToolTip(QString::fromUtf8(HelpOf(IDC_DISPLAY)));
  const uint8_t dark[4] = {};
  displayAccess_->SetDigits(dark);
  displayAccess_->show();
}

void PanelWindow::RefreshLampStates() {
  const qint64 now = lampClock_.elapsed();
  for (const LampLegend &l : LAMP_LEGENDS) {
    QWidget *w = form_.Widget(l.id);
    if (w == nullptr) continue;
    auto found = lampChanges_.find(l.id);
    if (found == lampChanges_.end()) {
      // The lamp's changes count from the picture it shows now.
      const bool lit = PictureShown(l.id) != PIC_OFF;
      LampChanges fresh{chart::LampTrack::Windowed(BLINK_WINDOW_MS, lit), QString()};
      found = lampChanges_.emplace(l.id, std::move(fresh)).first;
    }
    LampChanges &c = found->second;
    const QString word = QString::fromLatin1(LampStateWord(c.track.StateAt(now)));
    if (word == c.word) continue;
    c.word = word;
    w->setAccessibleDescription(word);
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
    if (label->text() != t) {
      label->setText(t);
      // Screen readers read what a status text shows in its name.
      if (const ControlName *name = NameOf(id); name != nullptr && name->shows)
        label->setAccessibleName(QString::fromUtf8(name->name) + QStringLiteral(": ") + t);
    }
  } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
    if (button->text() != t) button->setText(t);
  } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
    group->setTitle(t);
  }
  if (tap_ != nullptr) tap_->SetText(id, text);
}

void PanelWindow::SetPicture(int id, int picture) {
  if (tap_ != nullptr) tap_->SetPicture(id, picture);
  auto *label = form_.As<QLabel>(id);
  if (label == nullptr || PictureShown(id) == picture) return;
  const bool wasLit = PictureShown(id) != PIC_OFF;
  pictures_[id] = picture;
  label->setPixmap(form_.PictureOf(picture));
  const auto lamp = lampChanges_.find(id);
  if (wasLit != (picture != PIC_OFF) && lamp != lampChanges_.end()) {
    lamp->second.track.Set(lampClock_.elapsed(), picture != PIC_OFF);
    RefreshLampStates();
  }
}

void PanelWindow::Enable(int id, bool enabled) {
  if (QWidget *w = form_.Widget(id)) w->setEnabled(enabled);
  if (tap_ != nullptr) tap_->Enable(id, enabled);
}

void PanelWindow::SetCheck(int id, bool checked) {
  if (auto *box = form_.As<QCheckBox>(id)) box->setChecked(checked);
  if (tap_ != nullptr) tap_->SetCheck(id, checked);
}

bool PanelWindow::GetCheck(int id) {
  auto *box = form_.As<QCheckBox>(id);
  return box != nullptr && box->isChecked();
}

void PanelWindow::SetTrackbarRange(int id, int min, int max) {
  if (tap_ != nullptr) tap_->SetTrackbarRange(id, min, max);
  auto *slider = form_.As<QSlider>(id);
  if (slider == nullptr) return;
  const QSignalBlocker quiet(slider);
  slider->setRange(min, max);
  // A page is a fifth of the range, as on the device's trackbars.
  slider->setPageStep(std::max(1, (max - min) / 5));
}

void PanelWindow::SetTrackbarPos(int id, int pos) {
  if (tap_ != nullptr) tap_->SetTrackbarPos(id, pos);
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
  if (tap_ != nullptr) tap_->SetUpDownRange(id, min, max);
}

void PanelWindow::SetUpDownBuddy(int id, int buddy) {
  if (auto *updown = form_.As<UpDownControl>(id)) updown->SetBuddy(form_.As<QLabel>(buddy));
}

void PanelWindow::SetUpDownPos(int id, int pos) {
  if (auto *updown = form_.As<UpDownControl>(id)) updown->SetPosition(pos);
  if (tap_ != nullptr) tap_->SetUpDownPos(id, pos);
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
  if (tap_ != nullptr) tap_->SetDateTime(id, value);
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
      value.second = 0;  // the picker shows hours and minutes only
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
  // A lamp that stopped blinking is told so within a refresh, the recording's actions too.
  if (id == TIMER_STATUS) {
    RefreshLampStates();
    if (!panel_->Running()) {
      beeperHighBefore_ = false;
      ShowBeeping(false);
    }
    if (scenarios_ != nullptr) scenarios_->ShowMode();
  }
}

// Repaints the display when a digit byte changed since the last request; redrawing the
// same pixels would show nothing new.
void PanelWindow::RedrawDisplay() {
  if (panel_ == nullptr) return;
  SampleBeeper();
  if (tap_ != nullptr) tap_->RedrawDisplay();
  const CSegmentDisplay &d = panel_->Display();
  if (std::memcmp(drawnDigits_, d.Digits(), sizeof drawnDigits_) == 0) return;
  std::memcpy(drawnDigits_, d.Digits(), sizeof drawnDigits_);
  if (displayAccess_ != nullptr) displayAccess_->SetDigits(d.Digits());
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

void PanelWindow::EndDialog(int result) { done(result); }

void PanelWindow::SetWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitCursors_;
  } else if (waitCursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --waitCursors_;
  }
}

}  // namespace qtwin
