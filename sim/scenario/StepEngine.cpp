// StepEngine.cpp - a scenario's steps in order, on any host.
#include "StepEngine.h"

#include <sys/stat.h>

#include <algorithm>
#include <type_traits>
#include <variant>

#include "Values.h"
#include "fwcore.h"

namespace vovsim {

StepEngine::StepEngine(const Scenario &scenario, RunListener *listener,
                       std::function<void(int line)> markLog)
    : sc_(scenario), listener_(listener), markLog_(std::move(markLog)) {
  for (const Step &s : sc_.steps) {
    const Since *since = SinceOf(s.action);
    if (since != nullptr && since->kind == Since::Line &&
        std::find(placed_.begin(), placed_.end(), since->line) == placed_.end())
      placed_.push_back(since->line);
  }
  placedTimes_.assign(placed_.size(), -1);
}

const Step *StepEngine::Current() const {
  return pc_ < sc_.steps.size() ? &sc_.steps[pc_] : nullptr;
}

std::string StepEngine::Where() const {
  const Step *s = Current();
  return s != nullptr ? sc_.file + ":" + std::to_string(s->line) : sc_.file;
}

void StepEngine::Advance(StepRun &run, const std::function<bool()> &hold) {
  while (!done_ && !(hold && hold())) {
    if (pc_ >= sc_.steps.size()) {
      done_ = true;
      return;
    }
    const Step &s = sc_.steps[pc_];
    bool complete = false;
    if (!started_) {
      started_ = true;
      stepStart_ = run.Now();
      current_ = s.action;
      if (listener_ != nullptr) listener_->StepStarted(s, run.Now());
      // Of several steps on one line (a flow list) the first is the place.
      const auto placed = std::find(placed_.begin(), placed_.end(), s.line);
      if (placed != placed_.end() && placedTimes_[placed - placed_.begin()] < 0) {
        placedTimes_[placed - placed_.begin()] = stepStart_;
        run.PlaceLog(s.line);
      }
      complete = std::visit(
          [this, &s, &run](auto &a) {
            if constexpr (std::decay_t<decltype(a)>::MARKS_LOG) {
              markTime_ = stepStart_;
              if (markLog_) markLog_(s.line);
            }
            return a.Begin(run);
          },
          current_);
    } else {
      complete = std::visit([&run](auto &a) { return a.Poll(run); }, current_);
    }
    if (done_ || !complete) return;
    CompleteStep(run.Now());
  }
}

void StepEngine::CompleteStep(int64_t now) {
  if (listener_ != nullptr) listener_->StepEnded(sc_.steps[pc_], now, true, "");
  ++pc_;
  started_ = false;
  ++result_.steps;
}

void StepEngine::Fail(const std::string &what, const std::string &whenAndClock, int64_t now) {
  if (done_) return;
  const Step *s = Current();
  result_.outcome = Outcome::Failed;
  result_.line = s != nullptr ? s->line : 0;
  result_.message =
      s != nullptr ? sc_.file + ":" + std::to_string(s->line) + ": " + s->source + "\n  " + what
                   : sc_.file + ": " + what;
  result_.message += whenAndClock;
  done_ = true;
  if (s != nullptr && listener_ != nullptr) listener_->StepEnded(*s, now, false, result_.message);
}

int64_t StepEngine::Wake(const StepRun &run) const {
  if (!started_) return run.Now() + 1;
  return std::visit([&run](const auto &a) { return a.Wake(run); }, current_);
}

int64_t StepEngine::WakeRunning(const StepRun &run) const {
  return std::visit(
      [&run](const auto &a) {
        if constexpr (requires { a.WakeRunning(run); })
          return a.WakeRunning(run);
        else
          return a.Wake(run);
      },
      current_);
}

namespace {

// The kinds of step that never read the event log.
template <typename T>
constexpr bool LEAVES_LOG_ALONE =
    std::is_same_v<T, PowerStep> || std::is_same_v<T, ResetStep> || std::is_same_v<T, PressStep> ||
    std::is_same_v<T, HoldStep> || std::is_same_v<T, SetStep> || std::is_same_v<T, ClockStep> ||
    std::is_same_v<T, SelectLogStep> || std::is_same_v<T, WaitStep> ||
    std::is_same_v<T, ExpectDisplayStep> || std::is_same_v<T, WaitDisplayStep> ||
    std::is_same_v<T, ExpectLampStep> || std::is_same_v<T, WaitLampStep> ||
    std::is_same_v<T, RampStep> || std::is_same_v<T, ExpectParamStep> ||
    std::is_same_v<T, ParamStep> || std::is_same_v<T, ExpectBeepStep> ||
    std::is_same_v<T, WaitBeepStep> || std::is_same_v<T, ExpectNoBeepStep> ||
    std::is_same_v<T, ScreenshotStep>;

}  // namespace

bool ReadsLog(const Scenario &scenario) {
  for (const Step &s : scenario.steps) {
    const bool leaves = std::visit(
        [](const auto &a) { return LEAVES_LOG_ALONE<std::decay_t<decltype(a)>>; }, s.action);
    if (!leaves) return true;
  }
  return false;
}

int64_t StepEngine::SinceTime(const Since &since) const {
  switch (since.kind) {
    case Since::Start: return 0;
    case Since::Now: return stepStart_;
    case Since::Line:
      for (size_t i = 0; i < placed_.size(); ++i)
        if (placed_[i] == since.line) return std::max<int64_t>(placedTimes_[i], 0);
      return 0;
    case Since::LastAction: break;
  }
  return markTime_;
}

void RunLog::Note(const CBFHistory &log) {
  if (!log.IsOpen()) return;
  const std::string name = log.FileName();
  if (files_.empty() || files_.back() != name) files_.push_back(name);
}

// The end of the log as its writer counts it, lines it still gathers included (a run
// writes its log in blocks); a file of an earlier power-on by its size.
RunLog::Spot RunLog::End(const CBFHistory *log) const {
  struct stat st {};
  if (log == nullptr || !log->IsOpen() || files_.empty()) return {files_.size(), 0};
  if (files_.back() == log->FileName()) return {files_.size() - 1, log->Length()};
  return {files_.size() - 1,
          ::stat(files_.back().c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0};
}

void RunLog::Mark(const CBFHistory *log) { mark_ = End(log); }

void RunLog::Place(int line, const CBFHistory *log) { places_.emplace_back(line, End(log)); }

void RunLog::ForEachLine(const Since &since,
                         const std::function<bool(const LogLine &)> &take) const {
  Spot from = mark_;
  if (since.kind == Since::Start) from = Spot{};
  if (since.kind == Since::Now) return;  // a look at the log's past only: nothing
  if (since.kind == Since::Line) {
    from = Spot{};
    for (const auto &p : places_)
      if (p.first == since.line) from = p.second;
  }
  for (size_t f = from.file; f < files_.size(); ++f)
    if (!ForEachLogLine(files_[f], f == from.file ? from.offset : 0, take)) return;
}

std::string WhenAndClock(int64_t now) {
  return "\n  at " + FormatDuration(now) + " of virtual time, device clock " +
         FormatLocal(fwcore_GetRtcTime());
}

}  // namespace vovsim
