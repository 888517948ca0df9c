// PanelSession.cpp - a device driven step by step: the session's thread, the turn it
// shares with its caller, and the virtual run between the steps.
#include "PanelSession.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <ctime>

#include "DeviceFace.h"
#include "PanelLayout.h"
#include "Values.h"
#include "fwcore.h"

namespace session {
namespace {

// The library runs one device: a second session waits for the first to close.
std::atomic<bool> LibraryTaken{false};

// The reader quotes a step by its line: the step's text stands at `line` of a scenario
// with nothing but `steps:` before it, so that its messages name the caller's line.
std::string StepScenarioText(const std::string &text, int line) {
  constexpr int MOST_BLANK_LINES = 100000;
  const int at = std::clamp(line, 2, MOST_BLANK_LINES);
  std::string scenario(static_cast<size_t>(at - 2), '\n');
  scenario += "steps:\n- ";
  for (const char c : text) {
    scenario += c;
    if (c == '\n') scenario += "  ";
  }
  scenario += '\n';
  return scenario;
}

}  // namespace

std::unique_ptr<PanelSession> PanelSession::Open(const std::string &header,
                                                 const std::string &config, std::string *error) {
  if (LibraryTaken.exchange(true)) {
    *error = "another device is open in this process: the firmware library runs one at a time";
    return nullptr;
  }
  std::unique_ptr<PanelSession> s(new PanelSession());
  s->configPath_ = config;
  s->worker_ = std::thread([p = s.get(), header] { p->Work(header); });
  std::unique_lock<std::mutex> lock(s->m_);
  s->cv_.wait(lock, [&s] { return !s->workerTurn_; });
  if (s->panel_ == nullptr) {
    *error = s->openError_;
    lock.unlock();
    s.reset();
  }
  return s;
}

PanelSession::~PanelSession() {
  {
    std::lock_guard<std::mutex> lock(m_);
    closing_ = true;
    workerTurn_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  LibraryTaken.store(false);
}

bool PanelSession::Step(const std::string &text, const std::string &file, int line,
                        std::string *message, bool *readable) {
  std::lock_guard<std::mutex> caller(callers_);
  auto sc = std::make_unique<vovsim::Scenario>();
  std::string error;
  *readable = vovsim::ReadScenario(file, StepScenarioText(text, line), sc.get(), &error);
  if (*readable && sc->steps.size() != 1) {
    *readable = false;
    error = file + ":" + std::to_string(line) + ": give one step, like `press: Heater`";
  }
  if (!*readable) {
    *message = error;
    return false;
  }
  std::unique_lock<std::mutex> lock(m_);
  sc_ = std::move(sc);
  failed_ = false;
  message_.clear();
  workerTurn_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return !workerTurn_; });
  *message = message_;
  return !failed_;
}

// ---------------------------------------------------------------- the session's thread

void PanelSession::Work(const std::string &header) {
  std::string error;
  if (!Prepare(header, &error)) {
    panel_.reset();
    openError_ = error;
  } else if (Park()) {
    Loop();
  }
  // As when the window closes: a running firmware stopped and its EEPROM saved.
  panel_.reset();
  if (libraryOpen_) {
    fwcore_Close();
    fwcore_UseVirtualClock(0, 0);
  }
  std::lock_guard<std::mutex> lock(m_);
  workerTurn_ = false;
  cv_.notify_all();
}

// As the runner prepares a scenario's run: the header's settings stored as the panel's
// own, the library's clock at the pickers' date and time.
bool PanelSession::Prepare(const std::string &header, std::string *error) {
  vovsim::Scenario sc;
  if (!vovsim::ReadScenario("header", header + "\nsteps: []\n", &sc, error)) return false;
  const vovsim::Header &h = sc.header;
  vovsim::UseTimeZone(h);
  if (!place_.Create(h, "fwpanel", error)) return false;
  if (configPath_.empty()) configPath_ = place_.ConfigPath();
  if (fwcore_Open(configPath_.c_str()) != 1) {
    *error = "the firmware library could not be opened on " + configPath_;
    return false;
  }
  libraryOpen_ = true;
  if (!vovsim::StoreHeaderSettings(h, configPath_, error)) return false;
  const LocalDateTime start = vovsim::HeaderStart(h);
  host_.StartLibraryClock(
      vovsim::LocalSeconds(start.year, start.month, start.day, start.hour, start.minute, 0));
  panel_ = std::make_unique<CBFSimDlg>(w_, configPath_, place_.LogDir());
  host_.Attach(panel_.get());
  panel_->OnInitDialog();
  fwcore_SetupIoPortNotify(&PortCallback, reinterpret_cast<intptr_t>(this));
  vovsim::SetPickers(h, start, w_);
  for (int i = 0; i < vhost::LAMP_COUNT; ++i) lamps_[i] = Track(i);
  log_.Mark(nullptr);
  return true;
}

bool PanelSession::Park() {
  std::unique_lock<std::mutex> lock(m_);
  workerTurn_ = false;
  cv_.notify_all();
  cv_.wait(lock, [this] { return workerTurn_; });
  if (closing_) return false;
  engine_ = std::make_unique<vovsim::StepEngine>(*sc_, nullptr, [this](int line) {
    log_.Mark(&panel_->History());
    markLine_ = line;
  });
  return true;
}

// The runner's loop: while the device is on the firmware runs inside a virtual run and
// the steps advance after the timers; while it is off the clock moves from one timer
// expiry or step deadline to the next. The power command is made between runs.
void PanelSession::Loop() {
  while (!closing_) {
    if (panel_->Running()) {
      if (!pendingPower_) {
        leaveRun_ = false;
        yield_ = false;
        if (!host_.Run(*this)) {
          Fail("the firmware library refused to run in virtual time");
          if (!Park()) break;
          continue;
        }
        if (!pendingPower_ && !closing_) {
          Fail("the firmware stopped without being asked to");
          if (!Park()) break;
        }
      }
      if (pendingPower_) {
        pendingPower_ = false;
        leaveRun_ = false;
        PowerCommand();
        engine_->CompleteStep(Now());
      }
      continue;
    }
    yield_ = false;
    Advance();
    if (closing_ || panel_->Running()) continue;
    int64_t next = std::min(w_.NextTimerDue(), engine_->Wake(*this));
    if (next <= Now()) next = Now() + 1;
    host_.AdvanceTo(next);
    LookAtLamps();
  }
}

// Runs the step as far as the virtual time allows; at its end the turn goes to the
// caller, and the next step begins in the same millisecond.
void PanelSession::Advance() {
  for (;;) {
    engine_->Advance(*this, [this] { return leaveRun_ || yield_; });
    if (!engine_->Done()) return;
    if (!Park()) {
      closing_ = true;
      leaveRun_ = true;
      return;
    }
  }
}

void PanelSession::PowerCommand() {
  if (panel_->Running()) beeps_.TicksStopped();
  panel_->OnCommand(IDOK);
  if (panel_->Running()) log_.Note(panel_->History());
}

void PanelSession::LookAtLamps() {
  for (vovsim::LampTrack &t : lamps_) Look(t);
}

bool PanelSession::BeforeTimers(int64_t) { return leaveRun_; }

bool PanelSession::AfterTimers(int64_t) {
  LookAtLamps();
  Advance();
  return leaveRun_;
}

int64_t PanelSession::NextWake(int64_t now) const {
  if (!engine_->Started() || engine_->Current() == nullptr) return now + 1;
  return std::max(engine_->WakeRunning(*this), now + 1);
}

// The firmware starts before anything else happens.
void PanelSession::PowerOn(int) {
  PowerCommand();
  yield_ = true;
}

void PanelSession::PowerOffBetweenRuns() {
  pendingPower_ = true;
  leaveRun_ = true;
}

void PanelSession::Fail(const std::string &what) {
  if (failed_) return;
  failed_ = true;
  engine_->Fail(what, vovsim::WhenAndClock(Now()), Now());
  message_ = engine_->Result().message;
}

void PanelSession::ForEachLogLine(const vovsim::Since &since,
                                  const std::function<bool(const vovsim::LogLine &)> &take) const {
  log_.ForEachLine(since, take);
}

void PanelSession::PlaceLog(int line) {
  log_.Note(panel_->History());
  log_.Place(line, &panel_->History());
}

void PanelSession::PortCallback(intptr_t ctx, int port, int value, int mask) {
  auto *self = reinterpret_cast<PanelSession *>(ctx);
  if (port == 2 && (value & mask & face::SELECT_ANY) != 0) self->beeps_.Tick();
  if (port == 0 && (mask & vovsim::BEEPER_PIN) != 0)
    self->beeps_.Pin(self->Now(), (value & vovsim::BEEPER_PIN) != 0);
  CBFSimDlg::OnIoPort(reinterpret_cast<intptr_t>(self->panel_.get()), port, value, mask);
}

// ---------------------------------------------------------------- what the caller sees

// As the runner's lamp steps judge: on and off hold for the whole window without a
// change, blinking is two changes or more within it.
LampWord PanelSession::Lamp(int lamp) const {
  const vovsim::LampPhases ph = Phases(lamps_[lamp], Now() - vovsim::LAMP_WINDOW_MS);
  if (ph.changes >= 2) return LampWord::Blinking;
  if (ph.changes == 1) return LampWord::Changing;
  return w_.LampLit(lamp) ? LampWord::Lit : LampWord::Dark;
}

bool PanelSession::Setting(const std::string &name, int *value) {
  if (name == "water" || name == "air")
    *value = w_.GetTrackbarPos(name == "water" ? IDC_AQUA_TEMP : IDC_AIR_TEMP);
  else if (name == "sensor1")
    *value = panel_->Sensor1() != 0 ? 1 : 0;
  else if (name == "sensor2")
    *value = panel_->Sensor2() != 0 ? 1 : 0;
  else if (name == "autotemp")
    *value = panel_->AutoTemp() != 0 ? 1 : 0;
  else if (name == "speed")
    *value = panel_->TimeScale();
  else
    return false;
  return true;
}

std::vector<LogRecord> PanelSession::Log() const {
  std::vector<LogRecord> records;
  for (const std::string &file : log_.Files()) {
    ::ForEachLogLine(file, 0, [&records](const vovsim::LogLine &l) {
      LogRecord r;
      r.line = l;
      LocalDateTime t{};
      if (ReadLogStamp(l.date, l.time, t)) {
        const int fields[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        std::copy(std::begin(fields), std::end(fields), r.when);
      }
      records.push_back(std::move(r));
      return true;
    });
  }
  return records;
}

}  // namespace session
