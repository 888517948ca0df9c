// DayChart.cpp - the chart's change store (fixed rings, a day deep), the lamps' rows, the
// day phases and the timeline picture of a day.
#include "DayChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "LampPictures.h"
#include "LocalTime.h"
#include "PanelLayout.h"
#include "fwcore.h"

namespace chart {

// Each row is named as its event's log lines are.
const LampRow LAMPS[LAMP_COUNT] = {
    {LOG_EVENT_NAMES[LOG_LIGHT], LOG_LIGHT},   {LOG_EVENT_NAMES[LOG_USER], LOG_USER},
    {LOG_EVENT_NAMES[LOG_HEATER], LOG_HEATER}, {LOG_EVENT_NAMES[LOG_FAN], LOG_FAN},
    {LOG_EVENT_NAMES[LOG_FILTER], LOG_FILTER}, {LOG_EVENT_NAMES[LOG_AIR], LOG_AIR},
};

namespace {

// A value the log never offers (value 2 is 0 for every event but the EEPROM ones).
constexpr uint32_t NO_VALUE = 0xFFFFFFFFu;
// The phase start times are parameters 3..6: EEPROM bytes 6..13.
constexpr uint16_t PHASE_FIRST_BYTE = 6, PHASE_BYTES = 8;

// Capacities: a lamp makes at most two spans per BLINK_GAP_SECONDS, the other rows change
// far less often; when a ring is full its oldest change goes.
constexpr size_t VALUE_CAPACITY = 8192, LAMP_CAPACITY = 4096, MODE_CAPACITY = 2048;
constexpr size_t MARK_CAPACITY = 4096, PHASE_CAPACITY = 512;

template <typename T>
class Ring {
 public:
  explicit Ring(size_t capacity) : buf_(capacity) {}
  size_t Size() const { return size_; }
  T &operator[](size_t i) { return buf_[(head_ + i) % buf_.size()]; }
  const T &operator[](size_t i) const { return buf_[(head_ + i) % buf_.size()]; }
  T &Back() { return (*this)[size_ - 1]; }
  void PopFront() {
    head_ = (head_ + 1) % buf_.size();
    --size_;
  }
  void PopBack() { --size_; }
  void Push(const T &v) {
    if (size_ == buf_.size()) PopFront();
    (*this)[size_++] = v;
  }
  void Clear() { head_ = size_ = 0; }
  void CopyTo(std::vector<T> &out) const {
    out.clear();
    for (size_t i = 0; i < size_; ++i) out.push_back((*this)[i]);
  }

 private:
  std::vector<T> buf_;
  size_t head_ = 0, size_ = 0;
};

// A change of a state or value row: one entry per distinct value, same-second changes
// folded into one.
template <typename T, typename V>
void PushChange(Ring<T> &ring, int64_t t, V v, V T::*field) {
  if (ring.Size() > 0) {
    T &last = ring.Back();
    if (last.*field == v) return;
    if (last.t == t) {
      last.*field = v;
      if (ring.Size() > 1 && ring[ring.Size() - 2].*field == v) ring.PopBack();
      return;
    }
  }
  T entry{};
  entry.t = t;
  entry.*field = v;
  ring.Push(entry);
}

// A lamp's row as its track writes it.
class RingSpans final : public LampSpans {
 public:
  explicit RingSpans(Ring<State> &row) : row_(row) {}
  int64_t LastFrom() const override { return row_[row_.Size() - 1].t; }
  void Restate(LampState state) override { row_.Back().s = state; }
  void Add(int64_t t, LampState state) override {
    PushChange(row_, t, static_cast<uint8_t>(state), &State::s);
  }

 private:
  Ring<State> &row_;
};

// Drops what lies before `cutoff`, keeping the entry in force at it.
template <typename T>
void TrimHeld(Ring<T> &ring, int64_t cutoff) {
  while (ring.Size() >= 2 && ring[1].t <= cutoff) ring.PopFront();
}

int64_t LibraryClock() { return fwcore_GetRtcTime(); }

}  // namespace

size_t ChartData::LampChanges(int lamp) const {
  return lamp >= 0 && lamp < LAMP_COUNT ? lamps[lamp].size() : 0;
}

int PhaseAt(const uint16_t times[4], uint16_t hhmm) {
  if (hhmm < times[0] || hhmm >= times[3]) return 0;
  if (hhmm < times[1]) return 1;
  if (hhmm < times[2]) return 2;
  return 3;
}

struct DayChart::Store {
  Ring<Value> water{VALUE_CAPACITY}, air{VALUE_CAPACITY}, moon{VALUE_CAPACITY};
  Ring<State> lamps[LAMP_COUNT] = {Ring<State>(LAMP_CAPACITY), Ring<State>(LAMP_CAPACITY),
                                   Ring<State>(LAMP_CAPACITY), Ring<State>(LAMP_CAPACITY),
                                   Ring<State>(LAMP_CAPACITY), Ring<State>(LAMP_CAPACITY)};
  Ring<State> mode{MODE_CAPACITY};
  Ring<Mark> marks{MARK_CAPACITY};
  Ring<PhaseTimes> phases{PHASE_CAPACITY};
  LampTrack lamp[LAMP_COUNT] = {LampTrack(BLINK_GAP_SECONDS), LampTrack(BLINK_GAP_SECONDS),
                                LampTrack(BLINK_GAP_SECONDS), LampTrack(BLINK_GAP_SECONDS),
                                LampTrack(BLINK_GAP_SECONDS), LampTrack(BLINK_GAP_SECONDS)};
  bool any = false;
  bool onlyPower = true;  // nothing but power lines so far
  int64_t first = 0, latest = 0;
  // The values now, to start afresh with after the clock went back.
  int32_t curWater = -1, curAir = -1, curMoon = -1;
  int curMode = -1;
  uint16_t codes[2] = {0, 0};
  PhaseTimes curPhase{};

  void LampChange(int i, int64_t t, bool lit);
  void LampPower(int i, int64_t t);
  void Phase(int64_t t, uint16_t address, uint8_t byte);
  void Trim(int64_t cutoff);
  void Restart(int64_t t);
};

// A lamp's row starts dark at its first event; its track turns toggles into spans.
void DayChart::Store::LampChange(int i, int64_t t, bool lit) {
  Ring<State> &row = lamps[i];
  if (row.Size() == 0) PushChange(row, t, static_cast<uint8_t>(LAMP_DARK), &State::s);
  RingSpans spans(row);
  lamp[i].Set(t, lit, spans);
}

// Power on and off leave every lamp dark and end any blink.
void DayChart::Store::LampPower(int i, int64_t t) {
  RingSpans spans(lamps[i]);
  lamp[i].PowerChange(t, spans);
}

void DayChart::Store::Phase(int64_t t, uint16_t address, uint8_t byte) {
  const int n = address - PHASE_FIRST_BYTE;
  uint16_t &time = curPhase.times[n / 2];
  const uint16_t value = (n & 1) ? static_cast<uint16_t>((time & 0x00FF) | (byte << 8))
                                 : static_cast<uint16_t>((time & 0xFF00) | byte);
  const auto known = static_cast<uint8_t>(curPhase.known | (1u << n));
  if (value == time && known == curPhase.known) return;
  time = value;
  curPhase.known = known;
  curPhase.t = t;
  if (phases.Size() > 0 && phases.Back().t == t)
    phases.Back() = curPhase;
  else
    phases.Push(curPhase);
}

void DayChart::Store::Trim(int64_t cutoff) {
  TrimHeld(water, cutoff);
  TrimHeld(air, cutoff);
  TrimHeld(moon, cutoff);
  for (Ring<State> &row : lamps) TrimHeld(row, cutoff);
  TrimHeld(mode, cutoff);
  TrimHeld(phases, cutoff);
  while (marks.Size() > 0 && marks[0].t < cutoff) marks.PopFront();
}

// The clock went back: the rows start again at t with the values in force.
void DayChart::Store::Restart(int64_t t) {
  water.Clear();
  air.Clear();
  moon.Clear();
  mode.Clear();
  marks.Clear();
  phases.Clear();
  if (curWater >= 0) water.Push(Value{t, curWater});
  if (curAir >= 0) air.Push(Value{t, curAir});
  if (curMoon >= 0) moon.Push(Value{t, curMoon});
  if (curMode >= 0) mode.Push(State{t, static_cast<uint8_t>(curMode)});
  if (curPhase.known != 0) {
    curPhase.t = t;
    phases.Push(curPhase);
  }
  for (int i = 0; i < LAMP_COUNT; ++i) {
    const bool lit = lamp[i].Lit();
    lamps[i].Clear();
    lamp[i] = LampTrack(BLINK_GAP_SECONDS, lit);
    lamps[i].Push(State{t, static_cast<uint8_t>(lit ? LAMP_LIT : LAMP_DARK)});
  }
}

DayChart::DayChart(int64_t (*clock)())
    : clock_(clock != nullptr ? clock : &LibraryClock), store_(std::make_unique<Store>()) {
  for (std::atomic<uint32_t> &last : last_) last.store(NO_VALUE, std::memory_order_relaxed);
}

DayChart::~DayChart() = default;

int64_t DayChart::Now() const { return clock_(); }

void DayChart::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  store_ = std::make_unique<Store>();
  for (std::atomic<uint32_t> &last : last_) last.store(NO_VALUE, std::memory_order_relaxed);
}

void DayChart::OnLogEvent(int event, uint16_t value1, uint16_t value2) {
  if (event < 0 || event >= LOG_EVENT_COUNT) return;
  switch (event) {
    case LOG_SENSOR1:
    case LOG_SENSOR2: return;
    case LOG_EERD:
    case LOG_EEWR:
      if (value1 < PHASE_FIRST_BYTE || value1 >= PHASE_FIRST_BYTE + PHASE_BYTES) return;
      break;
    default: break;
  }
  // Repeats of the same values, the firmware's usual offer, cost one atomic read.
  const uint32_t values = (static_cast<uint32_t>(value1) << 16) | value2;
  if (event != LOG_ON && event != LOG_OFF && last_[event].load(std::memory_order_relaxed) == values)
    return;
  offers_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> guard(lock_);
  if (event == LOG_ON) {
    for (std::atomic<uint32_t> &last : last_) last.store(NO_VALUE, std::memory_order_relaxed);
  } else {
    last_[event].store(values, std::memory_order_relaxed);
  }
  // The clock is read under the lock, so that events of both threads arrive in order.
  AddLocked(clock_(), event, value1, value2);
}

void DayChart::Add(int64_t t, int event, uint16_t value1, uint16_t value2) {
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(t, event, value1, value2);
}

void DayChart::AddLocked(int64_t t, int event, uint16_t value1, uint16_t value2) {
  Store &s = *store_;
  // The power lines do not carry the run's clock: "LogON" is written before the clock is
  // set from the pickers, "LogOFF" after the library's reset put the clock's speed back to
  // 1, which moves it back by all the time gained. They belong after what came before.
  if ((event == LOG_ON || event == LOG_OFF) && s.any) t = std::max(t, s.latest);
  if (s.any && t < s.latest) {
    s.Restart(t);
    s.first = t;
    // Only a power-on line before it: the clock was set at power-on, nothing is lost.
    if (!s.onlyPower) ++restarts_;
  }
  if (!s.any) s.first = t;
  s.any = true;
  s.onlyPower = s.onlyPower && (event == LOG_ON || event == LOG_OFF);
  s.latest = t;
  switch (event) {
    case LOG_ON:
    case LOG_OFF:
      for (int i = 0; i < LAMP_COUNT; ++i) s.LampPower(i, t);
      s.curMode = event == LOG_ON ? MODE_STARTUP : MODE_OFF;
      PushChange(s.mode, t, static_cast<uint8_t>(s.curMode), &State::s);
      break;
    case LOG_LIGHT:
    case LOG_USER:
    case LOG_HEATER:
    case LOG_FAN:
    case LOG_FILTER:
    case LOG_AIR:
      for (int i = 0; i < LAMP_COUNT; ++i)
        if (LAMPS[i].event == event) s.LampChange(i, t, value1 != 0);
      break;
    case LOG_AQUA_T:
      s.curWater = value1;
      PushChange(s.water, t, static_cast<int32_t>(value1), &Value::v);
      break;
    case LOG_AIR_T:
      s.curAir = value1;
      PushChange(s.air, t, static_cast<int32_t>(value1), &Value::v);
      break;
    case LOG_MOON:
      s.curMoon = value1;
      PushChange(s.moon, t, static_cast<int32_t>(value1), &Value::v);
      break;
    case LOG_STATE:
      if (value1 <= MODE_PAUSE) {
        s.curMode = value1;
        PushChange(s.mode, t, static_cast<uint8_t>(value1), &State::s);
      }
      break;
    case LOG_ALARM:
    case LOG_SERVICE: {
      const int type = event == LOG_ALARM ? MARK_ALARM : MARK_SERVICE;
      if (s.codes[type] == value1) break;
      s.codes[type] = value1;
      s.marks.Push(Mark{t, static_cast<uint8_t>(type), value1});
      break;
    }
    case LOG_EERD:
    case LOG_EEWR:
      if (value1 >= PHASE_FIRST_BYTE && value1 < PHASE_FIRST_BYTE + PHASE_BYTES)
        s.Phase(t, value1, static_cast<uint8_t>(value2));
      break;
    default: break;
  }
  s.Trim(t - DAY_SECONDS);
}

void DayChart::CopyTo(ChartData &out, int64_t now) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Store &s = *store_;
  out.any = s.any;
  out.now = std::max(now, s.latest);
  out.first = std::max(s.first, out.now - DAY_SECONDS);
  s.water.CopyTo(out.water);
  s.air.CopyTo(out.air);
  s.moon.CopyTo(out.moon);
  s.mode.CopyTo(out.mode);
  s.marks.CopyTo(out.marks);
  s.phases.CopyTo(out.phases);
  for (int i = 0; i < LAMP_COUNT; ++i) {
    s.lamps[i].CopyTo(out.lamps[i]);
    // A blink that has not toggled for a while has ended at its last toggle.
    LampSpan end{};
    if (!out.lamps[i].empty() && s.lamp[i].QuietSpan(out.now, out.lamps[i].back().t, end))
      out.lamps[i].push_back(State{end.from, end.state});
  }
}

// ---------------------------------------------------------------- the picture

namespace {

constexpr uint32_t WATER_COLOUR = 0x1C60DF, AIR_COLOUR = 0x2E9A3A;
constexpr uint32_t MOON_COLOUR = 0x6A3FC0;

struct Named {
  const char *label;
  uint32_t colour;
};
constexpr Named PHASES[4] = {
    {"night", 0x9AA8D8}, {"morning", 0xF6C97A}, {"day", 0xFFF3A0}, {"evening", 0xF0A080}};
constexpr Named MODES[5] = {{"startup", 0xD8D8D8},
                            {"auto", 0xB8E0B0},
                            {"stop", 0xF0A0A0},
                            {"pause", 0xF8E08A},
                            {"off", 0x9A9A9A}};

timeline::Series SeriesOf(const std::vector<Value> &values, const char *name, uint32_t colour,
                          double scale, int64_t now) {
  timeline::Series s;
  s.name = name;
  s.colour = colour;
  s.end = now * 1000;
  for (const Value &v : values) s.points.push_back({v.t * 1000, v.v * scale});
  return s;
}

std::tm LocalOf(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
  return tm;
}

uint16_t HhMmOf(int64_t seconds) {
  const std::tm tm = LocalOf(seconds);
  return static_cast<uint16_t>((tm.tm_hour << 8) | tm.tm_min);
}

// Phase spans within [a, b) for one set of phase times: the phase can change only at local
// midnight and at the four start times.
void PhaseSpans(const uint16_t times[4], int64_t a, int64_t b, std::vector<timeline::Span> &out) {
  std::vector<int64_t> at{a};
  std::tm day = LocalOf(a);
  for (int d = 0; d < 400; ++d) {
    LocalDateTime midnight{day.tm_year + 1900, day.tm_mon + 1, day.tm_mday + d, 0, 0, 0};
    const int64_t base = SecondsOfLocal(midnight);
    if (base < 0 || base >= b) break;
    if (base > a) at.push_back(base);
    for (int k = 0; k < 4; ++k) {
      LocalDateTime start = midnight;
      start.hour = times[k] >> 8;
      start.minute = times[k] & 0xFF;
      const int64_t t = SecondsOfLocal(start);
      if (t > a && t < b) at.push_back(t);
    }
  }
  std::sort(at.begin(), at.end());
  int current = -1;
  for (int64_t t : at) {
    const int phase = PhaseAt(times, HhMmOf(t));
    if (phase == current) continue;
    if (!out.empty() && out.back().to > t * 1000) out.back().to = t * 1000;
    timeline::Span span;
    span.from = t * 1000;
    span.to = b * 1000;
    span.kind = timeline::SpanKind::Text;
    span.label = PHASES[phase].label;
    span.colour = PHASES[phase].colour;
    out.push_back(std::move(span));
    current = phase;
  }
}

std::string CodeText(const char *what, uint16_t code) {
  char text[48];
  if (code == 0)
    std::snprintf(text, sizeof text, "%s cleared", what);
  else
    std::snprintf(text, sizeof text, "%s 0x%04X", what, code);
  return text;
}

}  // namespace

void BuildTimeline(const ChartData &data, int64_t from, int64_t to, timeline::Document &doc) {
  using timeline::Span;
  using timeline::SpanKind;
  doc = timeline::Document{};
  doc.from = from * 1000;
  doc.to = std::max(to, from + 1) * 1000;
  doc.axis = timeline::TimeAxis::Clock;

  // Temperatures: the range of the values shown, at least 2 degrees.
  double lo = 1e9, hi = -1e9;
  for (const std::vector<Value> *values : {&data.water, &data.air})
    for (size_t i = 0; i < values->size(); ++i) {
      const Value &v = (*values)[i];
      const bool inForce = i + 1 < values->size() ? (*values)[i + 1].t > from : true;
      if (v.t > to || !inForce) continue;
      lo = std::min(lo, v.v / 10.0);
      hi = std::max(hi, v.v / 10.0);
    }
  timeline::Row &temps = doc.AddTemperatureChart(lo, hi);
  temps.series.push_back(SeriesOf(data.water, "water", WATER_COLOUR, 0.1, data.now));
  temps.series.push_back(SeriesOf(data.air, "air", AIR_COLOUR, 0.1, data.now));

  const uint32_t lampColour = LampColour(PIC_YELLOW);
  for (int i = 0; i < LAMP_COUNT; ++i) {
    timeline::Row &row = doc.AddSpanRow(LAMPS[i].name, lampColour);
    const std::vector<State> &states = data.lamps[i];
    for (size_t k = 0; k < states.size(); ++k) {
      Span span;
      span.from = states[k].t * 1000;
      span.to = (k + 1 < states.size() ? states[k + 1].t : data.now) * 1000;
      span.kind = states[k].s == LAMP_LIT          ? SpanKind::Lit
                  : states[k].s == LAMP_BLINK_LIT  ? SpanKind::BlinkLit
                  : states[k].s == LAMP_BLINK_DARK ? SpanKind::BlinkDark
                                                   : SpanKind::Dark;
      if (span.kind != SpanKind::Dark) row.spans.push_back(std::move(span));
    }
  }

  timeline::Row &phaseRow = doc.AddSpanRow("Day phase", 0);
  for (size_t k = 0; k < data.phases.size(); ++k) {
    const PhaseTimes &p = data.phases[k];
    if (p.known != 0xFF) continue;
    const int64_t a = std::max(p.t, from);
    const int64_t b = std::min(k + 1 < data.phases.size() ? data.phases[k + 1].t : data.now, to);
    if (b > a) PhaseSpans(p.times, a, b, phaseRow.spans);
  }

  timeline::Row &modeRow = doc.AddSpanRow("Mode", 0);
  for (size_t k = 0; k < data.mode.size(); ++k) {
    Span span;
    span.from = data.mode[k].t * 1000;
    span.to = (k + 1 < data.mode.size() ? data.mode[k + 1].t : data.now) * 1000;
    span.kind = SpanKind::Text;
    const Named &m = MODES[std::min<int>(data.mode[k].s, MODE_OFF)];
    span.label = m.label;
    span.colour = m.colour;
    modeRow.spans.push_back(std::move(span));
  }

  // The main light is a switched channel with no level of its own (the second PWM output
  // is not driven): its row is the Light lamp. The moon light's level is its PWM duty.
  timeline::Row &levels = doc.AddChart("Moon light", "%", 0, 100, 80);
  levels.series.push_back(SeriesOf(data.moon, "moon", MOON_COLOUR, 100.0 / 1020.0, data.now));

  timeline::Row &alarms = doc.AddMarkerRow("Alarms");
  timeline::Row &service = doc.AddMarkerRow("Service");
  for (const Mark &m : data.marks) {
    timeline::Marker mark;
    mark.t = m.t * 1000;
    const bool alarm = m.type == MARK_ALARM;
    mark.kind = m.code == 0 ? timeline::MarkKind::Cleared
                : alarm     ? timeline::MarkKind::Alarm
                            : timeline::MarkKind::Service;
    mark.title = CodeText(alarm ? "Alarm" : "Service", m.code) + " at " +
                 timeline::TimeText(doc, mark.t, true);
    (alarm ? alarms : service).marks.push_back(std::move(mark));
  }

  doc.title = "Day chart " + timeline::TimeText(doc, doc.from, true) + " - " +
              timeline::TimeText(doc, doc.to, true);
}

}  // namespace chart
