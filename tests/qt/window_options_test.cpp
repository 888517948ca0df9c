// window_options_test.cpp - the RidivaruVov program's command line and its ends: options
// and arguments it does not take are refused with the usage and status 2 before anything
// opens, a signal during --play prints the result and leaves no private folder (nor one
// that an earlier play ended by SIGKILL left), and a configuration folder whose lock file
// cannot be used is refused as a second window is.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "RunFolders.h"
#include "WindowLock.h"
#include "WindowLockDialog.h"
#include "child_process.h"
#include "temp_dir.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

// A scenario that plays for an hour: far longer than any test waits.
const char LONG[] = "name: long one\nsteps:\n  - power: on\n  - wait: 1h\n";

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The entries of `folder` whose names start with `prefix`.
std::vector<std::string> Named(const std::string &folder, const std::string &prefix) {
  std::vector<std::string> found;
  for (const std::string &name : fwtest::FolderNames(folder))
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  return found;
}

// Waits until done() holds, at most `limit`.
template <typename Done>
bool Within(std::chrono::milliseconds limit, Done done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace

class WindowOptionsTest : public qttest::WindowTestCase {
  Q_OBJECT

 private slots:
  void ArgumentsTheWindowDoesNotTakeAreRefusedBeforeAnythingOpens();
  void SignalDuringPlayPrintsTheResultAndLeavesNoFolder();
  void AFolderWhoseLockFileCannotBeUsedIsRefused();

 private:
  fwtest::Command Window(const std::vector<std::string> &args) const {
    return {.program = RIDIVARUVOV_BIN,
            .args = args,
            .env = {{"XDG_CONFIG_HOME", dir_->Path() + "/config"},
                    {"XDG_STATE_HOME", dir_->Path() + "/state"},
                    {"TMPDIR", dir_->Path() + "/tmp"},
                    {"QT_QPA_PLATFORM", "offscreen"}}};
  }
};

// Each would have opened the interactive window on the user's own configuration.
void WindowOptionsTest::ArgumentsTheWindowDoesNotTakeAreRefusedBeforeAnythingOpens() {
  struct Case {
    std::vector<std::string> args;
    const char *problem;
  };
  const Case cases[] = {
      {{"--play", ""}, "--play needs a scenario file, not an empty name"},
      {{"--play=", "--quit"}, "--play needs a scenario file, not an empty name"},
      {{"--play"}, "--play needs a scenario file"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"-v"}, "unknown option -v"},
      {{"scenario.yaml"}, "unexpected argument `scenario.yaml`"},
      {{"--play", "a.yaml", "stray"}, "unexpected argument `stray`"},
      {{"--quit"}, "--quit goes with --play SCENARIO"},
      {{"-platform"}, "-platform needs a value"},
      {{"-reverse=1"}, "unknown option -reverse"},
  };
  for (const Case &c : cases) {
    const fwtest::Outcome o = fwtest::RunCommand(Window(c.args), 30s);
    QVERIFY2(o.status == 2, c.problem);
    QVERIFY2(Contains(o.err, std::string("RidivaruVov: ") + c.problem + "\n"), o.err.c_str());
    QVERIFY2(Contains(o.err, "usage: RidivaruVov"), o.err.c_str());
    QCOMPARE(o.out, std::string());
    QVERIFY(!QFileInfo::exists(dir_->path() + QStringLiteral("/config/RidivaruVov")));
  }
}

// SIGINT and SIGTERM stop the scenario with the signal as its reason; the program ends
// with 128 + the signal after printing the result, and removes its private folder. A
// folder that a play killed by SIGKILL left behind is removed at the next play's start.
void WindowOptionsTest::SignalDuringPlayPrintsTheResultAndLeavesNoFolder() {
  const std::string tmp = dir_->Path() + "/tmp";
  QVERIFY(QDir().mkpath(QString::fromStdString(tmp)));
  const std::string scenario = dir_->Write("long.yaml", LONG);
  const struct {
    int signal, status;
    const char *reason;
  } cases[] = {{SIGINT, 130, "stopped by SIGINT"}, {SIGTERM, 143, "stopped by SIGTERM"}};
  for (const auto &c : cases) {
    // A folder of a play that ended without cleaning up: its owner's process is gone.
    fwtest::Child killed = fwtest::Child::Fork([&] {
      setenv("TMPDIR", tmp.c_str(), 1);
      std::string path, error;
      return vovsim::MakeRunFolder("RidivaruVov-play", &path, &error) ? 0 : 1;
    });
    QCOMPARE(killed.Wait().status, 0);
    const std::vector<std::string> stale = Named(tmp, "RidivaruVov-play-");
    QCOMPARE(stale.size(), size_t{1});

    fwtest::Child play(Window({"--play", scenario}));
    QVERIFY(play.Started());
    // Playing once the stale folder is gone and the new one holds the run's configuration.
    QVERIFY(Within(30s, [&] {
      const std::vector<std::string> now = Named(tmp, "RidivaruVov-play-");
      return now.size() == 1 && now[0] != stale[0] &&
             QFileInfo::exists(QString::fromStdString(tmp + "/" + now[0] + "/logs"));
    }));
    play.Signal(c.signal);
    const fwtest::Outcome o = play.Wait(30s);
    QCOMPARE(o.status, c.status);
    QVERIFY2(Contains(o.out, "FAIL  " + scenario + "  long one"), o.out.c_str());
    QVERIFY2(Contains(o.err, c.reason), o.err.c_str());
    QVERIFY(Named(tmp, "RidivaruVov-play-").empty());
  }
}

// A link at RidivaruVov.lock would leave the window unguarded: the program shows the
// dialog of a second window (the test plays the user) and touches no file of the folder.
void WindowOptionsTest::AFolderWhoseLockFileCannotBeUsedIsRefused() {
  const std::string folder = dir_->Path() + "/config/RidivaruVov";
  QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
  const std::string victim = dir_->Write("victim", "precious\n");
  const std::string lockFile = folder + "/" + WINDOW_LOCK_FILE_NAME;
  QCOMPARE(symlink(victim.c_str(), lockFile.c_str()), 0);

  fwtest::Child window(Window({}));
  QVERIFY(window.Started());
  QVERIFY(Within(20s, [&] { return Contains(window.Err(), "cannot make sure"); }));
  QVERIFY2(Contains(window.Err(), lockFile + " is a symbolic link"), window.Err().c_str());
  QVERIFY(window.Running());  // its dialog waits for the user
  window.Signal(SIGKILL);
  window.Wait(5s);
  QCOMPARE(fwtest::FolderNames(folder), std::vector<std::string>{WINDOW_LOCK_FILE_NAME});
  QCOMPARE(fwtest::ReadText(victim), std::string("precious\n"));

  // The same refusal in this process, with its dialog answered.
  QString text;
  QTimer::singleShot(200, this, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    text = box->text();
    box->accept();
  });
  WindowLock lock;
  QVERIFY(!qtwin::TakeWindowLock(lock, folder));
  QVERIFY2(text.contains(QStringLiteral("is a symbolic link")), qPrintable(text));
  QVERIFY(!lock.Held());
}

QTEST_MAIN(WindowOptionsTest)
#include "window_options_test.moc"
