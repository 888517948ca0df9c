// ScenarioPlay.cpp - the window playing a scenario.
#include "ScenarioPlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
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
#include "ScenarioTools.h"
#include "SeenWidgets.h"
#include "SignalWatch.h"
#include "TextEscape.h"
#include "WindowPlaces.h"

namespace qtwin {
namespace {

// Shows the step in progress in the status line, and the key of a press or a hold held
// down on the panel while the step lasts.
class StepsShown : public vovsim::RunListener {
 public:
  StepsShown(PanelWindow &window, const vovsim::Scenario &scenario)
      : window_(window), scenario_(scenario) {}
  void StepStarted(const vovsim::Step &step, int64_t) override {
    const auto n = &step - scenario_.steps.data() + 1;
    window_.SetMode(
        QStringLiteral("Playing"),
        QStringLiteral("Playing: step %1 of %2, line %3: %4\nInput refused; Escape stops")
            .arg(n)
            .arg(scenario_.steps.size())
            .arg(step.line)
            .arg(QString::fromStdString(step.source).trimmed()));
    Show(step, true);
  }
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
  const vovsim::Scenario &scenario_;
};

// The result in the status line: passed, or the failed step with what was expected and
// seen, as the runner reports it.
QString ResultInFull(const vovsim::ScenarioReport &report, size_t steps) {
  if (report.result.outcome == vovsim::Outcome::Passed)
    return QStringLiteral("Passed: %1, %2 steps")
        .arg(QString::fromStdString(report.name))
        .arg(steps);
  QStringList lines;
  for (const QString &line : QString::fromStdString(report.result.message).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  return QStringLiteral("FAILED: ") + lines.join(QLatin1Char('\n'));
}

// Where the window that started the player asked for it (PLAY_PLACE_VARIABLE), inside
// the screen; elsewhere where the window manager puts it.
void PlaceAsAsked(PanelWindow &window) {
  const QStringList at = qEnvironmentVariable(PLAY_PLACE_VARIABLE).split(QLatin1Char(','));
  bool xOk = false, yOk = false;
  const QPoint p(at.value(0).toInt(&xOk), at.value(1).toInt(&yOk));
  if (at.size() != 2 || !xOk || !yOk) return;
  const QRect frame(p, window.size());
  window.move(WithinArea(frame, ScreenAt(frame.center(), &window)->availableGeometry()).topLeft());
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

int PlayScenario(const std::string &file, bool quit, bool stay) {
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
  window.Bind(*panel);
  PlaceAsAsked(window);
  window.show();
  vovsim::SetPickers(h, start, window);
  const QString name = QString::fromStdString(scenario.header.name);
  window.LockInput(true);
  window.SetMode(QStringLiteral("Playing"),
                 QStringLiteral("Playing %1: input refused; Escape stops").arg(name));

  StepsShown steps(window, scenario);
  clock.restart();
  play::ScenarioPlayer player(scenario, *panel, seen, &steps);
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
    window.SetMode(passed ? QStringLiteral("Passed") : QStringLiteral("FAILED"),
                   ResultInFull(report, scenario.steps.size()));
    // The device goes off with the scenario, its settings and log ended as "Off" ends
    // them, unless the user asked to look on.
    if (!stay && panel->Running() && !panel->Stopping()) panel->OnCommand(IDOK);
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
