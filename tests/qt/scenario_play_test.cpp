// scenario_play_test.cpp - "RidivaruVov --play": the project's scenarios pass on the
// window in real time, a failing or unreadable scenario is reported as the headless
// runner reports it, and while a scenario plays the user's input is refused and Escape
// stops it.
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "ScenarioPlay.h"
#include "child_process.h"
#include "fwcore.h"
#include "window_fixture.h"

namespace {

using qttest::QtTempDir;

struct Outcome {
  int status = -1;
  QString out, err;
};

Outcome Run(const char *program, const QStringList &args, const QString &home) {
  std::vector<std::string> arguments;
  for (const QString &a : args) arguments.push_back(a.toStdString());
  const fwtest::Outcome o = fwtest::RunCommand(
      {.program = program,
       .args = arguments,
       .env = {{"XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toStdString()},
               {"XDG_STATE_HOME", (home + QStringLiteral("/state")).toStdString()},
               {"QT_QPA_PLATFORM", "offscreen"}}},
      std::chrono::seconds(120));
  if (o.timedOut) return {};
  return {o.status, QString::fromLocal8Bit(QByteArray::fromStdString(o.out)),
          QString::fromLocal8Bit(QByteArray::fromStdString(o.err))};
}

Outcome Play(const QString &file, const QString &home) {
  return Run(RIDIVARUVOV_BIN, {QStringLiteral("--play"), file, QStringLiteral("--quit")}, home);
}

Outcome Vovsim(const QString &file, const QString &home) {
  return Run(VOVSIM_BIN, {QStringLiteral("run"), file}, home);
}

// The report without its last line, whose virtual time and device clock are the
// moment of the failure: in real time they are a few milliseconds later.
QStringList Report(const QString &err) {
  QStringList lines;
  for (const QString &line : err.split(QLatin1Char('\n')))
    if (!line.isEmpty() && !line.startsWith(QStringLiteral("  at ")) &&
        !line.startsWith(QStringLiteral("QStandardPaths")) &&
        !line.contains(QStringLiteral("nothing was")))
      lines << line;
  return lines;
}

QString WriteFile(const QtTempDir &home, const char *name, const char *text) {
  return QString::fromStdString(home.Write(name, text));
}

QString ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// The window a scenario plays on, once it is open.
qtwin::PanelWindow *PlayingWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<qtwin::PanelWindow *>(w)) return window;
  return nullptr;
}

// Plays `file` in this process (its stdout and stderr into files of `home`) while `act`
// runs on the window at `actAtMs`; the window stays open after the end when `quit` is
// false, for `act` or a later timer to close.
Outcome PlayHere(const QString &file, const QtTempDir &home, bool quit, int actAtMs,
                 const std::function<void(qtwin::PanelWindow &)> &act) {
  const QString outPath = home.filePath(QStringLiteral("play.out"));
  const QString errPath = home.filePath(QStringLiteral("play.err"));
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = dup(1), savedErr = dup(2);
  const int out = open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  QTimer::singleShot(actAtMs, [&act] {
    if (qtwin::PanelWindow *window = PlayingWindow()) act(*window);
  });
  Outcome o;
  o.status = qtwin::PlayScenario(file.toStdString(), quit);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  // The next window opens the library on a configuration file of its own.
  fwcore_Close();
  o.out = ReadAll(outPath);
  o.err = ReadAll(errPath);
  return o;
}

}  // namespace

class ScenarioPlayTest : public QObject {
  Q_OBJECT

 private slots:
  // The power-up tour (its picture compared too); the other short scenarios are played
  // by the CTest tests Play.* (tests/qt/CMakeLists.txt).
  void PowerUpScenarioPassesOnTheWindow() { PlaysGreen("01_power_up.yaml"); }
  void AWrongExpectationFailsWithTheRunnersReport();
  void AnUnreadableScenarioIsRefusedWithTheRunnersMessage();
  void WhilePlayingTheUsersKeysSlidersAndPowerAreRefused();
  void UpHeldAcrossPowerOnRestoresTheFactoryParametersOnTheWindow();
  void EscapeStopsPlayingAsAFailedScenario();
  void BeepsPointsTouchesLogCountsAndParametersPlayOnTheWindow();

 private:
  void PlaysGreen(const char *name) {
    const Outcome o =
        Play(QStringLiteral(PROJECT_SCENARIOS "/") + QLatin1String(name), home_.path());
    QVERIFY2(o.status == 0, qPrintable(o.out + o.err));
    QVERIFY(o.out.contains(QStringLiteral("PASS  ")));
    // The window's process's peak memory, as the runner gives its scenario process's.
    QVERIFY2(o.out.contains(QRegularExpression(
                 QStringLiteral(R"(, peak memory [1-9]\d*\.\d MB in its process\))"))),
             qPrintable(o.out));
  }
  QtTempDir home_;
};

void ScenarioPlayTest::AWrongExpectationFailsWithTheRunnersReport() {
  const QString file = home_.filePath(QStringLiteral("wrong.yaml"));
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(
      "name: a wrong expectation\nclock: {date: 2014-02-25, time: \"12:00\"}\nsteps:\n"
      "  - power: on\n  - wait: 4s\n  - expect-display: \"U121\"\n");
  f.close();
  const Outcome played = Play(file, home_.path());
  const Outcome run = Vovsim(file, home_.path());
  QCOMPARE(played.status, 1);
  QCOMPARE(run.status, 1);
  QVERIFY2(played.err.contains(QStringLiteral("wrong.yaml:6: expect-display: \"U121\"")),
           qPrintable(played.err));
  QCOMPARE(Report(played.err), Report(run.err));
  QVERIFY(played.out.startsWith(QStringLiteral("FAIL  ")));
}

void ScenarioPlayTest::AnUnreadableScenarioIsRefusedWithTheRunnersMessage() {
  const QString file = home_.filePath(QStringLiteral("bad.yaml"));
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("steps:\n  - power: on\n  - press: Heaterr\n");
  f.close();
  const Outcome played = Play(file, home_.path());
  const Outcome run = Vovsim(file, home_.path());
  QCOMPARE(played.status, 2);
  QCOMPARE(run.status, 2);
  QCOMPARE(Report(played.err), Report(run.err));
  QVERIFY(played.out.isEmpty());
}

// Clicks on a key and on the power button, a slider drag, the keyboard's arrows on the
// slider and its Enter (the power button's key) reach neither the panel nor the device;
// the scenario plays on to its end and passes.
void ScenarioPlayTest::WhilePlayingTheUsersKeysSlidersAndPowerAreRefused() {
  const QString file = WriteFile(home_, "locked.yaml",
                                 "name: input refused\nconfig: fresh\n"
                                 "clock: {date: 2014-02-25, time: \"12:00\"}\n"
                                 "water: 25.0\nsteps:\n  - power: on\n"
                                 "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
                                 "  - wait: 4s\n  - expect-lamp: {Pause: off, Heater: on}\n"
                                 "  - expect-param: {EE_ID_DEVICE_STATE: 0}\n");
  QString title;
  int keyLevel = -1, waterBefore = -1, waterAfter = -1, rawBefore = -1, rawAfter = -1;
  bool runningAfterPower = false, lockedSeen = false;
  const Outcome o = PlayHere(file, home_, true, 5000, [&](qtwin::PanelWindow &w) {
    title = w.StatusText();
    lockedSeen = w.InputLocked();
    auto *slider = qobject_cast<QSlider *>(w.Control(IDC_AQUA_TEMP));
    auto *heater = qobject_cast<QAbstractButton *>(w.Control(IDC_KEY_HEATER));
    auto *power = qobject_cast<QAbstractButton *>(w.Control(IDOK));
    if (slider == nullptr || heater == nullptr || power == nullptr || w.Panel() == nullptr) return;
    waterBefore = slider->value();
    rawBefore = w.Panel()->RawWater();
    QTest::mousePress(heater, Qt::LeftButton);
    keyLevel = fwcore_GetADCValue(0);
    QTest::mouseRelease(heater, Qt::LeftButton);
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    QTest::mouseMove(slider, QPoint(slider->width() - 2, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_End);
    waterAfter = slider->value();
    rawAfter = w.Panel()->RawWater();
    QTest::mouseClick(power, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Return);
    runningAfterPower = w.Panel()->Running();
  });
  QVERIFY2(o.status == 0, qPrintable(o.out + o.err));
  QVERIFY(lockedSeen);
  QVERIFY2(title.contains(QStringLiteral("input refused"), Qt::CaseInsensitive), qPrintable(title));
  QCOMPARE(keyLevel, 0);
  QCOMPARE(waterBefore, 250);
  QCOMPARE(waterAfter, waterBefore);
  QCOMPARE(rawAfter, rawBefore);
  QVERIFY(runningAfterPower);
}

// The firmware's thread starts with the power command: the held key's level is on the
// keypad before its first instruction, as in the runner, whatever the thread's timing.
void ScenarioPlayTest::UpHeldAcrossPowerOnRestoresTheFactoryParametersOnTheWindow() {
  const QString change = WriteFile(
      home_, "change.yaml",
      "clock: {date: 2013-02-25, time: \"12:00\"}\nsteps:\n  - power: on\n"
      "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n  - press: Enter\n"
      "  - press: Down\n  - press: Enter\n  - press: Enter\n  - press: Up\n  - press: Enter\n"
      "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 26.1}\n  - power: off\n");
  const QString changed = home_.filePath(QStringLiteral("changed.cfg"));
  QCOMPARE(Run(VOVSIM_BIN, {QStringLiteral("run"), change, QStringLiteral("--config"), changed},
               home_.path())
               .status,
           0);
  const QString held = WriteFile(home_, "held.yaml",
                                 "config: changed.cfg\nsteps:\n"
                                 "  - power: {state: on, key: Up, for: 1s}\n  - wait: 4s\n"
                                 "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 26.0}\n");
  const Outcome o = Play(held, home_.path());
  QVERIFY2(o.status == 0, qPrintable(o.out + o.err));
}

// Escape ends the scenario at the step in progress with the runner's failure status; the
// key the step held is let go, and the window shows why and gives the input back.
void ScenarioPlayTest::EscapeStopsPlayingAsAFailedScenario() {
  const QString file = WriteFile(home_, "escape.yaml",
                                 "name: stopped\nconfig: fresh\nsteps:\n  - power: on\n"
                                 "  - hold: {key: Up, for: 60s}\n  - expect-display: \"U120\"\n");
  QString title;
  bool lockedAfter = true;
  int heldLevel = -1, levelAfter = -1;
  QElapsedTimer played;
  played.start();
  const Outcome o = PlayHere(file, home_, false, 4000, [&](qtwin::PanelWindow &w) {
    heldLevel = fwcore_GetADCValue(0);
    QTest::keyClick(&w, Qt::Key_Escape);
    levelAfter = fwcore_GetADCValue(0);
    // The result is shown once the player has looked again.
    QTimer::singleShot(200, &w, [&title, &lockedAfter, &w] {
      title = w.StatusText();
      lockedAfter = w.InputLocked();
      w.reject();
    });
  });
  QCOMPARE(o.status, 1);
  QVERIFY(played.elapsed() < 30000);
  QVERIFY2(o.out.startsWith(QStringLiteral("FAIL  ")), qPrintable(o.out));
  QVERIFY2(o.err.contains(QStringLiteral("escape.yaml:5: hold: {key: Up, for: 60s}\n  stopped "
                                         "by the user (Escape)")),
           qPrintable(o.err));
  QCOMPARE(heldLevel, CBFSimDlg::KeyLevel(8));
  QCOMPARE(levelAfter, 0);
  QVERIFY2(title.contains(QStringLiteral("stopped by the user (Escape)")), qPrintable(title));
  QVERIFY(!lockedAfter);
}

// The steps that hear the beeper, judge blinking points, touch a key for a few passes,
// count log lines and set a parameter judge the window as they judge the runner: the
// keypad's passes are counted on the window too, so a 3 ms touch gives no event there
// either.
void ScenarioPlayTest::BeepsPointsTouchesLogCountsAndParametersPlayOnTheWindow() {
  const QString file = WriteFile(
      home_, "device.yaml",
      "name: beeps and touches\nclock: {date: 2013-02-25, time: \"12:00\"}\nsteps:\n"
      "  - power: on\n  - wait-beep: {length: 500ms, within: 2s}\n"
      "  - wait-display: {text: \"U.1.2.0.\", within: 8s}\n"
      "  - expect-display: {text: \"U.1.2.0.\", blinking: \"?.x?.x?.x?.x\"}\n"
      "  - wait-display: {text: \"12.??\", within: 5s}\n"
      "  - press: Enter\n  - expect-beep: 10ms\n"
      "  - press: {key: Down, for: 3ms}\n  - expect-no-beep\n  - expect-display: \"LIGh\"\n"
      "  - press: {key: Down, for: 10ms}\n  - wait-display: {text: \"HEAt\", within: 1s}\n"
      "  - expect-log: {event: LogON, count: 1, since: start}\n"
      "  - power: off\n  - param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n"
      "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n");
  const Outcome o = Play(file, home_.path());
  QVERIFY2(o.status == 0, qPrintable(o.out + o.err));
}

QTEST_MAIN(ScenarioPlayTest)
#include "scenario_play_test.moc"
