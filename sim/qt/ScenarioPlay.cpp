// ScenarioPlay.cpp - the window playing a scenario.
#include "ScenarioPlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include "CBFSimDlg.h"
#include "FaceShot.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "Report.h"
#include "RunFolders.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "ScenarioStart.h"
#include "SeenWidgets.h"
#include "SignalWatch.h"
#include "TextEscape.h"

namespace qtwin {
namespace {

// Shows the key of a press or a hold held down on the panel while the step lasts.
class KeysShown : public vovsim::RunListener {
 public:
  explicit KeysShown(PanelWindow &window) : window_(window) {}
  void StepStarted(const vovsim::Step &step, int64_t) override { Show(step, true); }
  void StepEnded(const vovsim::Step &step, int64_t, bool, const std::string &) override {
    Show(step, false);
  }

 private:
  void Show(const vovsim::Step &step, bool down) {
    int key = 0;
    if (const auto *p = std::get_if<vovsim::PressStep>(&step.action)) key = p->presses.key;
    if (const auto *h = std::get_if<vovsim::HoldStep>(&step.action)) key = h->key;
    if (key < 1 || key > 12) return;
    if (auto *button = qobject_cast<QAbstractButton *>(window_.Control(KEY_BUTTONS[key - 1])))
      button->setDown(down);
  }
  PanelWindow &window_;
};

// The failed step and what went wrong, the first two lines of the report, on one line.
QString FailureInBrief(const std::string &message) {
  const QStringList lines = QString::fromStdString(message).split(QLatin1Char('\n'));
  QString brief = lines.value(0);
  if (lines.size() > 1 && !lines[1].trimmed().isEmpty())
    brief += QStringLiteral(" - ") + lines[1].trimmed();
  return brief;
}

// SIGINT, SIGTERM and SIGHUP while a scenario plays stop it as Escape does, with the
// signal as the reason in its result, and end the program with 128 + the signal once the
// result is printed; the private folder goes as on every other end.
class PlaySignals {
 public:
  explicit PlaySignals(const std::function<void(const std::string &)> &stop)
      : watch_({SIGINT, SIGTERM, SIGHUP}, [this, stop](int sig) {
          if (received_ != 0) return;
          received_ = sig;
          stop(std::string("stopped by ") + SignalName(sig));
        }) {}
  // 0, or the signal that stopped the scenario.
  int Received() const { return received_; }

 private:
  int received_ = 0;
  SignalWatch watch_;
};

}  // namespace

int PlayScenario(const std::string &file, bool quit) {
  vovsim::Scenario scenario;
  std::string error;
  if (!vovsim::LoadScenario(file, &scenario, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::fprintf(stderr, "RidivaruVov: nothing was played\n");
    return vovsim::EXIT_UNREADABLE;
  }
  // A signal stops the scenario (before the player exists, once it does), or, after the
  // scenario's end, closes the window that stayed open.
  play::ScenarioPlayer *playing = nullptr;
  std::string stoppedBy;
  int status = -1;
  PlaySignals interrupts([&](const std::string &why) {
    if (status >= 0)
      QApplication::quit();
    else if (playing != nullptr)
      playing->Stop(why);
    else
      stoppedBy = why;
  });
  // A private folder for the configuration file and logs, as the runner keeps them; those
  // of plays ended by SIGKILL go first.
  const vovsim::Header &h = scenario.header;
  vovsim::RemoveStaleRunFolders("RidivaruVov-play");
  vovsim::RunPlace place;
  if (!place.Create(h, "RidivaruVov-play", &error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), vovsim::Printable(error).c_str());
    return vovsim::EXIT_UNREADABLE;
  }
  const std::string &configPath = place.ConfigPath();
  vovsim::UseTimeZone(h);

  PanelWindow window;
  play::SeenWidgets seen;
  QElapsedTimer clock;
  clock.start();
  seen.clock = [&clock] { return clock.elapsed(); };
  seen.controls = &window;
  window.SetTap(&seen);
  auto panel = std::make_unique<CBFSimDlg>(window, configPath, place.LogDir());
  seen.Attach(panel.get());
  if (!vovsim::StoreHeaderSettings(h, configPath, &error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return vovsim::EXIT_UNREADABLE;
  }
  const LocalDateTime start = vovsim::HeaderStart(h);
  window.Open(*panel);
  vovsim::SetPickers(h, start, window);
  const QString name = QString::fromStdString(scenario.header.name);
  window.LockInput(true);
  window.SetMode(QStringLiteral("Playing %1 - input refused, Escape stops").arg(name));

  KeysShown keys(window);
  clock.restart();
  play::ScenarioPlayer player(scenario, *panel, seen, &keys);
  player.camera = &FaceShots();
  window.onEscape = [&player] { player.Stop("stopped by the user (Escape)"); };
  playing = &player;
  if (!stoppedBy.empty()) player.Stop(stoppedBy);

  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    if (!player.Poll()) return;
    poll.stop();
    const vovsim::ScenarioReport report{file, scenario.header.name, player.Result()};
    const bool passed = report.result.outcome == vovsim::Outcome::Passed;
    vovsim::PrintResult(report);
    status = vovsim::ExitStatus({report});
    window.LockInput(false);
    window.onEscape = nullptr;
    window.SetMode(passed ? QStringLiteral("Passed: %1").arg(name)
                          : QStringLiteral("FAILED %1").arg(FailureInBrief(report.result.message)));
    if (quit || interrupts.Received() != 0)
      QTimer::singleShot(0, &window, [] { QApplication::quit(); });
  });
  QObject::connect(&window, &QDialog::finished, &window, [] { QApplication::quit(); });
  poll.start(2);
  QApplication::exec();
  if (status < 0) {
    // The window was closed before the scenario ended.
    player.Stop("the window was closed");
    const vovsim::ScenarioReport report{file, scenario.header.name, player.Result()};
    vovsim::PrintResult(report);
    status = vovsim::ExitStatus({report});
  }
  window.Unbind();
  window.SetTap(nullptr);
  panel.reset();
  playing = nullptr;
  return interrupts.Received() != 0 ? 128 + interrupts.Received() : status;
}

}  // namespace qtwin
