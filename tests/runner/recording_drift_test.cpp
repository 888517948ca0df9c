// recording_drift_test.cpp - recordings of a device that keeps its own time, as the
// window's does on a busy machine, replay green in the runner: the panel runs in virtual
// time while the recorder's clock runs faster than the device, as the window's ticks and
// passes fall behind the wall clock.
#include <memory>
#include <string>
#include <vector>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "ScenarioRecorder.h"
#include "SeenWidgets.h"
#include "VirtualHost.h"
#include "fw_harness.h"
#include "host/testing.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

// The panel's widgets, the calls that show what the window shows passed on to the
// recorder's mirror as the window's tap passes them (the recorder reads the controls
// from the panel's own widgets).
class TapWidgets : public vhost::VirtualWidgets {
 public:
  explicit TapWidgets(play::SeenWidgets &seen) : seen_(seen) {}
  void SetText(int id, const char *text) override {
    seen_.SetText(id, text);
    VirtualWidgets::SetText(id, text);
  }
  void SetPicture(int id, int picture) override {
    seen_.SetPicture(id, picture);
    VirtualWidgets::SetPicture(id, picture);
  }
  void Enable(int id, bool enabled) override {
    seen_.Enable(id, enabled);
    VirtualWidgets::Enable(id, enabled);
  }
  void RedrawDisplay() override {
    VirtualWidgets::RedrawDisplay();
    seen_.RedrawDisplay();
  }

 private:
  play::SeenWidgets &seen_;
};

struct Drift {
  const char *name;
  int64_t clockPerMille;  // recorder milliseconds per thousand device milliseconds
};

// The steps it ran until `stop` device ms after the power on, with a click of Heater at
// `click` after the power on (none when negative).
class DriftRecording {
 public:
  // A fresh program with a fresh configuration file `name` in `dir`.
  DriftRecording(const fwtest::TempDir &dir, const std::string &name, const Drift &drift) {
    fwtest_ResetAll();
    auto widgets = std::make_unique<TapWidgets>(seen_);
    host_ = std::make_unique<vhost::VirtualHost>(std::move(widgets));
    host_->StartLibraryClock(fwtest::LocalSeconds(2013, 2, 1, 9, 0));
    // The window's wall clock runs away from its device's time by the drift.
    seen_.clock = [this, drift] {
      if (!clock_)
        clock_ = std::make_unique<play::DeviceClock>(
            *panel_, [this, drift] { return host_->Now() * drift.clockPerMille / 1000; });
      return clock_->Now();
    };
    panel_ = std::make_unique<CBFSimDlg>(host_->Widgets(), dir.File(name + ".cfg"), dir.File(name));
    host_->Attach(panel_.get());
    seen_.Attach(panel_.get());
    panel_->OnInitDialog();
  }
  ~DriftRecording() {
    recorder_.reset();
    seen_.clock = nullptr;
    clock_.reset();
    panel_.reset();
    fwcore_Close();
    fwtest_ResetAll();
  }
  DriftRecording(const DriftRecording &) = delete;
  DriftRecording &operator=(const DriftRecording &) = delete;

  std::string Record(int64_t click, int64_t stop) {
    recorder_ = std::make_unique<play::ScenarioRecorder>(*panel_, host_->Widgets(), seen_);
    recorder_->Start();
    host_->AdvanceTo(host_->Now() + 500);
    const int64_t on = host_->Now();
    Power();
    RunUntil(on + stop, [&](int64_t now) {
      if (click >= 0 && now == on + click) panel_->OnCommand(IDC_KEY_HEATER);
    });
    recorder_->Stop();
    return recorder_->Text("");
  }

 private:
  // The power command, the library's clock first brought up to the host's as the
  // window's would stand.
  void Power() {
    host_->SyncLibraryClock();
    host_->Power();
  }
  struct Driver : vhost::Driver {
    bool AfterTimers(int64_t now) override {
      if (act) act(now);
      return now >= end;
    }
    int64_t end = 0;
    std::function<void(int64_t)> act;
  };
  void RunUntil(int64_t end, const std::function<void(int64_t)> &act) {
    Driver d;
    d.end = end;
    d.act = act;
    host_->Run(d);
  }

  play::SeenWidgets seen_;
  std::unique_ptr<vhost::VirtualHost> host_;
  std::unique_ptr<play::DeviceClock> clock_;
  std::unique_ptr<CBFSimDlg> panel_;
  std::unique_ptr<play::ScenarioRecorder> recorder_;
};

// A power on and a click of Heater at moments all through the start-up and the first
// status screens, each recorded on a clock in step with the device, 7 % fast (as a
// window's passes run) and 15 % fast (a busy machine's): every recording replays green,
// most with expectations.
TEST_F(RunnerTest, RecordingsOfADeviceThatKeepsItsOwnTimeReplayGreen) {
  const Drift drifts[] = {{"in step", 1000}, {"7 % behind", 1070}, {"15 % behind", 1150}};
  int withExpectations = 0, recordings = 0;
  for (const Drift &drift : drifts) {
    for (int64_t click = 5000; click <= 12000; click += 700) {
      SCOPED_TRACE(std::string(drift.name) + ", click at " + std::to_string(click));
      std::string text;
      {
        DriftRecording recording(dir_, "drift" + std::to_string(recordings), drift);
        text = recording.Record(click, click + 6000);
      }
      Write("drift.yaml", text);
      const Outcome o = Vovsim({"run", "drift.yaml"});
      EXPECT_EQ(o.status, 0) << text << o.out << o.err;
      ++recordings;
      withExpectations += Contains(text, "- expect-lamp:") || Contains(text, "- wait-display:");
    }
  }
  EXPECT_GT(withExpectations, recordings * 3 / 4);
}

}  // namespace
}  // namespace runnertest
