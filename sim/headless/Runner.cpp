// Runner.cpp - the virtual-time engine of a scenario run on the virtual panel host.
// While the device is on, the firmware runs inside the host's virtual run and the
// scenario's steps advance after the panel's timers of a millisecond, in the
// milliseconds where a timer falls due or a step needs attention. While it is off, the
// runner moves the virtual clock from one timer expiry or step deadline to the next.
// The power command, which stops the library, is made between virtual runs.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

#include "DeviceFace.h"
#include "GuiModule.h"
#include "PanelLayout.h"
#include "SafeFiles.h"
#include "ScenarioRun.h"
#include "ScenarioStart.h"
#include "StepEngine.h"
#include "Values.h"
#include "fwcore.h"

namespace vovsim {
// Screenshots are drawn by the pictures module, loaded for the first of them.
FaceCamera *ScenarioRun::Camera() { return GuiCamera(nullptr); }

std::string ScenarioRun::CameraMissing() const {
  std::string why;
  Gui(&why);
  return why;
}

RunResult RunScenario(const Scenario &scenario, const RunOptions &options) {
  ScenarioRun run(scenario, options);
  return run.Run();
}

ScenarioRun::ScenarioRun(const Scenario &scenario, const RunOptions &options)
    : sc_(scenario),
      opt_(options),
      listener_(options.listener),
      engine_(scenario, options.listener, [this](int line) {
        MarkLog();
        markLine_ = line;
      }) {
  if (!opt_.coverageFile.empty()) coverage_ = std::make_unique<CoverageCounter>(sc_.file);
  if (listener_ != nullptr || !opt_.vcdFile.empty() || coverage_) w_.observer = this;
  w_.onProblem = [](const std::string &problem) {
    if (!problem.empty()) std::fprintf(stderr, "vovsim: %s\n", problem.c_str());
  };
}

ScenarioRun::~ScenarioRun() { panel_.reset(); }

RunResult ScenarioRun::Run() {
  const auto wallStart = std::chrono::steady_clock::now();
  std::string error;
  if (Prepare(&error)) {
    Loop();
  } else {
    result_.outcome = Outcome::Failed;
    result_.message = sc_.file + ": " + error;
  }
  Conclude();
  result_.steps = engine_.Result().steps;
  result_.virtualMs = Now();
  result_.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) result_.peakRssKb = usage.ru_maxrss;
  return result_;
}

// A private folder for the run's configuration file and logs; the header's settings are
// stored as the panel's own, so that the panel starts with them as it would after a
// session in the window; the library's clock starts at the pickers' date and time.
bool ScenarioRun::Prepare(std::string *error) {
  const Header &h = sc_.header;
  UseTimeZone(h);

  if (!place_.Create(h, "vovsim", error)) return false;
  const std::string &config = place_.ConfigPath();

  // The toolkit of the screenshots keeps its runtime files in the run's folder too.
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
    setenv("XDG_RUNTIME_DIR", place_.Folder().c_str(), 1);
  if (fwcore_Open(config.c_str()) != 1) {
    *error = "the firmware library could not be opened";
    return false;
  }
  // The configuration file is the run's own and goes with its folder: its replacements
  // need not wait for the disk (--config writes its copy flushed).
  fwcore_SetConfigFlush(0);
  if (!StoreHeaderSettings(h, config, error)) return false;
  const LocalDateTime start = HeaderStart(h);
  const int64_t seconds =
      LocalSeconds(start.year, start.month, start.day, start.hour, start.minute, 0);
  host_.StartLibraryClock(seconds);

  panel_ = std::make_unique<CBFSimDlg>(w_, config, place_.LogDir());
  // The log's lines go to its file in blocks when a check or --log reads them, else not
  // at all: the file is the run's own, and nobody looks at it in the meantime.
  panel_->History().SetWriting(opt_.logFile.empty() && !ReadsLog(sc_) ? LogWriting::None
                                                                      : LogWriting::Blocks);
  host_.Attach(panel_.get());
  panel_->OnInitDialog();
  SetPickers(h, start, w_);

  for (const Step &step : sc_.steps)
    hearBeeps_ = hearBeeps_ || std::holds_alternative<ExpectBeepStep>(step.action) ||
                 std::holds_alternative<WaitBeepStep>(step.action) ||
                 std::holds_alternative<ExpectNoBeepStep>(step.action);
  if (!opt_.vcdFile.empty() || listener_ != nullptr || hearBeeps_) {
    const auto ctx = reinterpret_cast<intptr_t>(this);
    fwcore_SetupIoPortNotify(&PortCallback, ctx);
    fwcore_SetupPwmNotify(&PwmCallback, ctx);
  }
  if (!opt_.vcdFile.empty() || listener_ != nullptr || coverage_)
    fwcore_SetupInformerNotify(&InformerCallback, reinterpret_cast<intptr_t>(this));
  // What the window shows before anything happens starts the listener's record as it
  // starts the dump: the lamps lit by the layout (dark lamps are no change).
  if (listener_ != nullptr)
    for (int i = 0; i < LAMP_COUNT; ++i) listener_->LampChanged(0, i, w_.LampLit(i));
  if (coverage_) {
    fwcore_SetupGetter(&GetterCallback, reinterpret_cast<intptr_t>(this));
    fwcore_SetupEeWriteNotify(&EeWriteCallback, reinterpret_cast<intptr_t>(this));
    for (int i = 0; i < LAMP_COUNT; ++i) coverage_->Lamp(Now(), i, w_.LampLit(i));
  }
  if (!opt_.vcdFile.empty()) {
    uint32_t initial[VcdWriter::SIGNAL_COUNT] = {
        fwcore_GetPortByte(0), fwcore_GetPortByte(1), fwcore_GetPortByte(2),
        fwcore_GetPwmValue(0), fwcore_GetPwmValue(1), static_cast<uint32_t>(fwcore_GetADCValue(0))};
    for (int i = 0; i < LAMP_COUNT; ++i) initial[VcdWriter::LAMP0 + i] = w_.LampLit(i) ? 1 : 0;
    initial[VcdWriter::WATER] = static_cast<uint32_t>(w_.GetTrackbarPos(IDC_AQUA_TEMP));
    initial[VcdWriter::AIR] = static_cast<uint32_t>(w_.GetTrackbarPos(IDC_AIR_TEMP));
    initial[VcdWriter::MODE] = static_cast<uint32_t>(mode_);
    if (!vcd_.Open(opt_.vcdFile, "vovsim: " + sc_.header.name, initial, error, opt_.vcdSignals))
      return false;
  }
  MarkLog();
  return true;
}

void ScenarioRun::Loop() {
  while (!done_) {
    if (panel_->Running()) {
      if (!pendingPower_) {
        leaveRun_ = false;
        yield_ = false;
        if (!host_.Run(*this)) {
          Fail("the firmware library refused to run in virtual time");
          break;
        }
        if (!pendingPower_ && !done_) {
          Fail("the firmware stopped without being asked to");
          break;
        }
      }
      if (pendingPower_) CompletePendingPower();
      continue;
    }
    yield_ = false;
    Advance();
    if (done_ || panel_->Running()) continue;
    // Off: on to the next timer expiry that does more than the status texts (whose last
    // refresh before it fires there) or step deadline.
    int64_t next = host_.NextBusyTimerDue();
    // The trace shows the face at every expiry, the status texts' too, as it always has.
    if (opt_.trace) next = std::min(next, host_.Widgets().NextTimerDue());
    if (engine_.Current() != nullptr) next = std::min(next, Wake());
    if (next <= Now()) next = Now() + 1;
    if (opt_.timeoutMs > 0 && next > opt_.timeoutMs) {
      w_.SetNow(opt_.timeoutMs + 1);
      host_.SyncLibraryClock();
      TimeOut();
      break;
    }
    dumpTick_ = 0;
    host_.AdvanceTo(next);  // the timers due at `next` fire
    if (opt_.progressMs != nullptr) opt_.progressMs->store(Now(), std::memory_order_relaxed);
    SampleSignals();
    if (opt_.trace) Trace();
  }
}

// The panel goes as when its window closes: a running firmware is stopped (its EEPROM
// saved), no "LogOFF" line, no settings saved. Then the outputs the user asked for.
void ScenarioRun::Conclude() {
  if (panel_) {
    SampleSignals();
    panel_.reset();
  }
  std::string error;
  if (coverage_) {
    coverage_->CountLog(log_.Files());
    if (!WriteOutput(opt_.coverageFile, CoverageJson(coverage_->Data()), &error) &&
        result_.outcome == Outcome::Passed) {
      result_.outcome = Outcome::Failed;
      result_.message = sc_.file + ": --coverage: " + error;
    }
  }
  if (!vcd_.Close(DumpTime(), &error) && result_.outcome == Outcome::Passed) {
    result_.outcome = Outcome::Failed;
    result_.message = sc_.file + ": --vcd: " + error;
  }
  if (!opt_.configFile.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(place_.ConfigPath(), ec)) {
      if (!WriteOutputFromFiles(opt_.configFile, {place_.ConfigPath()}, &error,
                                PRIVATE_FILE_MODE) &&
          result_.outcome == Outcome::Passed) {
        result_.outcome = Outcome::Failed;
        result_.message = sc_.file + ": --config: " + error;
      }
    } else {
      result_.notes +=
          "no configuration file was written, so " + opt_.configFile + " was not either\n";
    }
  }
  if (!opt_.logFile.empty()) {
    error.clear();
    if (!WriteOutputFromFiles(opt_.logFile, log_.Files(), &error) &&
        result_.outcome == Outcome::Passed) {
      result_.outcome = Outcome::Failed;
      result_.message = sc_.file + ": --log: " + error;
    }
  }
  ShutdownGui();
}

// Once the run is to end nothing fires: in the window the panel stops its timers and
// then waits inside fwcore_Stop until the firmware finishes its pass.
bool ScenarioRun::BeforeTimers(int64_t now) {
  if (leaveRun_) return true;
  if (opt_.timeoutMs > 0 && now > opt_.timeoutMs) {
    TimeOut();
    return true;
  }
  dumpTick_ = 0;
  tickMs_ = now;
  firstQuietMs_ = INT64_MAX;
  inTick_ = true;
  if (opt_.progressMs != nullptr) opt_.progressMs->store(now, std::memory_order_relaxed);
  return false;
}

bool ScenarioRun::AfterTimers(int64_t) {
  inTick_ = false;
  SampleSignals();
  if (opt_.trace) Trace();
  Advance();
  return leaveRun_;
}

// The trace looks at every millisecond; otherwise the step in progress says when it next
// needs a look besides the timers' expiries, which are the only moments the display and
// the lamps change. The dump hears every change the firmware makes through its callbacks;
// a value that the host changed without one (the key level, what a power command clears)
// is sampled in the next millisecond, as when the dump looked at every one.
int64_t ScenarioRun::NextWake(int64_t now) const {
  int64_t wake = now + 1;
  if (!opt_.trace && engine_.Started() && engine_.Current() != nullptr && !Unsampled()) {
    wake = std::max(WakeRunning(), now + 1);
    if (opt_.timeoutMs > 0) wake = std::min(wake, opt_.timeoutMs + 1);
  }
  // The milliseconds before the next look pass without one: a time stamp in them counts
  // no tick of the last timer-1 expiry.
  firstQuietMs_ = std::min(wake, host_.Widgets().NextTimerDue()) > now + 1 ? now + 1 : INT64_MAX;
  return wake;
}

// One line whenever the display or a lamp changes: what a scenario's author needs to see
// to write its expectations.
void ScenarioRun::Trace() {
  std::string lamps;
  for (int i = 0; i < LAMP_COUNT; ++i)
    if (w_.LampLit(i)) lamps += std::string(lamps.empty() ? "" : ", ") + face::LampNames[i];
  const std::string shown = "\"" + ShownText() + "\"  lamps: " + (lamps.empty() ? "none" : lamps);
  if (shown == traced_) return;
  traced_ = shown;
  std::fprintf(stderr, "%12s  %s  %s\n", FormatDuration(Now()).c_str(),
               FormatLocal(fwcore_GetRtcTime()).c_str(), shown.c_str());
}

// A held key's click follows before the virtual run, so before the firmware's start.
void ScenarioRun::PowerOn(int /*heldKey*/) {
  PowerCommand();
  yield_ = true;  // the firmware starts before anything else happens
}

void ScenarioRun::PowerOffBetweenRuns() {
  if (coverage_) coverage_->PowerOffAsked();
  pendingPower_ = true;
  leaveRun_ = true;
}

int64_t ScenarioRun::Wake() const { return engine_.Wake(*this); }

int64_t ScenarioRun::WakeRunning() const { return engine_.WakeRunning(*this); }

void ScenarioRun::PowerCommand() {
  SampleSignals();
  if (panel_->Running()) beeps_.TicksStopped();
  if (coverage_ && panel_->Running()) coverage_->PoweringOff();
  panel_->OnCommand(IDOK);
  if (coverage_ && panel_->Running()) coverage_->PoweredOn();
  if (panel_->Running()) NoteLogFile();
  ModeChanged(panel_->Running() ? 0 : RunListener::MODE_OFF);
  SampleSignals();
}

void ScenarioRun::CompletePendingPower() {
  pendingPower_ = false;
  leaveRun_ = false;
  PowerCommand();
  engine_.CompleteStep(Now());
}

// Runs the steps as far as the virtual time allows; a power off waits for the run to
// end, a power on lets the firmware go first.
void ScenarioRun::Advance() {
  engine_.Advance(*this, [this] { return done_ || leaveRun_ || yield_; });
  if (engine_.Done() && !done_) Finished();
}

void ScenarioRun::Finished() {
  done_ = true;
  leaveRun_ = true;
}

std::string ScenarioRun::Where() const { return engine_.Where(); }

std::string ScenarioRun::WhenAndClock() const { return vovsim::WhenAndClock(Now()); }

void ScenarioRun::Fail(const std::string &what) {
  if (done_) return;
  engine_.Fail(what, WhenAndClock(), Now());
  result_.outcome = Outcome::Failed;
  result_.message = engine_.Result().message;
  result_.line = engine_.Result().line;
  done_ = true;
  leaveRun_ = true;
}

void ScenarioRun::TimeOut() {
  if (done_) return;
  const Step *s = engine_.Current();
  result_.outcome = Outcome::TimedOut;
  result_.message =
      sc_.file + ": the virtual-time limit of " + FormatDuration(opt_.timeoutMs) + " ran out";
  if (s != nullptr) result_.message += " during line " + std::to_string(s->line) + ": " + s->source;
  if (s != nullptr) result_.line = s->line;
  result_.message += WhenAndClock();
  done_ = true;
  leaveRun_ = true;
  if (s != nullptr && listener_ != nullptr) listener_->StepEnded(*s, Now(), false, result_.message);
}

// ---------------------------------------------------------------- the listener

void ScenarioRun::LampChanged(int lamp, bool lit) {
  if (coverage_) coverage_->Lamp(Now(), lamp, lit);
  vcd_.Change(static_cast<VcdWriter::Signal>(VcdWriter::LAMP0 + lamp), lit ? 1 : 0, DumpTime());
  if (listener_ != nullptr) listener_->LampChanged(Now(), lamp, lit);
}

void ScenarioRun::DisplayChanged(const uint8_t digits[4]) {
  if (listener_ != nullptr) listener_->DisplayChanged(Now(), digits);
}

void ScenarioRun::TrackbarMoved(int id, int pos) {
  if (id != IDC_AQUA_TEMP && id != IDC_AIR_TEMP) return;
  const bool water = id == IDC_AQUA_TEMP;
  vcd_.Change(water ? VcdWriter::WATER : VcdWriter::AIR, static_cast<uint32_t>(pos), DumpTime());
  if (listener_ != nullptr) listener_->TemperatureChanged(Now(), water ? 0 : 1, pos);
}

// The firmware tells each new mode through the informer (code 0), which the panel logs.
// It offers its codes again in every pass, nearly always unchanged: only a new mode or
// the coverage's count takes more than a comparison on the way to the panel.
void ScenarioRun::InformerCallback(intptr_t ctx, int code, int value) {
  auto *run = reinterpret_cast<ScenarioRun *>(ctx);
  if ((code == 0 && value != run->mode_) || run->coverage_) run->Informed(code, value);
  CBFSimDlg::OnInformer(reinterpret_cast<intptr_t>(run->panel_.get()), code, value);
}

void ScenarioRun::Informed(int code, int value) {
  if (code == 0 && value >= 0 && value <= 3) ModeChanged(value);
  if (coverage_) coverage_->Informed(code, value);
}

void ScenarioRun::ModeChanged(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  vcd_.Change(VcdWriter::MODE, static_cast<uint32_t>(mode), DumpTime());
  if (listener_ != nullptr) listener_->ModeChanged(Now(), mode);
}

// ---------------------------------------------------------------- coverage

// The firmware asks for the sensor inputs once in every main-loop pass, after the pass's
// keys and screens: there the pass is counted.
int ScenarioRun::GetterCallback(intptr_t ctx, int request, int argument) {
  auto *run = reinterpret_cast<ScenarioRun *>(ctx);
  if (request == 10) run->coverage_->Pass(run->Now());
  return CBFSimDlg::OnGetter(reinterpret_cast<intptr_t>(run->panel_.get()), request, argument);
}

void ScenarioRun::EeWriteCallback(intptr_t ctx, int address, int value) {
  auto *run = reinterpret_cast<ScenarioRun *>(ctx);
  run->coverage_->EepromWritten(address);
  CBFSimDlg::OnEeWrite(reinterpret_cast<intptr_t>(run->panel_.get()), address, value);
}

// ---------------------------------------------------------------- value change dump

// Every port write reaches the dump before the panel; the rising select pin that ends a
// tick's multiplexing step moves the dump's clock on by one tick.
void ScenarioRun::PortCallback(intptr_t ctx, int port, int value, int mask) {
  auto *run = reinterpret_cast<ScenarioRun *>(ctx);
  if (port >= 0 && port <= 2) {
    if (run->vcd_.IsOpen())
      run->vcd_.Change(static_cast<VcdWriter::Signal>(VcdWriter::PORT0 + port),
                       static_cast<uint32_t>(value & 0xFF), run->DumpTime());
    if (port == 2 && run->inTick_ && (value & mask & face::SELECT_ANY) != 0) ++run->dumpTick_;
    if (run->hearBeeps_ || run->listener_ != nullptr) run->PortHeard(port, value, mask);
  }
  CBFSimDlg::OnIoPort(reinterpret_cast<intptr_t>(run->panel_.get()), port, value, mask);
}

// A port write of 0..2 for the beeps a step listens to and for the listener.
void ScenarioRun::PortHeard(int port, int value, int mask) {
  if (hearBeeps_) {
    if (port == 2 && (value & mask & face::SELECT_ANY) != 0) beeps_.Tick();
    if (port == 0 && (mask & BEEPER_PIN) != 0) beeps_.Pin(Now(), (value & BEEPER_PIN) != 0);
  }
  if (listener_ != nullptr && ((listener_->portMask >> port) & 1u))
    listener_->PortWritten(Now(), port, value, mask);
}

void ScenarioRun::PwmCallback(intptr_t ctx, int channel, int duty) {
  auto *run = reinterpret_cast<ScenarioRun *>(ctx);
  if (run->vcd_.IsOpen() && (channel == 0 || channel == 1))
    run->vcd_.Change(channel == 0 ? VcdWriter::PWM0 : VcdWriter::PWM1,
                     static_cast<uint32_t>(duty & 0xFFFF), run->DumpTime());
  if (run->listener_ != nullptr && (channel == 0 || channel == 1))
    run->listener_->PwmChanged(run->Now(), channel, duty & 0xFFFF);
  CBFSimDlg::OnPwm(reinterpret_cast<intptr_t>(run->panel_.get()), channel, duty);
}

namespace {

// The values that the host can change without a firmware callback (the key level on a
// port, everything fwcore_Init clears), as the dump's signals hold them.
struct Sample {
  VcdWriter::Signal signal;
  uint32_t value;
};
std::array<Sample, 6> Samples() {
  return {{{VcdWriter::PORT0, fwcore_GetPortByte(0)},
           {VcdWriter::PORT1, fwcore_GetPortByte(1)},
           {VcdWriter::PORT2, fwcore_GetPortByte(2)},
           {VcdWriter::PWM0, fwcore_GetPwmValue(0)},
           {VcdWriter::PWM1, fwcore_GetPwmValue(1)},
           {VcdWriter::ADC0, static_cast<uint32_t>(fwcore_GetADCValue(0)) & 0x3FF}}};
}

}  // namespace

// Whether a sampled value differs from the dump's: one that changed without a callback.
bool ScenarioRun::Unsampled() const {
  if (!vcd_.IsOpen()) return false;
  for (const Sample &s : Samples())
    if (s.value != vcd_.Value(s.signal)) return true;
  return false;
}

void ScenarioRun::SampleSignals() {
  if (!vcd_.IsOpen()) return;
  const int64_t t = DumpTime();
  for (const Sample &s : Samples()) vcd_.Change(s.signal, s.value, t);
}

// ---------------------------------------------------------------- event log

void ScenarioRun::NoteLogFile() { log_.Note(panel_->History()); }

void ScenarioRun::MarkLog() {
  if (panel_) panel_->History().Flush();
  log_.Mark(panel_ ? &panel_->History() : nullptr);
}

void ScenarioRun::ForEachLogLine(const Since &since,
                                 const std::function<bool(const LogLine &)> &take) const {
  if (panel_) panel_->History().Flush();
  log_.ForEachLine(since, take);
}

void ScenarioRun::PlaceLog(int line) { log_.Place(line, panel_ ? &panel_->History() : nullptr); }

}  // namespace vovsim
