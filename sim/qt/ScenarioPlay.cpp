// ScenarioPlay.cpp - the window playing a scenario.
#include "ScenarioPlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "CBFSimDlg.h"
#include "FaceShot.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "Report.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "ScenarioStart.h"
#include "SeenWidgets.h"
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

struct TempFolder {
  std::string path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

int PlayScenario(const std::string &file, bool quit) {
  vovsim::Scenario scenario;
  std::string error;
  if (!vovsim::LoadScenario(file, &scenario, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::fprintf(stderr, "RidivaruVov: nothing was played\n");
    return 2;
  }
  // A private folder for the configuration file and logs, as the runner keeps them.
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/RidivaruVov-play-XXXXXX";
  TempFolder folder;
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "RidivaruVov: cannot create a temporary folder\n");
    return 2;
  }
  folder.path = pattern;
  const std::string configPath = folder.path + "/fwcore_Vovororu.cfg";
  const std::string logDir = folder.path + "/logs";
  const vovsim::Header &h = scenario.header;
  std::error_code ec;
  if (!h.configCopy.empty()) std::filesystem::copy_file(h.configCopy, configPath, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot copy %s: %s\n", file.c_str(), h.configCopy.c_str(),
                 ec.message().c_str());
    return 2;
  }
  vovsim::UseTimeZone(h);

  PanelWindow window;
  play::SeenWidgets seen;
  QElapsedTimer clock;
  clock.start();
  seen.clock = [&clock] { return clock.elapsed(); };
  seen.controls = &window;
  window.SetTap(&seen);
  auto panel = std::make_unique<CBFSimDlg>(window, configPath, logDir);
  seen.Attach(panel.get());
  if (!vovsim::StoreHeaderSettings(h, configPath, &error)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  const LocalDateTime start = vovsim::HeaderStart(h);
  window.Open(*panel);
  if (h.year || h.hour) {
    window.SetDateTime(IDC_DATE, start);
    window.SetDateTime(IDC_TIME, start);
  }
  const QString name = QString::fromStdString(scenario.header.name);
  window.LockInput(true);
  window.SetMode(QStringLiteral("Playing %1 - input refused, Escape stops").arg(name));

  KeysShown keys(window);
  clock.restart();
  play::ScenarioPlayer player(scenario, *panel, seen, &keys);
  player.camera = &FaceShots();
  window.onEscape = [&player] { player.Stop("stopped by the user (Escape)"); };

  int status = -1;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    if (!player.Poll()) return;
    poll.stop();
    const vovsim::ScenarioReport report{file, scenario.header.name, player.Result()};
    const bool passed = report.result.outcome == vovsim::Outcome::Passed;
    std::fputs(vovsim::Printable(report.result.notes, true).c_str(), stdout);
    std::printf("%s\n", vovsim::ResultLine(report).c_str());
    std::fflush(stdout);
    if (!passed)
      std::fprintf(stderr, "%s\n", vovsim::Printable(report.result.message, true).c_str());
    std::fflush(stderr);
    status = passed ? 0 : report.result.outcome == vovsim::Outcome::TimedOut ? 3 : 1;
    window.LockInput(false);
    window.onEscape = nullptr;
    window.SetMode(passed ? QStringLiteral("Passed: %1").arg(name)
                          : QStringLiteral("FAILED %1").arg(FailureInBrief(report.result.message)));
    if (quit) QTimer::singleShot(0, &window, [] { QApplication::quit(); });
  });
  QObject::connect(&window, &QDialog::finished, &window, [] { QApplication::quit(); });
  poll.start(2);
  QApplication::exec();
  if (status < 0) {
    // The window was closed before the scenario ended.
    player.Stop("the window was closed");
    const vovsim::ScenarioReport report{file, scenario.header.name, player.Result()};
    std::printf("%s\n", vovsim::ResultLine(report).c_str());
    std::fprintf(stderr, "%s\n", vovsim::Printable(report.result.message, true).c_str());
    status = 1;
  }
  window.Unbind();
  window.SetTap(nullptr);
  panel.reset();
  return status;
}

}  // namespace qtwin
