// PanelWindowTools.cpp - what the panel window shows around the panel: the title and the
// status line (problems in full, modes, notes, refused dates), the about box and the log
// selection, the menu, the beeper's cue, the log's folder and file, and the places of the
// panel and of the chart on the screen.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <cstdio>

#include "AccessibleFace.h"
#include "CBFSimDlg.h"
#include "CVovororuLogSelectDlg.h"
#include "DialogUnits.h"
#include "ModalForm.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "ProgramInfo.h"
#include "ScenarioTools.h"
#include "StatusLine.h"
#include "WindowPlaces.h"
#include "fwcore.h"

namespace qtwin {

using layout::Kind;

namespace {

// The beeper's pin, port 0 bit 5 (pin address 0x7C05).
constexpr int BEEPER_PORT = 0;
constexpr int BEEPER_BIT = 1 << 5;

// Lines the status line may take beyond its first before its text is cut.
constexpr int STATUS_MAX_EXTRA_LINES = 11;

}  // namespace

void PanelWindow::RestorePlace() {
  placed_ = false;
  const CBFSimDlg::WindowPlace place = panel_->LoadWindowPlace("Panel");
  if (!place.known) return;
  const QMargins m = FrameMargins(this);
  QRect frame(place.left, place.top, width() + m.left() + m.right(),
              height() + m.top() + m.bottom());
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
    frame = WithinArea(
        QRect(QPoint(saved.left, saved.top), QSize(saved.width, saved.height) + frameExtra), area);
  else
    frame = BesideOwner(owner, QSize(1000, 560) + frameExtra, QSize(400, 300) + frameExtra, area);
  chart.move(frame.topLeft());
  chart.resize(frame.size() - frameExtra);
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

// What failed comes first, in the words before each cause ("settings not saved"): window
// managers cut long titles at their end, and the status line has the rest.
void PanelWindow::ShowProblem(const char *text) {
  QStringList heads;
  for (const QString &one :
       QString::fromUtf8(text).split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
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
  palette.setColor(QPalette::Text,
                   refused.isEmpty() ? form_.Widget(IDC_SET_CLOCK)->palette().color(QPalette::Text)
                                     : QColor(192, 0, 0));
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
  const bool setsClock =
      id == IDC_SET_CLOCK || (id == IDOK && panel_ != nullptr && !panel_->Running());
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
