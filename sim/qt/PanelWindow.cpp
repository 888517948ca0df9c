// PanelWindow.cpp - the front panel's widget operations and event forwarding.
#include "PanelWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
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
#include "CVovororuLogSelectDlg.h"
#include "DialogUnits.h"
#include "FieldKeys.h"
#include "PanelHelp.h"
#include "ModalForm.h"
#include "PainterSurface.h"
#include "ProgramInfo.h"
#include "QtPictures.h"
#include "ScenarioTools.h"
#include "StatusLine.h"
#include "UpDownControl.h"
#include "WindowPlaces.h"
#include "fwcore.h"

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
    {IDC_AQUA_TEMP, "Aqua Temp", false},     {IDC_AIR_TEMP, "Air Temp", false},
    {IDC_AQUA_TEXT, "Aqua Temp shown", true}, {IDC_AIR_TEXT, "Air Temp shown", true},
    {IDC_PWM1, "PWM1", true},                 {IDC_PWM2, "PWM2", true},
    {IDC_EE_READ, "EE Read", true},           {IDC_EE_WRITE, "EE Write", true},
    {IDC_DATE, "Date to set", false},         {IDC_TIME, "Time to set", false},
    {IDC_RTC_DATE, "Simulated date", true},   {IDC_RTC_TIME, "Simulated time", true},
    {IDC_SPEED, "Speed", false},              {IDC_SPEED_TEXT, "Speed shown", true},
};

const ControlName *NameOf(int id) {
  for (const ControlName &c : CONTROL_NAMES)
    if (c.id == id) return &c;
  return nullptr;
}

// The beeper's pin, port 0 bit 5 (pin address 0x7C05).
constexpr int BEEPER_PORT = 0;
constexpr int BEEPER_BIT = 1 << 5;

// Lines the status line may take beyond its first before its text is cut.
constexpr int STATUS_MAX_EXTRA_LINES = 11;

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

void PanelWindow::RestorePlace() {
  placed_ = false;
  const CBFSimDlg::WindowPlace place = panel_->LoadWindowPlace("Panel");
  if (!place.known) return;
  const QMargins m = FrameMargins(this);
  QRect frame(place.left, place.top, width() + m.left() + m.right(), height() + m.top() + m.bottom());
  frame = WithinArea(frame, ScreenAt(frame.center(), this)->availableGeometry());
  move(frame.topLeft());
  placedAt_ = frame.topLeft();
  placed_ = true;
}

// Once shown, with the frame the window system gave it, the whole window is inside the
// screen's available area (its top left corner where the screen is too small).
void PanelWindow::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  const QRect frame = frameGeometry();
  const QRect inside = WithinArea(frame, ScreenAt(frame.center(), this)->availableGeometry());
  if (inside.topLeft() != frame.topLeft())
    setGeometry(geometry().translated(inside.topLeft() - frame.topLeft()));
  if (!placed_) {
    placedAt_ = pos();
    placed_ = true;
  }
}

void PanelWindow::SavePlaces() {
  if (panel_ == nullptr) return;
  if (placed_ && pos() != placedAt_) {
    panel_->SaveWindowPlace("Panel", {pos().x(), pos().y(), 0, 0, true});
    placedAt_ = pos();
  }
  if (chart_.Window() != nullptr && chart_.Window()->isVisible()) SaveChartPlace();
}

void PanelWindow::SaveChartPlace() {
  const ChartWindow *chart = chart_.Window();
  if (panel_ == nullptr || chart == nullptr) return;
  panel_->SaveWindowPlace("Chart", {chart->x(), chart->y(), chart->width(), chart->height(), true});
}

// A chart opened for the first time goes where it was last, else beside the panel: a day
// needs width, 1000 x 560 where the screen has room, at least 400 x 300.
ChartWindow *PanelWindow::OpenChart() {
  bool made = false;
  ChartWindow *chart = chart_.Make(this, &made);
  if (made) {
    PlaceChart(*chart);
    connect(chart, &ChartWindow::Hidden, this, [this] { SaveChartPlace(); });
  }
  return chart_.Show(this);
}

void PanelWindow::PlaceChart(ChartWindow &chart) {
  const QMargins m = FrameMargins(this);
  const QSize frameExtra(m.left() + m.right(), m.top() + m.bottom());
  const QRect owner = frameGeometry();
  const QRect area = ScreenAt(owner.center(), this)->availableGeometry();
  const CBFSimDlg::WindowPlace saved =
      panel_ != nullptr ? panel_->LoadWindowPlace("Chart") : CBFSimDlg::WindowPlace{};
  QRect frame;
  if (saved.known && saved.width > 0 && saved.height > 0)
    frame = WithinArea(QRect(QPoint(saved.left, saved.top), QSize(saved.width, saved.height) + frameExtra), area);
  else
    frame = BesideOwner(owner, QSize(1000, 560) + frameExtra, QSize(400, 300) + frameExtra, area);
  chart.move(frame.topLeft());
  chart.resize(frame.size() - frameExtra);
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
    w->setAccessibleName(QString::fromUtf8(c.name) +
                         (c.shows && label != nullptr ? QStringLiteral(": ") + label->text() : QString()));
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

// The pin is sampled after every 15 ticks, an odd count: while the beeper sounds, one of
// any two samples in a row finds it high; it is left low when the beep ends.
void PanelWindow::SampleBeeper() {
  const bool high = (fwcore_GetPortByte(BEEPER_PORT) & BEEPER_BIT) != 0;
  ShowBeeping(high || beeperHighBefore_);
  beeperHighBefore_ = high;
}

void PanelWindow::ShowBeeping(bool on) {
  if (on == beeping_) return;
  beeping_ = on;
  if (status_ != nullptr) status_->ShowBeep(on);
  if (on && beepSound_) {
    QApplication::beep();
    ++beepSounds_;
  }
}

bool PanelWindow::BeepShown() const { return status_ != nullptr && status_->BeepShown(); }

void PanelWindow::SetBeepSound(bool on) {
  beepSound_ = on;
  if (panel_ != nullptr) panel_->SaveWindowSwitch(CBFSimDlg::KEY_BEEP_SOUND, on);
}

// The folder, created at the first power-on, or the log of the current (or last) run.
void PanelWindow::OpenLogFolder() {
  if (panel_ == nullptr) return;
  const QString folder = QString::fromStdString(panel_->History().Folder());
  if (folder.isEmpty()) return SetNote(QStringLiteral("There is no log folder: ") + problemDetail_);
  if (!openUrl(QUrl::fromLocalFile(folder)))
    SetNote(QStringLiteral("No program here opens folders; the logs are in ") + folder);
}

void PanelWindow::ShowCurrentLog() {
  if (panel_ == nullptr) return;
  const QString file = QString::fromStdString(panel_->History().FileName());
  if (file.isEmpty())
    return SetNote(QStringLiteral("No log yet: each power-on starts one in ") +
                   QString::fromStdString(panel_->History().Folder()));
  if (!openUrl(QUrl::fromLocalFile(file)))
    SetNote(QStringLiteral("No program here opens text files; the log is ") + file);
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
  // A pop-up is a window of its own: it gets the panel's face and locale explicitly.
  QMenu menu(this);
  menu.setFont(font());
  menu.setLocale(locale());
  QAction *chart = menu.addAction(QStringLiteral("Chart..."));
  QAction *folder = menu.addAction(QStringLiteral("Open log folder"));
  QAction *log = menu.addAction(QStringLiteral("Show the current log"));
  QAction *sound = menu.addAction(QStringLiteral("Beep sound"));
  sound->setCheckable(true);
  sound->setChecked(beepSound_);
  if (scenarios_ != nullptr) {
    menu.addSeparator();
    for (QAction *action : scenarios_->MenuActions()) menu.addAction(action);
  }
  for (const auto &[command, text] : menuItems_) {
    menu.addSeparator();
    menu.addAction(text)->setData(command);
  }
  const QAction *chosen = menu.exec(event->globalPos());
  if (chosen == chart) return static_cast<void>(OpenChart());
  if (chosen == folder) return OpenLogFolder();
  if (chosen == log) return ShowCurrentLog();
  if (chosen == sound) return SetBeepSound(sound->isChecked());
  if (chosen != nullptr && panel_ != nullptr) panel_->OnCommand(chosen->data().toInt());
}

// Below the sixteen boxes and above OK and Cancel, "All" and "None" tick or untick every
// box at once.
int PanelWindow::RunLogSelectDialog(CVovororuLogSelectDlg &dialog) {
  ModalForm form(layout::LOG_SELECT, this);
  for (const CVovororuLogSelectDlg::Box &box : CVovororuLogSelectDlg::BOXES)
    if (auto *check = form.Form().As<QCheckBox>(box.id)) check->setChecked(dialog.GetCheck(box.id));
  for (const bool all : {true, false}) {
    auto *button = new QPushButton(all ? QStringLiteral("All") : QStringLiteral("None"), &form);
    button->setObjectName(all ? QStringLiteral("selectAll") : QStringLiteral("selectNone"));
    button->setAutoDefault(false);
    button->setGeometry(DluRect(all ? 12 : 56, 204, 36, 14));
    connect(button, &QPushButton::clicked, &form, [&form, all] {
      for (QCheckBox *check : form.findChildren<QCheckBox *>()) check->setChecked(all);
    });
  }
  if (form.exec() != IDOK) return IDCANCEL;
  for (const CVovororuLogSelectDlg::Box &box : CVovororuLogSelectDlg::BOXES)
    if (auto *check = form.Form().As<QCheckBox>(box.id))
      dialog.SetCheck(box.id, check->isChecked());
  return IDOK;
}

// The program's version in the first line; a problem shown in the title is given in
// full, in the words of stderr, between the lines and the OK button, which moves down.
void PanelWindow::ShowAbout() {
  ModalForm about(layout::ABOUT, this);
  about.setWindowIcon(windowIcon());
  for (QLabel *line : about.findChildren<QLabel *>())
    if (line->text() == QString::fromUtf8(layout::ABOUT_LINE_1))
      line->setText(QStringLiteral("RidivaruVov, Version ") + QString::fromUtf8(PackageVersion()));
  if (!problemDetail_.isEmpty()) {
    auto *problem = new QLabel(problemDetail_, &about);
    problem->setObjectName(QStringLiteral("problem"));
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int margin = DluX(8);
    const int width = about.width() - 2 * margin;
    const int height = problem->heightForWidth(width);
    const int top = DluY(32);  // below the second line (20 + 8 units) and a gap
    problem->setGeometry(margin, top, width, height);
    if (QWidget *ok = about.Form().Widget(IDOK)) {
      const int below = top + height + margin;
      ok->move(ok->x(), below);
      about.setFixedSize(about.width(), below + ok->height() + DluY(6));
    }
  }
  about.exec();
}

void PanelWindow::EndDialog(int result) { done(result); }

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

// The display has no widget under the pointer of its own: its tooltip is the window's.
bool PanelWindow::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip && displayAccess_ != nullptr) {
    const auto *help = static_cast<QHelpEvent *>(event);
    if (DisplayRect().contains(help->pos())) {
      QToolTip::showText(help->globalPos(), displayAccess_->toolTip(), this);
      return true;
    }
  }
  return QDialog::event(event);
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

// Escape is easily pressed by chance: with the device on it asks before the window goes.
static bool ConfirmCloseRunning(QWidget *parent) {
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

void PanelWindow::SetWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitCursors_;
  } else if (waitCursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --waitCursors_;
  }
}

// What failed comes first, in the words before each cause ("settings not saved"): window
// managers cut long titles at their end, and the status line has the rest.
void PanelWindow::ShowProblem(const char *text) {
  QStringList heads;
  for (const QString &one : QString::fromUtf8(text).split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
    const QString head = one.section(QStringLiteral(": "), 0, 0);
    if (!heads.contains(head)) heads << head;
  }
  problem_ = heads.join(QStringLiteral(", "));
  UpdateTitle();
}

void PanelWindow::SetMode(const QString &title, const QString &status) {
  if (modeTitle_ == title && modeStatus_ == status) return;
  modeTitle_ = title;
  modeStatus_ = status;
  UpdateTitle();
  UpdateStatus();
}

// A picker that could not take the text typed into it says so in the status line and in
// red until it holds acceptable text again.
void PanelWindow::PickerRefused(int id, const QString &refused) {
  auto *picker = form_.As<QDateTimeEdit>(id);
  if (picker == nullptr) return;
  QPalette palette = picker->palette();
  palette.setColor(QPalette::Text, refused.isEmpty() ? form_.Widget(IDC_SET_CLOCK)->palette().color(QPalette::Text) : QColor(192, 0, 0));
  picker->setPalette(palette);
  if (refused.isEmpty()) {
    if (refusedPicker_ == id) {
      refusedPicker_ = 0;
      SetNote(QString());
    }
    return;
  }
  refusedPicker_ = id;
  refusalPending_ = true;
  const bool date = form_.KindOf(id) == Kind::DatePicker;
  const QString format = picker->displayFormat();
  SetNote(QStringLiteral("%1 \"%2\" refused: the picker takes %3 to %4 and keeps %5. The next "
                         "\"Set\" or \"On\" waits for a second press; or correct it.")
              .arg(date ? QStringLiteral("Date") : QStringLiteral("Time"), refused,
                   picker->minimumDateTime().toString(format),
                   picker->maximumDateTime().toString(format),
                   picker->dateTime().toString(format)));
}

// "Set" sets the clock from the pickers, and so does "On": neither goes ahead at once
// with a date the user did not mean.
bool PanelWindow::RefusalHoldsCommand(int id) {
  const bool setsClock = id == IDC_SET_CLOCK || (id == IDOK && panel_ != nullptr && !panel_->Running());
  if (!refusalPending_ || !setsClock) return false;
  refusalPending_ = false;
  return true;
}

void PanelWindow::SetNote(const QString &note) {
  note_ = note;
  UpdateStatus();
}

void PanelWindow::UpdateTitle() {
  QString title = caption_;
  if (!modeTitle_.isEmpty()) title = modeTitle_ + QStringLiteral(" - ") + title;
  if (!problem_.isEmpty()) title = problem_ + QStringLiteral(" - ") + title;
  setWindowTitle(title);
}

QString PanelWindow::StatusText() const { return status_ != nullptr ? status_->Text() : QString(); }

// Problems first, then what the window is doing, then its passing note.
void PanelWindow::UpdateStatus() {
  if (status_ == nullptr) return;
  QStringList lines;
  for (const QString *part : {&problemDetail_, &modeStatus_, &note_})
    if (!part->isEmpty()) lines << *part;
  status_->SetText(lines.join(QLatin1Char('\n')));
}

// The window keeps a fixed size, the panel's dialog area and the status line's text
// below it (up to a limit). The offscreen platform takes no size hints (it warns at each
// change, and has no window manager to resize a window): there the bounds are set once.
void PanelWindow::FitToStatus() {
  const int width = DluX(layout::PANEL.w);
  const int panelHeight = DluY(layout::PANEL.h);
  const int line = status_->fontMetrics().height();
  const int lowest = panelHeight + status_->NeededHeightFor(QString());
  const int highest = lowest + STATUS_MAX_EXTRA_LINES * line;
  const int height = std::min(highest, panelHeight + status_->NeededHeight());
  status_->resize(width, height - panelHeight);
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    if (size() != QSize(width, height) || minimumSize() != maximumSize())
      setFixedSize(width, height);
    return;
  }
  if (minimumSize() != QSize(width, lowest)) setMinimumSize(width, lowest);
  if (maximumSize() != QSize(width, highest)) setMaximumSize(width, highest);
  if (size() != QSize(width, height)) resize(width, height);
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

// The title's few words; the whole sentences follow (ExplainProblems).
void PanelWindow::ReportProblem(const char *summary, const char * /*detail*/) {
  ShowProblem(summary);
}

// The sentences go to the status line and the about box, and each new one to stderr once.
void PanelWindow::ExplainProblems(const char *inFull) {
  problemDetail_ = QString::fromUtf8(inFull);
  UpdateStatus();
  const QStringList lines =
      problemDetail_.isEmpty() ? QStringList() : problemDetail_.split(QLatin1Char('\n'));
  bool printed = false;
  for (const QString &line : lines) {
    if (printedProblems_.contains(line)) continue;
    std::fprintf(stderr, "RidivaruVov: %s\n", line.toLocal8Bit().constData());
    printed = true;
  }
  if (printed) std::fflush(stderr);
  printedProblems_ = lines;
}

}  // namespace qtwin
