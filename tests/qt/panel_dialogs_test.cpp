// The window's layout in pixels, its enabling rules, the about box and the log selection
// on real widgets, and the program's start where no display can be opened.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <optional>

#include "CBFSimApp.h"
#include "DialogUnits.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "UpDownControl.h"
#include "child_process.h"
#include "window_fixture.h"

// Drives a real panel window as a user would and checks what the widgets and the panel behind them
// then report. The tests that need a window build it with MakeWindow, fetch widgets by control id
// and send them clicks and keys. Menus and dialogs run an event loop of their own inside the call
// that opens them, so a single-shot timer armed beforehand plays the user, and the results are
// compared once that call returns. The last test builds no window; it runs the program as a child
// process and reads its exit code and standard error.
class PanelDialogsTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void ControlsSitAtTheirDialogUnitPositions();
  void ResetAndWaterSliderFollowPowerAndAutoTemp();
  void LogThatCannotBeCreatedShowsInTheWindowTitle();
  void ContextMenuOpensTheAboutBox();
  void SetLogShowsSixteenBoxesAndAppliesOnlyOk();
  void NoDisplayEndsWithOneLineAndNonZeroExit();
};

// ---------------------------------------------------------------- layout

// Dialog units become 1.5 px across and 1.625 px down, each field rounded.
void PanelDialogsTest::ControlsSitAtTheirDialogUnitPositions() {
  QVERIFY(MakeWindow());
  QCOMPARE(window_->windowTitle(), QStringLiteral("Aquarium Simulator"));
  // The dialog area is 360 x 473; the status line lies below it.
  QCOMPARE(window_->width(), 360);
  QCOMPARE(window_->minimumWidth(), 360);
  QCOMPARE(window_->maximumWidth(), 360);
  QVERIFY(window_->minimumHeight() > 473);
  QVERIFY(
      !(window_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

  struct Case {
    const char *name;
    int id;
    QRect px;
  };
  const Case cases[] = {
      {"On", IDOK, {282, 26, 72, 20}},
      {"display placeholder", IDC_DISPLAY, {6, 104, 150, 85}},
      {"Light lamp", IDC_LAMP_LIGHT, {12, 20, 30, 33}},
      {"Stop lamp", IDC_LAMP_STOP, {216, 195, 30, 33}},
      {"Heater key", IDC_KEY_HEATER, {90, 59, 42, 26}},
      {"water slider", IDC_AQUA_TEMP, {144, 345, 156, 24}},
      {"date picker", IDC_DATE, {276, 130, 78, 26}},
      {"speed up-down", IDC_SPEED, {324, 293, 17, 23}},
      {"Set Log...", IDC_SET_LOG, {222, 429, 72, 20}},
  };
  for (const Case &c : cases)
    QVERIFY2(window_->Control(c.id)->geometry() == c.px,
             qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                            .arg(c.name)
                            .arg(window_->Control(c.id)->x())
                            .arg(window_->Control(c.id)->y())
                            .arg(window_->Control(c.id)->width())
                            .arg(window_->Control(c.id)->height())));

  QStringList groups;
  for (const QGroupBox *g : window_->findChildren<QGroupBox *>()) groups << g->title();
  groups.sort();
  QCOMPARE(groups, (QStringList{"Aquarium", "Controller", "Power", "Time"}));
  QVERIFY(!window_->Control(IDC_DISPLAY)->isVisible());
  QVERIFY(qobject_cast<QPushButton *>(window_->Control(IDOK))->isDefault());
  for (int id : {IDC_AQUA_TEMP, IDC_AIR_TEMP}) {
    auto *slider = qobject_cast<QSlider *>(window_->Control(id));
    QCOMPARE(slider->minimum(), 150);
    QCOMPARE(slider->maximum(), 450);
    QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
  }
  auto *speed = qobject_cast<qtwin::UpDownControl *>(window_->Control(IDC_SPEED));
  QCOMPARE(speed->Minimum(), 1);
  QCOMPARE(speed->Maximum(), 200);
  QVERIFY(qobject_cast<QDateEdit *>(window_->Control(IDC_DATE))->calendarPopup());
  QCOMPARE(qobject_cast<QDateEdit *>(window_->Control(IDC_DATE))->date(), QDate(2013, 2, 1));

  // The speed's arrows step the clock's scale, shown in the buddy.
  auto *buddy = qobject_cast<QLabel *>(window_->Control(IDC_SPEED_TEXT));
  QCOMPARE(buddy->text(), QStringLiteral("1"));
  QTest::keyClick(speed, Qt::Key_Up);
  QCOMPARE(buddy->text(), QStringLiteral("2"));
  QCOMPARE(panel_->TimeScale(), 2);
}

void PanelDialogsTest::ResetAndWaterSliderFollowPowerAndAutoTemp() {
  // The argument is the configuration the window starts from; here it makes the automatic
  // temperature box start ticked, which locks the water slider.
  QVERIFY(MakeWindow("[UserData]\nAutoTemp=1\n"));
  QWidget *reset = window_->Control(IDC_RESET);
  QWidget *water = window_->Control(IDC_AQUA_TEMP);
  QVERIFY(qobject_cast<QCheckBox *>(window_->Control(IDC_AUTO_TEMP))->isChecked());
  QVERIFY(!water->isEnabled());
  QVERIFY(!reset->isEnabled());
  Click(IDC_AUTO_TEMP);
  QVERIFY(water->isEnabled());
  Click(IDOK);
  QVERIFY(reset->isEnabled());
  Click(IDOK);
  // Checked before the wait below: Reset goes grey with the click itself, while the firmware may
  // still be on its way to stopping.
  QVERIFY(!reset->isEnabled());
  QVERIFY(WaitUntilOff());

  // Dragging the water slider changes the answer the firmware gets.
  auto *slider = qobject_cast<QSlider *>(water);
  slider->setFocus();
  // One key press is one step of a tenth, so the expected 251 means the slider stood at 250.
  QTest::keyClick(slider, Qt::Key_Right);
  QCOMPARE(panel_->RawWater(), CBFSimDlg::RawOfTenths(251));
}

// One line in the title, no dialog per line; the panel keeps running.
void PanelDialogsTest::LogThatCannotBeCreatedShowsInTheWindowTitle() {
  // The log folder cannot be made: where it would be is a plain file.
  QFile blocker(dir_->path() + QStringLiteral("/state"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QVERIFY(MakeWindow());
  Click(IDOK);
  QVERIFY(panel_->Running());
  // What failed leads, in a few words; the whole text is in the about box.
  QCOMPARE(window_->windowTitle(), QStringLiteral("log not created - Aquarium Simulator"));
  QVERIFY2(window_->ProblemDetail().startsWith(
               QStringLiteral("log not created: no log folder: cannot create ") + dir_->path()),
           qPrintable(window_->ProblemDetail()));
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// ---------------------------------------------------------------- dialogs

void PanelDialogsTest::ContextMenuOpensTheAboutBox() {
  QVERIFY(MakeWindow());
  QStringList menuTexts;
  QString title, lines;
  bool icon = false;
  QTimer::singleShot(100, this, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    QAction *about = nullptr;
    for (QAction *a : menu->actions()) {
      if (a->isSeparator()) continue;
      menuTexts << a->text();
      about = a;
    }
    QTimer::singleShot(100, this, [&] {
      QWidget *box = QApplication::activeModalWidget();
      if (box == nullptr || box == window_.get()) return;
      title = box->windowTitle();
      for (const QLabel *l : box->findChildren<QLabel *>()) {
        if (!l->pixmap().isNull()) icon = true;
        if (!l->text().isEmpty()) lines += l->text() + QLatin1Char('|');
      }
      QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("id1")), Qt::LeftButton);
    });
    if (about != nullptr)
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(about).center());
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 460),
                          window_->mapToGlobal(QPoint(300, 460)));
  QApplication::sendEvent(window_.get(), &event);
  QCOMPARE(menuTexts,
           (QStringList{QStringLiteral("Chart..."), QStringLiteral("Open log folder"),
                        QStringLiteral("Show the current log"), QStringLiteral("Beep sound"),
                        QStringLiteral("Record scenario..."), QStringLiteral("Play scenario..."),
                        QStringLiteral("&About RidivaruVov...")}));
  QCOMPARE(title, QStringLiteral("About Vovororu Simulator"));
  QVERIFY2(lines.startsWith(QStringLiteral("RidivaruVov, Version 1.0.0|")), qPrintable(lines));
  QCOMPARE(lines.count(QLatin1Char('|')), 2);
  QVERIFY(icon);
}

void PanelDialogsTest::SetLogShowsSixteenBoxesAndAppliesOnlyOk() {
  QVERIFY(MakeWindow());
  // One expected check box: its control id, its caption, its top in dialog units and its bit in
  // the log mask. The bits do not follow the order on screen: EE write is 17 and EE read below it
  // is 16.
  struct Box {
    int id;
    const char *text;
    int y;
    int bit;
  };
  const Box boxes[16] = {
      {1000, "Light", 4, 2},       {1015, "Moon", 16, 15},        {1020, "Fan", 28, 4},
      {1018, "Heater", 40, 5},     {1022, "Filter", 52, 6},       {1024, "Air", 64, 7},
      {1064, "User", 76, 3},       {1065, "Sensor 1", 88, 8},     {1066, "Sensor 2", 100, 9},
      {1067, "Alarm", 112, 12},    {1068, "Service", 124, 13},    {1069, "State", 136, 14},
      {1070, "Air Temp", 148, 10}, {1071, "Water Temp", 160, 11}, {1072, "EE write", 172, 17},
      {1073, "EE read", 184, 16},
  };
  // Plays the user: checks the dialog, unticks Moon and EE read, ends with OK or Cancel.
  QStringList problems;
  auto playUser = [&](int button) {
    // The button is captured by value because playUser has returned, and its parameter is gone,
    // before the timer fires; the rest lives in the test function.
    QTimer::singleShot(100, this, [&, button] {
      QWidget *dlg = QApplication::activeModalWidget();
      if (dlg == nullptr || dlg == window_.get())
        return problems.append(QStringLiteral("no dialog"));
      if (dlg->windowTitle() != QStringLiteral("Select Log Events")) problems << dlg->windowTitle();
      if (dlg->size() != QSize(156, 400)) problems << QStringLiteral("size");
      if (dlg->findChildren<QCheckBox *>().size() != 16) problems << QStringLiteral("count");
      for (const Box &b : boxes) {
        auto *box = dlg->findChild<QCheckBox *>(QStringLiteral("id%1").arg(b.id));
        // The last two boxes are 10 units high (16.25, so 16), the others 8 units (13).
        const int h = b.id >= 1072 ? 16 : 13;
        // The null test comes first, so a missing box is recorded instead of dereferenced. The
        // tick is compared with the mask before the click below changes it.
        if (box == nullptr || box->text() != QLatin1String(b.text) ||
            box->geometry() != QRect(6, qtwin::DluY(b.y), 126, h) ||
            box->layoutDirection() != Qt::RightToLeft ||
            box->isChecked() != (((panel_->LogMask() >> b.bit) & 1) != 0)) {
          problems << QString::fromLatin1(b.text);
          continue;
        }
        if (b.bit == 15 || b.bit == 16) QTest::mouseClick(box, Qt::LeftButton);
      }
      QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("id%1").arg(button)),
                        Qt::LeftButton);
    });
  };
  // Cancel goes first: the same two boxes are unticked, yet the mask must stay full. The second
  // round then also proves that the dialog reopens with ticks taken from the mask, not from the
  // abandoned choice.
  playUser(IDCANCEL);
  Click(IDC_SET_LOG);
  QCOMPARE(problems, QStringList{});
  QCOMPARE(panel_->LogMask(), LOG_MASK_ALL);

  playUser(IDOK);
  Click(IDC_SET_LOG);
  QCOMPARE(problems, QStringList{});
  // The boxes cover bits 2 to 17. Bits 15 and 16 were unticked, and bits 0 and 1 have no box, so
  // OK leaves them clear in the panel's mask, while the history's mask keeps both set.
  const uint32_t chosen = LOG_MASK_ALL & ~((1u << 15) | (1u << 16) | 3u);
  QCOMPARE(panel_->LogMask(), chosen);
  QCOMPARE(panel_->History().Mask(), chosen | 3u);
}

// ---------------------------------------------------------------- start without a display

void PanelDialogsTest::NoDisplayEndsWithOneLineAndNonZeroExit() {
  struct Case {
    const char *name;
    fwtest::EnvChanges set;
  };
  const Case cases[] = {
      {"nothing named", {}},
      {"X display not there", {{"DISPLAY", ":97"}}},
      {"unknown platform", {{"QT_QPA_PLATFORM", "nosuchplatform"}}},
  };
  for (const Case &c : cases) {
    fwtest::EnvChanges env;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
      env.emplace_back(name, std::nullopt);
    env.insert(env.end(), c.set.begin(), c.set.end());
    const fwtest::Outcome program =
        fwtest::RunCommand({.program = RIDIVARUVOV_BIN, .env = env}, std::chrono::seconds(20));
    QVERIFY2(!program.timedOut, c.name);
    const QByteArray err = QByteArray::fromStdString(program.err);
    QVERIFY2(program.signal == 0, c.name);  // a normal exit
    QVERIFY2(program.status != 0, c.name);
    QVERIFY2(err.count('\n') == 1 && err.endsWith('\n') && err.startsWith("RidivaruVov: "),
             qPrintable(QStringLiteral("%1: %2").arg(c.name, QString::fromLocal8Bit(err))));
  }
}

QTEST_MAIN(PanelDialogsTest)
#include "panel_dialogs_test.moc"
