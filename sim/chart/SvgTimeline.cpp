// SvgTimeline.cpp - the timeline's layout (axes, rows and everything in them, placed), its
// texts and the SVG writer.
#include "SvgTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "TextEscape.h"

namespace timeline {

namespace {

constexpr double LABEL_COLUMN = 118, RIGHT_MARGIN = 14;
constexpr double CLIP_MARGIN = 5;  // how far past the plot's edges a mark may reach
constexpr double TITLE_Y = 18, SUBTITLE_Y = 33, AXIS_Y = 50, ROWS_TOP = 56, ROW_GAP = 4;
constexpr double SPAN_HEIGHT = 16, MARKER_HEIGHT = 20, CHART_HEIGHT = 120;
// A chart's name and legend sit above its highest value.
constexpr double CHART_HEADER = 20, CHART_BOTTOM = 5;
constexpr double MIN_TICK_SPACING = 70, MIN_VALUE_SPACING = 22;
constexpr int64_t SECOND = 1000, MINUTE = 60 * SECOND, HOUR = 60 * MINUTE;
constexpr int64_t DAY = 24 * HOUR;

constexpr int64_t STEPS[] = {SECOND,  2 * SECOND, 5 * SECOND, 10 * SECOND, 15 * SECOND, 30 * SECOND,
                             MINUTE,  2 * MINUTE, 5 * MINUTE, 10 * MINUTE, 15 * MINUTE, 30 * MINUTE,
                             HOUR,    2 * HOUR,   3 * HOUR,   6 * HOUR,    12 * HOUR,   DAY,
                             2 * DAY, 7 * DAY,    14 * DAY,   28 * DAY,    91 * DAY,    364 * DAY};

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::tm LocalOf(int64_t ms) {
  const time_t t = static_cast<time_t>(FloorDiv(ms, SECOND));
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
  return tm;
}

// Offset of local time from UTC at ms, in ms.
int64_t LocalOffset(int64_t ms) { return static_cast<int64_t>(LocalOf(ms).tm_gmtoff) * SECOND; }

// The smallest step that leaves at least kMinTickSpacing pixels between ticks.
int64_t StepFor(double msPerPixel) {
  for (int64_t step : STEPS)
    if (static_cast<double>(step) / msPerPixel >= MIN_TICK_SPACING) return step;
  return STEPS[std::size(STEPS) - 1];
}

std::string ClockLabel(int64_t ms, int64_t step) {
  const std::tm tm = LocalOf(ms);
  char text[32];
  if (step >= DAY || (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0))
    std::snprintf(text, sizeof text, "%02d.%02d.", tm.tm_mday, tm.tm_mon + 1);
  else if (step < MINUTE)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return text;
}

// "2013-02-25 12:00:10", local time.
std::string DateTimeText(int64_t ms) {
  const std::tm tm = LocalOf(ms);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string ElapsedLabel(int64_t ms, bool seconds) {
  const int64_t s = FloorDiv(ms, SECOND);
  const int64_t days = FloorDiv(s, 86400), rest = s - days * 86400;
  char text[48];
  const int h = static_cast<int>(rest / 3600), m = static_cast<int>(rest / 60 % 60);
  const int sec = static_cast<int>(rest % 60);
  if (days != 0 && seconds)
    std::snprintf(text, sizeof text, "%lldd %d:%02d:%02d", static_cast<long long>(days), h, m, sec);
  else if (days != 0)
    std::snprintf(text, sizeof text, "%lldd %d:%02d", static_cast<long long>(days), h, m);
  else if (seconds)
    std::snprintf(text, sizeof text, "%d:%02d:%02d", h, m, sec);
  else
    std::snprintf(text, sizeof text, "%d:%02d", h, m);
  return text;
}

// Ticks at local multiples of step (aligned to local midnight for steps up to a day).
template <typename Emit>
void LocalTicks(int64_t from, int64_t to, int64_t step, Emit emit) {
  const int64_t offset = LocalOffset(from);
  int64_t t = FloorDiv(from + offset, step) * step - offset;
  if (t < from) t += step;
  for (int guard = 0; t <= to && guard < 1000; t += step, ++guard) emit(t);
}

// The text, shortened with an ellipsis at a character's boundary until it is at most
// `room` pixels wide.
std::string FittedText(const std::string &text, double room) {
  if (TextWidth(text) <= room) return text;
  std::string cut = text;
  while (!cut.empty() && TextWidth(cut + "\xE2\x80\xA6") > room) {
    cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
  }
  return cut.empty() ? "" : cut + "\xE2\x80\xA6";
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

std::string Colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

// A colour moved towards black by `f` (0..1): the frames of lit spans.
uint32_t Darker(uint32_t rgb, double f) {
  auto part = [&](int shift) {
    return static_cast<uint32_t>(static_cast<double>((rgb >> shift) & 0xFF) * (1 - f)) << shift;
  };
  return part(16) | part(8) | part(0);
}

double ClockRate(const Document &d) {
  double rate = 0;
  for (const ClockAnchor &a : d.clock) rate = std::max(rate, a.rate);
  return rate > 0 ? rate : 1;
}

}  // namespace

Row &Document::AddSpanRow(std::string name, uint32_t colour) {
  Row &row = rows.emplace_back();
  row.kind = RowKind::Spans;
  row.name = std::move(name);
  row.colour = colour;
  return row;
}

Row &Document::AddChart(std::string name, std::string unit, double min, double max, double height) {
  Row &row = rows.emplace_back();
  row.kind = RowKind::Chart;
  row.name = std::move(name);
  row.unit = std::move(unit);
  row.min = min;
  row.max = max > min ? max : min + 1;
  row.height = height;
  return row;
}

Row &Document::AddTemperatureChart(double lo, double hi) {
  if (lo > hi) lo = 20, hi = 30;
  lo = std::floor(lo - 0.5);
  hi = std::ceil(hi + 0.5);
  if (hi - lo < 2) hi = lo + 2;
  return AddChart("Temperature",
                  "\xC2\xB0"
                  "C",
                  lo, hi);
}

Row &Document::AddMarkerRow(std::string name) {
  Row &row = rows.emplace_back();
  row.kind = RowKind::Markers;
  row.name = std::move(name);
  return row;
}

double TimelineLayout::X(const Document &d, int64_t t) const {
  const double span = static_cast<double>(std::max<int64_t>(d.to - d.from, 1));
  return plotLeft + (plotRight - plotLeft) * static_cast<double>(t - d.from) / span;
}

double TimelineLayout::Y(const Document &d, size_t r, double v) const {
  const Row &row = d.rows[r];
  const RowBox &box = rows[r];
  const double f = (std::clamp(v, row.min, row.max) - row.min) / (row.max - row.min);
  return box.top + box.height - CHART_BOTTOM - f * (box.height - CHART_HEADER - CHART_BOTTOM);
}

double TextWidth(const std::string &text) { return static_cast<double>(text.size()) * 6.5; }

namespace {

// A span of a span row, cut to the picture; false where nothing of it shows.
bool LayOutSpan(const Document &d, const TimelineLayout &l, const Row &row, const RowBox &box,
                const std::map<std::pair<bool, uint32_t>, int> &stripes, size_t k, SpanBox &out) {
  const Span &s = row.spans[k];
  const int64_t a = std::max(s.from, d.from), b = std::min(s.to, d.to);
  if (b <= a || s.kind == SpanKind::Dark) return false;
  const double x0 = l.X(d, a), x1 = std::max(l.X(d, b), x0 + 0.5);
  out.span = k;
  out.box = Box{x0, box.top + 1, x1 - x0, box.height - 2};
  out.colour = s.colour ? s.colour : row.colour;
  if (s.kind == SpanKind::BlinkLit || s.kind == SpanKind::BlinkDark)
    out.stripes = stripes.at({s.kind == SpanKind::BlinkLit, out.colour});
  // A label is written only where it fits.
  if (s.kind == SpanKind::Text && !s.label.empty() && TextWidth(s.label) + 4 <= x1 - x0)
    out.label = Label{(x0 + x1) / 2, box.top + box.height - 4, s.label, Anchor::Middle};
  return true;
}

// The step line of a series: from the value in force at `from` (the last point at or
// before it) to the series' end.
void LayOutPath(const Document &d, const TimelineLayout &l, size_t r, const Series &s,
                Precision precision, SeriesLine &line) {
  size_t i = 0;
  while (i + 1 < s.points.size() && s.points[i + 1].t <= d.from) ++i;
  if (i >= s.points.size() || s.points[i].t > d.to) return;
  line.drawn = true;
  line.x = l.X(d, std::max(s.points[i].t, d.from));
  line.y = l.Y(d, r, s.points[i].value);
  if (precision == Precision::Exact) {
    for (++i; i < s.points.size() && s.points[i].t <= d.to; ++i) {
      line.steps.push_back({false, l.X(d, s.points[i].t)});
      line.steps.push_back({true, l.Y(d, r, s.points[i].value)});
    }
    line.steps.push_back({false, l.X(d, std::clamp(s.end, d.from, d.to))});
    return;
  }
  // Runs of points on one tenth of a pixel, as the SVG writes it, become one vertical.
  std::string runX = Number(line.x);
  double runMin = s.points[i].value, runMax = runMin, runLast = runMin;
  double drawn = runMin;  // the value the path stands at
  auto flush = [&] {
    if (runMin != runMax && (runMin != drawn || runMax != drawn)) {
      line.steps.push_back({true, l.Y(d, r, runMin)});
      line.steps.push_back({true, l.Y(d, r, runMax)});
      drawn = runMax;
    }
    if (runLast != drawn) line.steps.push_back({true, l.Y(d, r, runLast)});
    drawn = runLast;
  };
  for (++i; i < s.points.size() && s.points[i].t <= d.to; ++i) {
    const double x = l.X(d, s.points[i].t);
    const std::string text = Number(x);
    const double v = s.points[i].value;
    if (text != runX) {
      flush();
      line.steps.push_back({false, x});
      runX = text;
      runMin = runMax = v;
    } else {
      runMin = std::min(runMin, v);
      runMax = std::max(runMax, v);
    }
    runLast = v;
  }
  flush();
  line.steps.push_back({false, l.X(d, std::clamp(s.end, d.from, d.to))});
}

std::string ValueText(double v, const std::string &unit) {
  return Number(v) + (unit.empty() ? "" : unit == "%" ? "%" : " " + unit);
}

// Boxes over a series' line that tell its values: one per value that holds for a pixel or
// more, one per pixel or two for values closer together (their lowest and highest).
void LayOutHovers(const Document &d, const TimelineLayout &l, size_t r, const Series &s,
                  SeriesLine &line) {
  const std::string &unit = d.rows[r].unit;
  size_t i = 0;
  while (i + 1 < s.points.size() && s.points[i + 1].t <= d.from) ++i;
  for (; i < s.points.size() && s.points[i].t <= d.to;) {
    const int64_t from = std::max(s.points[i].t, d.from);
    double lo = s.points[i].value, hi = lo;
    size_t j = i + 1;
    int64_t to =
        j < s.points.size() ? std::min(s.points[j].t, d.to) : std::clamp(s.end, d.from, d.to);
    while (l.X(d, to) - l.X(d, from) < 2 && j < s.points.size() && s.points[j].t <= d.to) {
      lo = std::min(lo, s.points[j].value);
      hi = std::max(hi, s.points[j].value);
      ++j;
      to = j < s.points.size() ? std::min(s.points[j].t, d.to) : std::clamp(s.end, d.from, d.to);
    }
    const double x0 = l.X(d, from), x1 = std::max(l.X(d, to), x0 + 1);
    const double yTop = l.Y(d, r, hi) - 4, yBottom = l.Y(d, r, lo) + 4;
    const std::string when = TimeText(d, from, true) + " - " + TimeText(d, to, true);
    const std::string what = j == i + 1 ? ValueText(lo, unit)
                                        : std::to_string(j - i) + " values, " +
                                              ValueText(lo, unit) + " to " + ValueText(hi, unit);
    line.hovers.push_back(
        HoverBox{Box{x0, yTop, x1 - x0, yBottom - yTop}, s.name + ": " + what + ", " + when});
    i = j;
  }
}

// A chart row's value axis, its heading and legend, and its lines.
void LayOutChart(const Document &d, const TimelineLayout &l, size_t r, Precision precision,
                 RowBox &box) {
  const Row &row = d.rows[r];
  for (ValueTick &v : box.values) {
    v.label.x = l.plotLeft - 6;
    v.label.y = v.y + 4;
    v.label.anchor = Anchor::End;
    v.line = Line{l.plotLeft, v.y, l.plotRight, v.y};
  }
  double legendX = l.plotLeft + 6;
  const std::string heading = row.name + (row.unit.empty() ? "" : " (" + row.unit + ")");
  box.heading =
      Label{legendX, box.top + 13, heading, Anchor::Start, colours::TEXT, TextStyle::Bold};
  // The bold heading takes about 7 pixels a character, counted as if it had a unit.
  legendX += static_cast<double>(row.name.size() + row.unit.size() + 3) * 7 + 10;
  for (size_t k = 0; k < row.series.size(); ++k) {
    const Series &s = row.series[k];
    SeriesLine &line = box.lines.emplace_back();
    line.series = k;
    line.colour = s.colour;
    line.legend = Label{legendX, box.top + 13, s.name, Anchor::Start, s.colour};
    legendX += TextWidth(s.name) + 14;
    LayOutPath(d, l, r, s, precision, line);
    if (precision == Precision::Tenths && line.drawn) LayOutHovers(d, l, r, s, line);
  }
}

// A marker row's marks within the picture.
void LayOutMarks(const Document &d, const TimelineLayout &l, const Row &row, RowBox &box) {
  for (size_t k = 0; k < row.marks.size(); ++k) {
    const Marker &m = row.marks[k];
    if (m.t < d.from || m.t > d.to) continue;
    MarkBox &mb = box.marks.emplace_back();
    mb.mark = k;
    mb.colour = colours::OfMark(m.kind);
    mb.x = l.X(d, m.t);
    mb.top = box.top + 3;
    mb.bottom = box.top + box.height - 3;
    mb.left = mb.x - 4;
    mb.right = mb.x + 4;
    mb.rule = m.rule;
    if (m.rule) mb.ruleLine = Line{mb.x, l.rowsTop, mb.x, l.rowsBottom, mb.colour};
    if (m.label.empty()) continue;
    // A label that would run past the plot's right edge stands left of its mark, on the
    // side with more room; one that fits on neither side is shortened to fit.
    const double rightRoom = l.plotRight - (mb.x + 6), leftRoom = mb.x - 6 - l.plotLeft;
    const double width = TextWidth(m.label);
    const bool left = width > rightRoom && leftRoom > rightRoom && mb.x > l.plotLeft + 60;
    mb.label = Label{left ? mb.x - 6 : mb.x + 6, mb.bottom - 2,
                     FittedText(m.label, left ? leftRoom : rightRoom),
                     left ? Anchor::End : Anchor::Start, mb.colour};
  }
}

// Every blinking span's stripes, in one order, whether the span shows or not.
std::map<std::pair<bool, uint32_t>, int> LayOutStripes(const Document &d, TimelineLayout &l) {
  std::map<std::pair<bool, uint32_t>, int> index;
  for (const Row &row : d.rows)
    for (const Span &s : row.spans)
      if (s.kind == SpanKind::BlinkLit || s.kind == SpanKind::BlinkDark)
        index.emplace(
            std::make_pair(s.kind == SpanKind::BlinkLit, s.colour ? s.colour : row.colour), 0);
  for (auto &[key, i] : index) {
    const auto [lit, colour] = key;
    i = static_cast<int>(l.stripes.size());
    l.stripes.push_back(
        Stripes{lit, colour, lit ? colour : colours::DARK_LAMP, lit ? colours::DARK_LAMP : colour});
  }
  return index;
}

}  // namespace

TimelineLayout LayOut(const Document &d, double width, Precision precision) {
  TimelineLayout l;
  l.width = std::max(width, LABEL_COLUMN + RIGHT_MARGIN + 100);
  l.plotLeft = LABEL_COLUMN;
  l.plotRight = l.width - RIGHT_MARGIN;
  l.axisY = AXIS_Y;
  l.title = Label{8, TITLE_Y, d.title, Anchor::Start, colours::TEXT, TextStyle::Title};
  l.subtitle = Label{8, SUBTITLE_Y, d.subtitle};
  l.axisName =
      Label{l.plotLeft - 6, l.axisY, d.axis == TimeAxis::Clock ? "device clock" : "virtual time",
            Anchor::End, colours::AXIS_NAME};

  double y = ROWS_TOP;
  for (const Row &row : d.rows) {
    RowBox box;
    box.top = y;
    box.height = row.height > 0                 ? row.height
                 : row.kind == RowKind::Chart   ? CHART_HEIGHT
                 : row.kind == RowKind::Markers ? MARKER_HEIGHT
                                                : SPAN_HEIGHT;
    if (row.kind == RowKind::Chart) {
      const double range = row.max - row.min;
      const double plotH = box.height - CHART_HEADER - CHART_BOTTOM;
      const double most = std::max(1.0, std::floor(plotH / MIN_VALUE_SPACING));
      double step = std::pow(10.0, std::floor(std::log10(range / most)));
      for (double f : {1.0, 2.0, 5.0, 10.0})
        if (range / (step * f) <= most) {
          step *= f;
          break;
        }
      for (double v = std::ceil(row.min / step) * step; v <= row.max + step * 1e-6; v += step) {
        const double f = (v - row.min) / range;
        ValueTick &tick = box.values.emplace_back();
        tick.y = box.top + box.height - CHART_BOTTOM - f * plotH;
        tick.label.text = Number(v);
      }
    }
    y += box.height + ROW_GAP;
    l.rows.push_back(std::move(box));
  }
  l.rowsTop = ROWS_TOP;
  l.rowsBottom = y - ROW_GAP;

  const double msPerPixel =
      static_cast<double>(std::max<int64_t>(d.to - d.from, 1)) / (l.plotRight - l.plotLeft);
  const int64_t step = StepFor(msPerPixel);
  // Labels too close to the plot's edges would run into the axis name or off the picture.
  auto inPlot = [&](double x) { return x >= l.plotLeft + 20 && x <= l.plotRight - 16; };
  auto addTick = [&](int64_t t) {
    const double x = l.X(d, t);
    if (!inPlot(x)) return;
    const std::string label =
        d.axis == TimeAxis::Clock ? ClockLabel(t, step) : ElapsedLabel(t - d.from, step < MINUTE);
    l.ticks.push_back(
        Tick{x, Label{x, l.axisY, label, Anchor::Middle}, Line{x, l.rowsTop - 3, x, l.rowsBottom}});
  };
  if (d.axis == TimeAxis::Clock) {
    LocalTicks(d.from, d.to, step, addTick);
  } else {
    for (int64_t t = d.from; t <= d.to && l.ticks.size() < 1000; t += step) addTick(t);
  }

  l.height = l.rowsBottom + 8;
  if (!d.clock.empty()) {
    l.clockAxis = true;
    l.clockAxisY = l.rowsBottom + 15;
    l.height = l.clockAxisY + 8;
    l.clockAxisName =
        Label{l.plotLeft - 6, l.clockAxisY, "device clock", Anchor::End, colours::AXIS_NAME};
    const int64_t devStep = StepFor(msPerPixel * ClockRate(d));
    // Where the clock jumps or changes its rate, a mark; labels keep their distance from
    // the marks and from each other, and none repeats the one before it.
    for (size_t i = 1; i < d.clock.size(); ++i) {
      const ClockAnchor &a = d.clock[i], &before = d.clock[i - 1];
      if (a.t < d.from || a.t > d.to) continue;
      const auto expected =
          before.deviceMs + static_cast<int64_t>(static_cast<double>(a.t - before.t) * before.rate);
      const int64_t jump = a.deviceMs - expected;
      char rates[96];
      std::snprintf(rates, sizeof rates, "the device clock's rate changes from %.4g to %.4g",
                    before.rate, a.rate);
      const std::string title =
          // The clock is sampled once a virtual second: a jump shorter than two samples'
          // worth of the clock's rate cannot be told from a change of rate.
          static_cast<double>(std::llabs(jump)) > 2.0 * SECOND * (1 + std::max(before.rate, a.rate))
              ? "the device clock is set from " + DateTimeText(expected) + " to " +
                    DateTimeText(a.deviceMs) + " at " + TimeText(d, a.t, true)
              : std::string(rates) + " at " + TimeText(d, a.t, true) + " (" +
                    DateTimeText(a.deviceMs) + ")";
      l.clockMarks.push_back(ClockMark{l.X(d, a.t), l.rowsBottom, title});
    }
    auto nearMark = [&](double x) {
      for (const ClockMark &m : l.clockMarks)
        if (std::fabs(m.x - x) < MIN_TICK_SPACING / 2) return true;
      return false;
    };
    for (size_t i = 0; i < d.clock.size(); ++i) {
      const ClockAnchor &a = d.clock[i];
      const int64_t segFrom = std::max(a.t, d.from);
      const int64_t segTo = i + 1 < d.clock.size() ? std::min(d.clock[i + 1].t, d.to) : d.to;
      if (segTo < segFrom || a.rate <= 0) continue;
      const auto dev = [&](int64_t t) {
        return a.deviceMs + static_cast<int64_t>(static_cast<double>(t - a.t) * a.rate);
      };
      LocalTicks(dev(segFrom), dev(segTo), devStep, [&](int64_t devMs) {
        const int64_t t =
            a.t + static_cast<int64_t>(static_cast<double>(devMs - a.deviceMs) / a.rate);
        const double x = l.X(d, t);
        const std::string text = ClockLabel(devMs, devStep);
        const bool crowded =
            !l.clockTicks.empty() && (x - l.clockTicks.back().x < MIN_TICK_SPACING * 0.8 ||
                                      l.clockTicks.back().label.text == text);
        if (inPlot(x) && !crowded && !nearMark(x))
          l.clockTicks.push_back(Tick{x, Label{x, l.clockAxisY, text, Anchor::Middle},
                                      Line{x, l.rowsBottom, x, l.rowsBottom + 4, colours::FRAME}});
      });
    }
  }

  const std::map<std::pair<bool, uint32_t>, int> stripes = LayOutStripes(d, l);
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const Row &row = d.rows[r];
    RowBox &box = l.rows[r];
    box.frame = Box{l.plotLeft, box.top, l.plotRight - l.plotLeft, box.height};
    box.named = row.kind != RowKind::Chart;
    if (box.named)
      box.name = Label{l.plotLeft - 6, box.top + box.height - 4, row.name, Anchor::End};
    if (row.kind == RowKind::Spans) {
      for (size_t k = 0; k < row.spans.size(); ++k) {
        SpanBox span;
        if (LayOutSpan(d, l, row, box, stripes, k, span)) box.spans.push_back(std::move(span));
      }
    } else if (row.kind == RowKind::Chart) {
      LayOutChart(d, l, r, precision, box);
    } else {
      LayOutMarks(d, l, row, box);
    }
  }
  return l;
}

uint32_t colours::OfMark(MarkKind kind) {
  switch (kind) {
    case MarkKind::Passed: return 0x1E8C28;
    case MarkKind::Failed: return 0xD01010;
    case MarkKind::Alarm: return 0xE04000;
    case MarkKind::Service: return 0x1C00DF;
    case MarkKind::Cleared: return 0x808080;
    case MarkKind::Info: break;
  }
  return 0x505050;
}

std::string TimeText(const Document &d, int64_t t, bool seconds) {
  if (d.axis == TimeAxis::Elapsed) return ElapsedLabel(t - d.from, seconds);
  const std::tm tm = LocalOf(t);
  char text[40];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

const std::string &MarkTitle(const Marker &m) { return m.title.empty() ? m.label : m.title; }

std::string SpanTitle(const Document &d, const Row &row, const Span &span) {
  if (!span.title.empty()) return span.title;
  const char *what = span.kind == SpanKind::Lit         ? "lit"
                     : span.kind == SpanKind::BlinkLit  ? "blinking (lit)"
                     : span.kind == SpanKind::BlinkDark ? "blinking (dark)"
                     : span.kind == SpanKind::Dark      ? "dark"
                                                        : span.label.c_str();
  return row.name + ": " + what + ", " + TimeText(d, span.from, true) + " - " +
         TimeText(d, span.to, true);
}

std::string XmlEscape(std::string_view text) { return vovsim::XmlText(text, false, true); }

namespace {

const char *AnchorName(Anchor a) {
  return a == Anchor::Start ? "start" : a == Anchor::Middle ? "middle" : "end";
}

class SvgOut {
 public:
  std::string s;
  void Add(const std::string &text) { s += text; }
  void Text(const Label &t) {
    const std::string style =
        t.style == TextStyle::Title
            ? " font-size=\"" + std::to_string(TITLE_PX) + "\" font-weight=\"bold\""
        : t.style == TextStyle::Bold ? " font-weight=\"bold\""
                                     : "";
    s += "<text x=\"" + Number(t.x) + "\" y=\"" + Number(t.y) + "\" text-anchor=\"" +
         AnchorName(t.anchor) + "\" fill=\"" + Colour(t.colour) + "\"" + style + ">" +
         XmlEscape(t.text) + "</text>\n";
  }
  void Rect(const Box &b, const std::string &fill, const std::string &more) {
    s += "<rect x=\"" + Number(b.x) + "\" y=\"" + Number(b.y) + "\" width=\"" + Number(b.w) +
         "\" height=\"" + Number(b.h) + "\" fill=\"" + fill + "\"" + more;
  }
  void Line(const timeline::Line &ln, const std::string &more = "/>\n") {
    s += "<line x1=\"" + Number(ln.x1) + "\" y1=\"" + Number(ln.y1) + "\" x2=\"" + Number(ln.x2) +
         "\" y2=\"" + Number(ln.y2) + "\" stroke=\"" + Colour(ln.colour) + "\"" + more;
  }
};

std::string PatternId(const std::string &prefix, const Stripes &p) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%06X", p.lit ? "bl" : "bd", p.colour & 0xFFFFFF);
  return prefix + id;
}

// What moves with the time axis when a page zooms: a group placed at x.
std::string MoverOpen(const SvgOptions &o, double x) {
  return o.zoomable ? "<g data-x=\"" + Number(x) + "\">" : "<g>";
}

// Lines that a page's zoom stretches keep their width.
const char *Unscaled(const SvgOptions &o) {
  return o.zoomable ? " vector-effect=\"non-scaling-stroke\"" : "";
}

// A row's frame and name, and a chart's value axis, heading and legend: what stays put.
void WriteRowFrame(SvgOut &o, const Row &row, const RowBox &box) {
  o.Rect(box.frame, Colour(colours::PLOT), " stroke=\"" + Colour(colours::GRID) + "\"/>\n");
  if (box.named) o.Text(box.name);
  if (row.kind != RowKind::Chart) return;
  for (const ValueTick &v : box.values) {
    o.Text(v.label);
    o.Line(v.line);
  }
  o.Text(box.heading);
  for (const SeriesLine &line : box.lines) o.Text(line.legend);
}

// The spans' boxes and the charts' lines and their hover boxes.
void WriteRowContent(SvgOut &o, const Document &d, const TimelineLayout &l, const Row &row,
                     const RowBox &box, const SvgOptions &opt) {
  for (const SpanBox &s : box.spans) {
    const std::string fill = s.stripes < 0
                                 ? Colour(s.colour)
                                 : "url(#" + PatternId(opt.idPrefix, l.stripes[s.stripes]) + ")";
    o.Rect(s.box, fill,
           " stroke=\"" + Colour(Darker(s.colour, colours::SPAN_FRAME_SHADE)) +
               "\" stroke-width=\"" + Number(SPAN_FRAME_WIDTH) + "\"" + Unscaled(opt) + "><title>" +
               XmlEscape(SpanTitle(d, row, row.spans[s.span])) + "</title></rect>\n");
  }
  for (const SeriesLine &line : box.lines) {
    if (!line.drawn) continue;
    std::string path = "M" + Number(line.x) + " " + Number(line.y);
    for (const PathStep &step : line.steps) path += (step.vertical ? "V" : "H") + Number(step.to);
    o.Add("<path d=\"" + path + "\" fill=\"none\" stroke=\"" + Colour(line.colour) +
          "\" stroke-width=\"" + Number(SERIES_WIDTH) + "\" stroke-linejoin=\"round\"" +
          Unscaled(opt) + "><title>" + XmlEscape(row.series[line.series].name) +
          "</title></path>\n");
    for (const HoverBox &h : line.hovers)
      o.Rect(h.box, "transparent", "><title>" + XmlEscape(h.title) + "</title></rect>\n");
  }
}

// The texts and marks placed in time: span labels and the marker rows' marks.
void WriteRowMovers(SvgOut &o, const Row &row, const RowBox &box, const SvgOptions &opt) {
  for (const SpanBox &s : box.spans)
    if (!s.label.text.empty()) {
      o.Add(MoverOpen(opt, s.label.x));
      o.Text(s.label);
      o.Add("</g>\n");
    }
  for (const MarkBox &m : box.marks) {
    const std::string c = Colour(m.colour);
    o.Add(MoverOpen(opt, m.x) + "<title>" + XmlEscape(MarkTitle(row.marks[m.mark])) + "</title>");
    if (m.rule) o.Line(m.ruleLine, " stroke-dasharray=\"3 2\"/>");
    o.Add("<path d=\"M" + Number(m.x) + " " + Number(m.bottom) + "L" + Number(m.left) + " " +
          Number(m.top) + "H" + Number(m.right) + "Z\" fill=\"" + c + "\"/>");
    const Label &t = m.label;
    if (!t.text.empty())
      o.Add("<text x=\"" + Number(t.x) + "\" y=\"" + Number(t.y) + "\"" +
            (t.anchor == Anchor::End ? " text-anchor=\"end\"" : "") + " fill=\"" + c + "\">" +
            XmlEscape(t.text) + "</text>");
    o.Add("</g>\n");
  }
}

}  // namespace

std::string WriteSvg(const Document &d, double width, const SvgOptions &opt) {
  const TimelineLayout l = LayOut(d, width);
  SvgOut o;
  if (opt.standalone) o.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::string data;
  if (opt.zoomable)
    data = " class=\"tl\" data-left=\"" + Number(l.plotLeft) + "\" data-right=\"" +
           Number(l.plotRight) + "\" data-from=\"" + std::to_string(d.from) + "\" data-to=\"" +
           std::to_string(d.to) + "\" data-axis=\"" +
           (d.axis == TimeAxis::Clock ? "clock" : "elapsed") + "\"";
  o.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(l.width) + "\" height=\"" +
        Number(l.height) + "\" viewBox=\"0 0 " + Number(l.width) + " " + Number(l.height) +
        "\" font-family=\"" + FONT_FAMILY + ", Verdana, sans-serif\" font-size=\"" +
        std::to_string(TEXT_PX) + "\"" + data + ">\n");
  o.Add("<title>" + XmlEscape(d.title) + "</title>\n");

  const std::string clip = opt.idPrefix + "plot";
  o.Add("<defs>\n");
  const std::string tile = std::to_string(STRIPE_TILE);
  for (const Stripes &p : l.stripes)
    o.Add("<pattern id=\"" + PatternId(opt.idPrefix, p) + "\" width=\"" + tile + "\" height=\"" +
          tile +
          "\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><rect width=\"" +
          tile + "\" height=\"" + tile + "\" fill=\"" + Colour(p.base) + "\"/><rect width=\"" +
          std::to_string(STRIPE_WIDTH) + "\" height=\"" + tile + "\" fill=\"" + Colour(p.stripe) +
          "\"/></pattern>\n");
  // The plot and a margin for the marks and frames at its edges.
  o.Add("<clipPath id=\"" + clip + "\"><rect x=\"" + Number(l.plotLeft - CLIP_MARGIN) +
        "\" y=\"0\" width=\"" + Number(l.plotRight - l.plotLeft + 2 * CLIP_MARGIN) +
        "\" height=\"" + Number(l.height) + "\"/></clipPath>\n");
  o.Add("</defs>\n");

  o.Rect(Box{0, 0, l.width, l.height}, Colour(colours::BACKGROUND), "/>\n");
  o.Text(l.title);
  if (!l.subtitle.text.empty()) o.Text(l.subtitle);
  o.Text(l.axisName);
  if (l.clockAxis) o.Text(l.clockAxisName);
  // The time axis' lines lie under the rows; a zoom stretches them with the rows' content.
  o.Add("<g clip-path=\"url(#" + clip + ")\">\n<g class=\"zs\">\n");
  for (const Tick &t : l.ticks) o.Line(t.line, std::string(Unscaled(opt)) + "/>\n");
  for (const Tick &t : l.clockTicks) o.Line(t.line, std::string(Unscaled(opt)) + "/>\n");
  o.Add("</g>\n</g>\n");
  for (size_t r = 0; r < d.rows.size(); ++r) {
    o.Add("<g>\n");
    WriteRowFrame(o, d.rows[r], l.rows[r]);
    o.Add("</g>\n");
  }

  // Everything placed in time, within the plot: what a zoom stretches, then what it moves.
  o.Add("<g clip-path=\"url(#" + clip + ")\">\n<g class=\"zs\">\n");
  for (size_t r = 0; r < d.rows.size(); ++r) WriteRowContent(o, d, l, d.rows[r], l.rows[r], opt);
  o.Add("</g>\n");
  for (const Tick &t : l.ticks) {
    o.Add(MoverOpen(opt, t.x));
    o.Text(t.label);
    o.Add("</g>\n");
  }
  for (const Tick &t : l.clockTicks) {
    o.Add(MoverOpen(opt, t.x));
    o.Text(t.label);
    o.Add("</g>\n");
  }
  for (const ClockMark &m : l.clockMarks)
    o.Add(MoverOpen(opt, m.x) + "<title>" + XmlEscape(m.title) + "</title><path d=\"M" +
          Number(m.x) + " " + Number(m.y) + "l-4 9h8z\" fill=\"" + Colour(colours::FRAME) +
          "\"/></g>\n");
  for (size_t r = 0; r < d.rows.size(); ++r) WriteRowMovers(o, d.rows[r], l.rows[r], opt);
  o.Add("</g>\n</svg>\n");
  return std::move(o.s);
}

}  // namespace timeline
