// Tool windows in their place: the chart beside the panel inside the screen and closed
// with Escape or Ctrl+W; each window's place kept in the settings and brought back inside
// the screen; the window that plays a scenario offset from the panel, saying which step
// it plays and the result, the device powered off at the end unless asked to stay on.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QtTest>

#include "ChartWindow.h"
#include "PanelLayout.h"
#include "ScenarioPlay.h"
#include "ScenarioTools.h"
#include "fwcore.h"
#include "window_fixture.h"

namespace {

QRect Area(const QWidget *w) { return w->screen()->availableGeometry(); }

// The key of [UserData] as the configuration file holds it; "" when missing.
QString Setting(const QByteArray &config, const char *key) {
  for (const QByteArray &line : config.split('\n'))
    if (line.startsWith(QByteArray(key) + '='))
      return QString::fromLatin1(line.mid(qstrlen(key) + 1)).trimmed();
  return {};
}

// Plays `yaml` in this process, its output into files of `dir`; `look` runs on the window
// every 20 ms until it returns true, then the window closes.
int PlayHere(const QString &yaml, const qttest::QtTempDir &dir, bool stay,
             const std::function<bool(qtwin::PanelWindow &)> &look) {
  const QString file = dir.filePath(QStringLiteral("play.yaml"));
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(yaml.toUtf8());
  f.close();
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = dup(1), savedErr = dup(2);
  const int out = open(QFile::encodeName(dir.filePath(QStringLiteral("out"))).constData(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  dup2(out, 2);
  close(out);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *window = qobject_cast<qtwin::PanelWindow *>(w))
        if (window->isVisible() && look(*window)) {
          poll.stop();
          window->reject();
        }
  });
  poll.start(20);
  const int status = qtwin::PlayScenario(file.toStdString(), false, stay);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  fwcore_Close();
  return status;
}

}  // namespace

class ToolWindowsTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void ChartOpensBesideThePanelInsideTheScreen();
  void EscapeAndCtrlWCloseTheChart();
  void WindowPlacesAreKeptAndBroughtBackInsideTheScreen();
  void ThePlayWindowOpensOffsetFromThePanel();
  void PlayingShowsTheStepThenTheResultAndPowersOff();
  void StayKeepsTheDeviceOnAfterTheScenario();
};

// At the screen's left the panel leaves room on its right: the chart takes it, not the
// panel's place; a screen too small for both still holds the whole chart with its
// close box.
void ToolWindowsTest::ChartOpensBesideThePanelInsideTheScreen() {
  QVERIFY(MakeWindow());
  const QRect area = Area(window_.get());
  window_->move(area.topLeft());
  qtwin::ChartWindow *chart = window_->OpenChart();
  QVERIFY(QTest::qWaitForWindowExposed(chart));
  const QRect frame = chart->frameGeometry();
  QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                .arg(frame.x())
                                                .arg(frame.y())
                                                .arg(frame.width())
                                                .arg(frame.height())
                                                .arg(area.width())
                                                .arg(area.height())));
  if (area.width() - window_->frameGeometry().width() >= 400)
    QVERIFY(!frame.intersects(window_->frameGeometry()));
  QVERIFY(frame.width() >= std::min(400, area.width()));
}

void ToolWindowsTest::EscapeAndCtrlWCloseTheChart() {
  QVERIFY(MakeWindow());
  for (const QKeySequence &keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    qtwin::ChartWindow *chart = window_->OpenChart();
    chart->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == chart; }));
    QTest::keySequence(chart, keys);
    QVERIFY2(!chart->isVisible(), qPrintable(keys.toString()));
    QVERIFY(window_->isVisible());
  }
}

// Moved and closed, each window comes back where it was; a place off the screen (a
// screen that has gone) comes back inside this one.
void ToolWindowsTest::WindowPlacesAreKeptAndBroughtBackInsideTheScreen() {
  QVERIFY(MakeWindow());
  window_->move(30, 20);
  qtwin::ChartWindow *chart = window_->OpenChart();
  QVERIFY(QTest::qWaitForWindowExposed(chart));
  chart->setGeometry(100, 10, 380, 300);
  DestroyWindow();
  const QByteArray config = Config();
  QCOMPARE(Setting(config, "PanelLeft"), QStringLiteral("30"));
  QCOMPARE(Setting(config, "PanelTop"), QStringLiteral("20"));
  QCOMPARE(Setting(config, "ChartWidth"), QStringLiteral("380"));

  QVERIFY(MakeWindow());
  QCOMPARE(window_->pos(), QPoint(30, 20));
  chart = window_->OpenChart();
  QCOMPARE(chart->geometry(), QRect(100, 10, 380, 300));
  DestroyWindow();

  QByteArray far = Config();
  far.replace("PanelLeft=30", "PanelLeft=5000").replace("ChartHeight=300", "ChartHeight=9000");
  QFile f(ConfigPath());
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(far);
  f.close();
  QVERIFY(MakeWindow());
  const QRect area = Area(window_.get());
  const QRect panel = window_->frameGeometry();
  QVERIFY(area.contains(panel) || (panel.height() > area.height() && panel.top() == area.top()));
  QCOMPARE(panel.right(), area.right());
  chart = window_->OpenChart();
  QVERIFY(area.contains(chart->frameGeometry()));
}

void ToolWindowsTest::ThePlayWindowOpensOffsetFromThePanel() {
  QVERIFY(MakeWindow());
  window_->move(Area(window_.get()).topLeft() + QPoint(10, 10));
  const QPoint at = window_->Scenarios()->PlayWindowPlace();
  QVERIFY(at != window_->pos());
  QVERIFY(at.x() > window_->x() && at.y() > window_->y());
  QVERIFY(Area(window_.get()).contains(QRect(at, window_->frameGeometry().size())));
  DestroyWindow();

  // The player puts its window where it was asked.
  qputenv(qtwin::PLAY_PLACE_VARIABLE,
          QByteArray::number(at.x()) + ',' + QByteArray::number(at.y()));
  QPoint shownAt;
  PlayHere(QStringLiteral("config: fresh\nsteps:\n  - wait: 100ms\n"), *dir_, false,
           [&](qtwin::PanelWindow &w) {
             shownAt = w.pos();
             return w.StatusText().startsWith(QStringLiteral("Passed"));
           });
  qunsetenv(qtwin::PLAY_PLACE_VARIABLE);
  QCOMPARE(shownAt, at);
}

// The step in progress, with its number and line, then the result: the failed step with
// what was expected and seen. The device goes off at the end.
void ToolWindowsTest::PlayingShowsTheStepThenTheResultAndPowersOff() {
  QStringList seen;
  bool wasOn = false, offAtTheEnd = false, inputLocked = false;
  int looksAfterTheEnd = 0;
  const int status =
      PlayHere(QStringLiteral("config: fresh\nclock: {date: 2014-02-25, time: \"12:00\"}\nsteps:\n"
                              "  - power: on\n  - wait: 4s\n  - expect-display: \"U121\"\n"),
               *dir_, false, [&](qtwin::PanelWindow &w) {
                 const QString text = w.StatusText();
                 if (seen.isEmpty() || seen.back() != text) seen << text;
                 if (w.Panel() != nullptr && w.Panel()->Running()) wasOn = true;
                 if (text.startsWith(QStringLiteral("Playing: step 2 of 3")))
                   inputLocked = w.InputLocked();
                 if (!text.startsWith(QStringLiteral("FAILED")) || w.Panel() == nullptr)
                   return false;
                 // "Off" is pressed with the result; the firmware may take a moment to end.
                 offAtTheEnd = !w.Panel()->Running() && !w.Panel()->Stopping();
                 return offAtTheEnd || ++looksAfterTheEnd > 500;
               });
  QCOMPARE(status, 1);
  const QString all = seen.join(QStringLiteral(" | "));
  QVERIFY2(all.contains(QStringLiteral("Playing: step 2 of 3, line 5: wait: 4s")), qPrintable(all));
  QVERIFY(inputLocked);
  QVERIFY2(seen.back().startsWith(QStringLiteral("FAILED: ")), qPrintable(all));
  QVERIFY2(seen.back().contains(QStringLiteral("expected \"U121\", seen \"U120\"")),
           qPrintable(all));
  QVERIFY(wasOn);
  QVERIFY(offAtTheEnd);
}

void ToolWindowsTest::StayKeepsTheDeviceOnAfterTheScenario() {
  bool on = false;
  // The power would go off with the result, in the same turn of the event loop.
  const int status =
      PlayHere(QStringLiteral("config: fresh\nsteps:\n  - power: on\n  - wait: 500ms\n"), *dir_,
               true, [&](qtwin::PanelWindow &w) {
                 if (!w.StatusText().startsWith(QStringLiteral("Passed"))) return false;
                 on = w.Panel() != nullptr && w.Panel()->Running() && !w.Panel()->Stopping();
                 return true;
               });
  QCOMPARE(status, 0);
  QVERIFY(on);
}

QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_test.moc"
