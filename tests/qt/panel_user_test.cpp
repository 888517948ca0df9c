// The window as its users meet it: no freeze on "Off" or "Close" during the start-up
// animation, keys held with the mouse, what screen readers see, problems in full in the
// about box, and one window per configuration folder.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <csignal>

#include "AccessibleFace.h"
#include "CBFSimApp.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "WindowLock.h"
#include "WindowLockDialog.h"
#include "child_process.h"
#include "fwcore.h"
#include "window_fixture.h"

class PanelUserTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void OffDuringTheAnimationKeepsTheWindowServing();
  void TenQuickClicksGiveOnePowerOnAndOnePowerOff();
  void CloseDuringTheAnimationHidesTheWindowAtOnce();
  void KeyHeldWithTheMouseHoldsItsLevelUntilReleased();
  void EveryControlHasAnAccessibleNameAndTheDisplayItsText();
  void AboutBoxGivesTheProblemInFull();
  void SecondWindowOnTheFolderIsRefusedWithTheFirstOnesProcess();
};

namespace {

QAccessibleInterface *Accessible(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

}  // namespace

// ---------------------------------------------------------------- no freeze

// The firmware notices the stop only after its three-second animation; meanwhile a 50 ms
// timer keeps being served, the clock texts run on, and the power button is disabled
// until the firmware has ended and then shows "On".
void PanelUserTest::OffDuringTheAnimationKeepsTheWindowServing() {
  QVERIFY(MakeWindow());
  auto *power = qobject_cast<QPushButton *>(window_->Control(IDOK));
  auto *clock = qobject_cast<QLabel *>(window_->Control(IDC_RTC_TIME));
  Click(IDOK);
  // Into the start-up animation: its first segments are on the display (30 ms a segment,
  // some 3 s to go), however long the machine took to get there.
  QVERIFY(WaitFor(5000, [&] { return panel_->Display().Digit(0) != 0; }));

  // Heartbeats served while the panel waits for the firmware; with the wait inside the
  // click there would be none.
  int servedWhileStopping = 0;
  QTimer heartbeat;
  connect(&heartbeat, &QTimer::timeout, this, [&] {
    if (panel_->Stopping()) ++servedWhileStopping;
  });
  QStringList clockTexts;
  QElapsedTimer since;
  since.start();
  heartbeat.start(50);
  Click(IDOK);
  const qint64 clickTook = since.elapsed();
  QVERIFY(panel_->Stopping());
  QVERIFY(!power->isEnabled());
  QVERIFY(WaitFor(10000, [&] {
    if (clockTexts.isEmpty() || clockTexts.back() != clock->text()) clockTexts << clock->text();
    return !panel_->Stopping();
  }));
  heartbeat.stop();

  // The click returns long before the animation's end (some 2.7 s away).
  QVERIFY2(clickTook < 1000, qPrintable(QString::number(clickTook)));
  QVERIFY2(servedWhileStopping >= 5, qPrintable(QString::number(servedWhileStopping)));
  QVERIFY2(clockTexts.size() >= 2, qPrintable(clockTexts.join(QLatin1Char(' '))));
  QVERIFY(power->isEnabled());
  QCOMPARE(power->text(), QStringLiteral("On"));
  QCOMPARE(Log().back().value(2), QStringLiteral("LogOFF"));
}

// A burst of clicks: the first powers on, the second off; the rest land on the disabled
// button and do nothing, not even later.
void PanelUserTest::TenQuickClicksGiveOnePowerOnAndOnePowerOff() {
  QVERIFY(MakeWindow());
  for (int i = 0; i < 10; ++i) {
    Click(IDOK);
    QTest::qWait(30);
  }
  QVERIFY(WaitUntilOff(6000));
  QTest::qWait(200);
  QVERIFY(!panel_->Running());
  const QStringList logs =
      QDir(dir_->path() + QStringLiteral("/state/RidivaruVov")).entryList(QDir::Files);
  QCOMPARE(logs.size(), 1);
  const QList<QStringList> log = Log();
  QCOMPARE(qttest::CountOf(log, QStringLiteral("LogON")), 1);
  QCOMPARE(qttest::CountOf(log, QStringLiteral("LogOFF")), 1);
}

// The window goes at once; the firmware's end is waited for afterwards, off the screen.
void PanelUserTest::CloseDuringTheAnimationHidesTheWindowAtOnce() {
  QVERIFY(MakeWindow());
  Click(IDOK);
  // Into the start-up animation: its first segments are on the display (30 ms a segment,
  // some 3 s to go), however long the machine took to get there.
  QVERIFY(WaitFor(5000, [&] { return panel_->Display().Digit(0) != 0; }));
  QElapsedTimer t;
  t.start();
  Click(IDCANCEL);
  QVERIFY(!window_->isVisible());
  QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
  QCOMPARE(window_->result(), IDCANCEL);
}

// ---------------------------------------------------------------- keys held

void PanelUserTest::KeyHeldWithTheMouseHoldsItsLevelUntilReleased() {
  QVERIFY(MakeWindow());
  QWidget *up = window_->Control(IDC_KEY_UP);
  QTest::mousePress(up, Qt::LeftButton);
  QCOMPARE(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(8));
  QTest::qWait(500);
  QCOMPARE(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(8));
  QTest::mouseRelease(up, Qt::LeftButton);
  QCOMPARE(fwcore_GetADCValue(0), 0);

  // A quick click still lasts 200 ms.
  QTest::mouseClick(up, Qt::LeftButton);
  QCOMPARE(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(8));
  QVERIFY(WaitFor(1000, [] { return fwcore_GetADCValue(0) == 0; }));
}

// ---------------------------------------------------------------- accessibility

void PanelUserTest::EveryControlHasAnAccessibleNameAndTheDisplayItsText() {
  QVERIFY(MakeWindow());
  struct Case {
    int id;
    const char *name;
  };
  const Case cases[] = {
      {IDC_KEY_HEATER, "Heater"},
      {IDC_KEY_UP, "Up"},
      {IDOK, "On"},
      {IDC_SENSOR1, "Sensor 1"},
      {IDC_LAMP_HEATER, "Heater lamp"},
      {IDC_LAMP_SENS1, "Sens 1 lamp"},
      {IDC_AQUA_TEMP, "Aqua Temp"},
      {IDC_SPEED, "Speed"},
      {IDC_DATE, "Date to set"},
      {IDC_RTC_TIME, "Simulated time"},
  };
  for (const Case &c : cases) {
    QAccessibleInterface *a = Accessible(window_->Control(c.id));
    QVERIFY2(a != nullptr, c.name);
    // Status texts carry what they show after the name ("Simulated time: 09:00:00").
    QVERIFY2(a->text(QAccessible::Name) == QString::fromLatin1(c.name) ||
                 a->text(QAccessible::Name).startsWith(QString::fromLatin1(c.name) + ": "),
             qPrintable(a->text(QAccessible::Name)));
  }
  // Every control the panel addresses is named.
  for (const layout::Control *c = layout::PANEL.controls;
       c != layout::PANEL.controls + layout::PANEL.count; ++c) {
    if (c->id == -1 || c->id == IDC_DISPLAY) continue;
    QAccessibleInterface *a = Accessible(window_->Control(c->id));
    QVERIFY2(a != nullptr && !a->text(QAccessible::Name).isEmpty(),
             qPrintable(QString::number(c->id)));
  }
  // Before the first power on every lamp shows its lit colour.
  QCOMPARE(Accessible(window_->Control(IDC_LAMP_STOP))->text(QAccessible::Description),
           QStringLiteral("lit"));

  // After power on: the display's text, and the Stop lamp blinking in startup mode.
  QAccessibleInterface *display = Accessible(window_->DisplayElement());
  QVERIFY(display != nullptr);
  QVERIFY(display->text(QAccessible::Name).startsWith(QStringLiteral("Display")));
  Click(IDOK);
  auto shown = [&] { return display->text(QAccessible::Value).remove(QLatin1Char('.')); };
  QVERIFY(WaitFor(8000, [&] { return shown() == QStringLiteral("U120"); }));
  QAccessibleInterface *stop = Accessible(window_->Control(IDC_LAMP_STOP));
  QVERIFY(WaitFor(
      5000, [&] { return stop->text(QAccessible::Description) == QStringLiteral("blinking"); }));
  // The value follows the display to the status screen.
  QVERIFY(WaitFor(
      10000, [&] { return shown() != QStringLiteral("U120") && !shown().trimmed().isEmpty(); }));
}

// ---------------------------------------------------------------- problems in full

void PanelUserTest::AboutBoxGivesTheProblemInFull() {
  QFile blocker(dir_->path() + QStringLiteral("/state"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QVERIFY(MakeWindow());
  Click(IDOK);
  QString shown;
  QTimer::singleShot(100, this, [&] {
    QWidget *box = QApplication::activeModalWidget();
    if (box == nullptr || box == window_.get()) return;
    if (auto *problem = box->findChild<QLabel *>(QStringLiteral("problem")))
      shown = problem->text();
    box->close();
  });
  window_->ShowAbout();
  QVERIFY2(shown.startsWith(QStringLiteral("log not created: no log folder: cannot create ") +
                            dir_->path()),
           qPrintable(shown));
  QVERIFY(window_->windowTitle().startsWith(QStringLiteral("log not created")));
}

// ---------------------------------------------------------------- one window per folder

// The first window holds the folder's lock; a second program on the same folder shows
// its one dialog (the test plays the user and answers it) and touches neither the
// configuration file nor its log folder.
void PanelUserTest::SecondWindowOnTheFolderIsRefusedWithTheFirstOnesProcess() {
  fwtest::Child first({.program = RIDIVARUVOV_BIN, .env = {{"QT_QPA_PLATFORM", "offscreen"}}});
  QVERIFY(first.Started());
  const QString folder = dir_->path() + QStringLiteral("/config/RidivaruVov");
  const QString lockFile = folder + QLatin1Char('/') + QString::fromLatin1(WINDOW_LOCK_FILE_NAME);
  auto holder = [&] {
    QFile f(lockFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
  };
  QVERIFY(WaitFor(10000, [&] { return holder() == first.Pid(); }));

  // A second program on the same configuration, logging elsewhere.
  fwtest::Child second(
      {.program = RIDIVARUVOV_BIN,
       .env = {{"QT_QPA_PLATFORM", "offscreen"},
               {"XDG_STATE_HOME", (dir_->path() + QStringLiteral("/state2")).toStdString()}}});
  QVERIFY(second.Started());
  QVERIFY(WaitFor(5000, [&] { return second.Err().find("already runs") != std::string::npos; }));
  QVERIFY(second.Running());  // its dialog waits for the user
  QVERIFY(!QFileInfo::exists(dir_->path() + QStringLiteral("/state2/RidivaruVov")));
  QVERIFY(!QFileInfo::exists(ConfigPath()));
  QCOMPARE(holder(), qint64{first.Pid()});
  second.Signal(SIGKILL);
  second.Wait(std::chrono::seconds(5));

  // The same refusal in this process, with its dialog answered.
  QString text;
  QTimer::singleShot(200, this, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    text = box->text();
    box->accept();
  });
  WindowLock lock;
  QVERIFY(!qtwin::TakeWindowLock(lock, folder.toStdString()));
  QVERIFY2(text.contains(QStringLiteral("process %1").arg(first.Pid())), qPrintable(text));
  QVERIFY2(text.contains(folder), qPrintable(text));
  QVERIFY(!lock.Held());

  // Once the first program is gone (killed: it cannot give the lock up), the lock is free.
  first.Signal(SIGKILL);
  first.Wait(std::chrono::seconds(5));
  QVERIFY(qtwin::TakeWindowLock(lock, folder.toStdString()));
  QCOMPARE(holder(), QCoreApplication::applicationPid());
}

QTEST_MAIN(PanelUserTest)
#include "panel_user_test.moc"
