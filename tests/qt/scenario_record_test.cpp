// scenario_record_test.cpp - what is done in the window, recorded as a scenario, replays
// in the headless runner: green on the same build, red at the right step when the window
// ran a device that behaved otherwise.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "Scenario.h"
#include "ScenarioTools.h"
#include "UpDownControl.h"
#include "child_process.h"
#include "fwcore.h"
#include "window_fixture.h"

namespace {

struct RunOutcome {
  int status = -1;
  QString output;
};

// The runner on the file; the scenario and the runner's report are kept in the build
// folder for a look when the test fails.
RunOutcome RunVovsim(const QString &scenario, const char *name) {
  QFile::remove(QStringLiteral(QT_ARTIFACT_DIR "/") + QLatin1String(name) +
                QStringLiteral(".yaml"));
  QFile::copy(scenario,
              QStringLiteral(QT_ARTIFACT_DIR "/") + QLatin1String(name) + QStringLiteral(".yaml"));
  const fwtest::Outcome o = fwtest::RunCommand(
      {.program = VOVSIM_BIN, .args = {"run", scenario.toStdString()}, .errToOut = true},
      std::chrono::seconds(120));
  if (o.timedOut) return {};
  return {o.status, QString::fromLocal8Bit(QByteArray::fromStdString(o.out))};
}

// The line (1-based) of the first line at or after `from` that contains `text`.
int LineOf(const QStringList &lines, const QString &text, int from = 0) {
  for (int i = from; i < lines.size(); ++i)
    if (lines[i].contains(text)) return i + 1;
  return 0;
}

// The [EEProm] bytes of a configuration file's text, -1 where a key is missing.
QList<int> EepromOf(const QString &config) {
  QList<int> bytes(256, -1);
  bool inside = false;
  for (const QString &raw : config.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) inside = line == QStringLiteral("[EEProm]");
    if (!inside || !line.startsWith(QStringLiteral("Addr"))) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const int address = line.mid(4, eq - 4).toInt();
    if (address >= 0 && address < 256) bytes[address] = line.mid(eq + 1).toInt();
  }
  return bytes;
}

// The planted device: the Heater key is dead.
int DeadHeater(int key) { return key == 3 ? 0 : CBFSimDlg::KeyLevel(key); }

}  // namespace

class ScenarioRecordTest : public QObject, protected qttest::WindowFixture {
  Q_OBJECT

 private slots:
  void init() { SetUpFolders(); }
  void cleanup() {
    CBFSimDlg::keyLevelForTests = nullptr;
    TearDown();
  }
  void AnHourOfClicksHoldsAndMovesReplaysGreenInTheRunner();
  void ADeviceThatBehavedOtherwiseFailsAtTheStepAfterTheClick();
  void ARecordingCanBeDiscardedAndAFolderThatCannotBeWrittenKeepsIt();
  void ARecordingStartedWhileOnReplaysFromTheEepromInMemory();
  void EveryNameReadsBackToItsConfigurationCopy();
  void TheConfigurationCopyReplacesNoFileOfAnotherName();
  void ShortRecordingsReplayGreen();

 private:
  qtwin::ScenarioTools &Tools() { return *window_->Scenarios(); }
  void Pass(int ms) { QTest::qWait(ms); }
  QString Save(bool fresh) {
    QString path = dir_->filePath(QStringLiteral("recorded.yaml"));
    QString error;
    if (!Tools().SaveRecording(path, fresh, &error)) qWarning("%s", qPrintable(error));
    return path;
  }
};

void ScenarioRecordTest::AnHourOfClicksHoldsAndMovesReplaysGreenInTheRunner() {
  QVERIFY(MakeWindow("[UserData]\nTimeScale=1\nAquaTemp=250\n"));
  Tools().StartRecording();
  QVERIFY(window_->windowTitle().startsWith(QStringLiteral("Recording")));
  Click(IDOK);
  Pass(9000);
  QTest::mouseClick(window_->Control(IDC_KEY_HEATER), Qt::LeftButton);
  Pass(5000);
  // Into the menus, where the display stays on a text, and down them with a held key.
  QTest::mouseClick(window_->Control(IDC_KEY_ENTER), Qt::LeftButton);
  Pass(2000);
  auto *down = window_->Control(IDC_KEY_DOWN);
  QTest::mousePress(down, Qt::LeftButton);
  Pass(900);
  QTest::mouseRelease(down, Qt::LeftButton);
  Pass(2000);
  QTest::mouseClick(window_->Control(IDC_KEY_RETURN), Qt::LeftButton);
  Pass(1500);
  // A drag: several positions, the last one counts.
  auto *water = static_cast<QSlider *>(window_->Control(IDC_AQUA_TEMP));
  for (int v = 251; v <= 262; ++v) {
    water->setValue(v);
    Pass(30);
  }
  Pass(2000);
  Click(IDC_SENSOR1);
  Pass(2000);
  // "Set Log...": the user unticks Moon and EE read and confirms.
  QTimer::singleShot(100, this, [] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    for (const int id : {1015, 1073})
      if (auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("id%1").arg(id)))
        QTest::mouseClick(box, Qt::LeftButton);
    if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("id%1").arg(IDOK)))
      QTest::mouseClick(ok, Qt::LeftButton);
  });
  Click(IDC_SET_LOG);
  QCOMPARE(panel_->LogMask(), LOG_MASK_ALL & ~((1u << LOG_MOON) | (1u << LOG_EERD) | 3u));
  Pass(2000);
  auto *speed = window_->Control(IDC_SPEED);
  speed->setFocus();
  for (int i = 0; i < 199; ++i) QTest::keyClick(speed, Qt::Key_Up);
  QCOMPARE(panel_->TimeScale(), 200);
  Pass(18500);  // more than a simulated hour at 200
  // A power cycle and a Reset in the middle: the recording goes on.
  Click(IDOK);
  QVERIFY(WaitUntilOff());
  Pass(1500);
  Click(IDOK);
  Pass(6000);
  Click(IDC_RESET);
  Pass(6000);
  QVERIFY(Tools().Recording());
  Tools().StopRecording();  // the save dialog is not shown offscreen-modal: saved below
  const QString path = Save(false);
  QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("recorded.cfg"))));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  for (const char *step :
       {"config: recorded.cfg", "select-log: all", "power: on", "press: Heater", "press: Enter",
        "hold: {key: Down, for: ", "set: {water: 26.2}", "set: {sensor1: on}", "set: {speed: 200}",
        "select-log: [Light, User, Fan, Heater, Filter, Air, Sensor1, Sensor2, AirT, AquaT, "
        "Alarm, Service, State, EEWR]",
        "power: off", "reset", "wait-display", "expect-lamp", "expect-param"})
    QVERIFY2(text.contains(QLatin1String(step)), step);
  QCOMPARE(text.count(QStringLiteral("set: {water:")), 1);
  const RunOutcome run = RunVovsim(path, "recorded_hour");
  QVERIFY2(run.status == 0, qPrintable(run.output));
}

void ScenarioRecordTest::ADeviceThatBehavedOtherwiseFailsAtTheStepAfterTheClick() {
  CBFSimDlg::keyLevelForTests = &DeadHeater;
  QVERIFY(MakeWindow());
  Tools().StartRecording();
  Click(IDOK);
  Pass(9000);
  QTest::mouseClick(window_->Control(IDC_KEY_HEATER), Qt::LeftButton);
  Pass(5000);
  Tools().StopRecording();
  const QString path = Save(true);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  const int press = LineOf(lines, QStringLiteral("press: Heater"));
  QVERIFY(press > 0);
  const int expectation = LineOf(lines, QStringLiteral("- expect-lamp"), press);
  QVERIFY(expectation > press);
  const RunOutcome run = RunVovsim(path, "recorded_dead_heater");
  QVERIFY2(run.status == 1, qPrintable(run.output));
  QVERIFY2(run.output.contains(QStringLiteral("recorded.yaml:%1:").arg(expectation)),
           qPrintable(run.output));
}

void ScenarioRecordTest::ARecordingCanBeDiscardedAndAFolderThatCannotBeWrittenKeepsIt() {
  QVERIFY(MakeWindow());
  Tools().StartRecording();
  Click(IDOK);
  Pass(500);
  Tools().DiscardRecording();
  QVERIFY(!Tools().HasRecording());
  QVERIFY(!window_->windowTitle().contains(QStringLiteral("Recording")));

  Tools().StartRecording();
  Pass(300);
  // The panel while recording, with its title above it (docs/recording.png is made so).
  {
    const QImage face = window_->grab().toImage();
    QImage picture(face.width(), face.height() + 28, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 70));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, face.width() - 16, 28), Qt::AlignVCenter, window_->windowTitle());
    painter.drawImage(0, 28, face);
    painter.end();
    picture.save(QStringLiteral(QT_ARTIFACT_DIR "/recording.png"));
  }
  QString error;
  QVERIFY(!Tools().SaveRecording(QStringLiteral("/proc/no-such-folder/x.yaml"), true, &error));
  QVERIFY(!error.isEmpty());
  QVERIFY(Tools().HasRecording());
  QVERIFY(Tools().RecordingText("").find("the device was running") != std::string::npos);
  QVERIFY(Tools().SaveRecording(dir_->filePath(QStringLiteral("kept.yaml")), true, &error));
  QVERIFY(!Tools().HasRecording());
}

// The heater's target changed in the menus since the file was last written: the copy
// beside the scenario holds the EEPROM in memory when the recording began, with the file's
// own settings kept, and a replay from it starts with the new target.
void ScenarioRecordTest::ARecordingStartedWhileOnReplaysFromTheEepromInMemory() {
  QVERIFY(MakeWindow("[UserData]\nTimeScale=1\nAquaTemp=250\n"));
  Click(IDOK);
  Pass(4000);
  // "LIGh", "HEAt", "tEnP", the editor at 26.0, 26.1, saved; back to the status display.
  for (const int key : {IDC_KEY_ENTER, IDC_KEY_DOWN, IDC_KEY_ENTER, IDC_KEY_ENTER, IDC_KEY_UP,
                        IDC_KEY_ENTER, IDC_KEY_RETURN, IDC_KEY_RETURN}) {
    Click(key);
    Pass(400);
  }
  QList<int> image;
  for (int i = 0; i < 256; ++i) image << fwcore_GetEeByte(i);
  constexpr int TARGET = 25;  // EE_ID_TARGET_AQUA_TEMP, tenths of a degree
  QCOMPARE(image[2 * TARGET] | image[2 * TARGET + 1] << 8, 261);
  QVERIFY(!Config().contains("[EEProm]"));
  Tools().StartRecording();
  Pass(1000);
  Tools().StopRecording();
  Save(false);
  QFile cfg(dir_->filePath(QStringLiteral("recorded.cfg")));
  QVERIFY(cfg.open(QIODevice::ReadOnly));
  const QString copy = QString::fromLatin1(cfg.readAll());
  QCOMPARE(EepromOf(copy), image);
  QVERIFY(copy.contains(QStringLiteral("AquaTemp=250")));
  QCOMPARE(copy.count(QStringLiteral("[EEProm]")), 1);

  const QString check = dir_->filePath(QStringLiteral("check.yaml"));
  QFile f(check);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(
      "name: from the copy\nconfig: recorded.cfg\nsteps:\n  - power: on\n  - wait: 4s\n"
      "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 26.1}\n");
  f.close();
  const RunOutcome run = RunVovsim(check, "recorded_while_on");
  QVERIFY2(run.status == 0, qPrintable(run.output));
}

namespace {

// The file's path with its links and dots resolved ("" when it is missing).
std::string RealPath(const QString &path) {
  char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
  const std::string text = real != nullptr ? real : "";
  std::free(real);
  return text;
}

}  // namespace

// Names of files the user may choose, each with a character YAML gives a meaning to: the
// scenario read back by the runner's own reader copies the configuration beside it.
void ScenarioRecordTest::EveryNameReadsBackToItsConfigurationCopy() {
  QVERIFY(MakeWindow("[UserData]\nTimeScale=1\nAquaTemp=251\n"));
  const char *names[] = {"test #2",  "a: b",       "[x",       "it's",     "100%",
                         "{y",       "!z",         " lead",    "fresh #1", "- dash",
                         "& anchor", "\"quoted\"", "tab\there"};
  for (const char *name : names) {
    const QString base = QString::fromUtf8(name);
    Tools().StartRecording();
    Pass(50);
    Tools().StopRecording();
    const QString path = dir_->filePath(base + QStringLiteral(".yaml"));
    QString error, config;
    QVERIFY2(Tools().SaveRecording(path, false, &error, &config), qPrintable(error));
    QCOMPARE(config, base + QStringLiteral(".cfg"));
    vovsim::Scenario scenario;
    std::string why;
    QVERIFY2(vovsim::LoadScenario(path.toStdString(), &scenario, &why), why.c_str());
    QCOMPARE(scenario.header.configCopy, RealPath(dir_->filePath(config)));
    QVERIFY2(!scenario.header.configCopy.empty(), name);
  }
}

// The copy beside the scenario takes a free name where NAME.cfg is another file, the
// window's own configuration file, or the scenario itself; it is as private as the
// configuration it copies.
void ScenarioRecordTest::TheConfigurationCopyReplacesNoFileOfAnotherName() {
  QVERIFY(MakeWindow("[UserData]\nTimeScale=1\nAquaTemp=252\n"));
  QFile victim(dir_->filePath(QStringLiteral("victim.cfg")));
  QVERIFY(victim.open(QIODevice::WriteOnly));
  victim.write("precious\n");
  victim.close();
  const QString configFolder = QFileInfo(ConfigPath()).path();
  struct Case {
    QString scenario, config;
  };
  const Case cases[] = {
      {dir_->filePath(QStringLiteral("victim.yaml")), QStringLiteral("victim-2.cfg")},
      {configFolder + QStringLiteral("/fwcore_Vovororu.yaml"),
       QStringLiteral("fwcore_Vovororu-2.cfg")},
      {dir_->filePath(QStringLiteral("itself.cfg")), QStringLiteral("itself-2.cfg")},
  };
  const QByteArray own = Config();
  const mode_t before = umask(022);
  for (const Case &c : cases) {
    Tools().StartRecording();
    Pass(50);
    Tools().StopRecording();
    QString error, config;
    QVERIFY2(Tools().SaveRecording(c.scenario, false, &error, &config), qPrintable(error));
    QCOMPARE(config, c.config);
    QFile scenario(c.scenario);
    QVERIFY(scenario.open(QIODevice::ReadOnly));
    QVERIFY(scenario.readAll().contains("config: " + c.config.toUtf8() + "\n"));
    const QString copy = QFileInfo(c.scenario).path() + QLatin1Char('/') + config;
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().contains("AquaTemp=252"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t{0600});
  }
  umask(before);
  QVERIFY(victim.open(QIODevice::ReadOnly));
  QCOMPARE(victim.readAll(), QByteArray("precious\n"));
  QCOMPARE(Config(), own);
}

// Short recordings as a new user makes them, one after another in one program, so that
// all but the first meet a firmware whose tick dividers ran before: each replays green,
// with expectations of what the window showed.
void ScenarioRecordTest::ShortRecordingsReplayGreen() {
  constexpr int STOP = -1, SPEED_UP = -2, AFTER_OFF = -1;
  struct Act {
    int afterMs;  // after the action before; AFTER_OFF: once the firmware has ended
    int what;     // the control clicked, STOP or SPEED_UP (the Speed control to 10)
  };
  const struct {
    const char *name;
    std::vector<Act> acts;
  } cases[] = {
      {"power on alone", {{0, IDOK}, {9000, STOP}}},
      {"power on and one click", {{0, IDOK}, {9000, IDC_KEY_HEATER}, {4000, STOP}}},
      {"a click during the start-up", {{0, IDOK}, {4500, IDC_KEY_HEATER}, {6000, STOP}}},
      {"a power cycle within 5 s", {{0, IDOK}, {2000, IDOK}, {AFTER_OFF, IDOK}, {7000, STOP}}},
      {"a speed change during the start-up", {{0, IDOK}, {1500, SPEED_UP}, {9000, STOP}}},
  };
  for (const auto &c : cases) {
    QVERIFY2(MakeWindow(), c.name);
    Tools().StartRecording();
    for (const Act &act : c.acts) {
      if (act.afterMs == AFTER_OFF)
        QVERIFY2(WaitUntilOff(), c.name);
      else
        Pass(act.afterMs);
      if (act.what == STOP) {
        Tools().StopRecording();
      } else if (act.what == SPEED_UP) {
        auto *speed = window_->Control(IDC_SPEED);
        speed->setFocus();
        for (int i = 0; i < 9; ++i) QTest::keyClick(speed, Qt::Key_Up);
      } else if (act.what == IDOK) {
        Click(IDOK);
      } else {
        QTest::mouseClick(window_->Control(act.what), Qt::LeftButton);
      }
    }
    const QString path = Save(true);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), c.name);
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("- expect-lamp:")) ||
                 text.contains(QStringLiteral("- wait-display:")),
             qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": no expectations\n") + text));
    const RunOutcome run = RunVovsim(path, "recorded_short");
    QVERIFY2(run.status == 0,
             qPrintable(QString::fromUtf8(c.name) + QStringLiteral("\n") + text + run.output));
    TearDown();
    SetUpFolders();
  }
}

QTEST_MAIN(ScenarioRecordTest)
#include "scenario_record_test.moc"
