// SvgTimeline.h - a timeline picture independent of any toolkit: rows of spans (lit, dark,
// blinking, labelled text), charts of step lines with a value axis, rows of markers with a
// tooltip text, a time axis and a second axis with the device clock's time of day. One
// document is laid out once (TimelineLayout) and drawn by the SVG writer here or by a
// painter of a toolkit (sim/qt/TimelinePainter), so every picture of a run looks alike.
//
// Times are milliseconds on one axis of the caller's choice: virtual time since the start
// of a run (TimeAxis::Elapsed) or the device clock, milliseconds since 1970 UTC
// (TimeAxis::Clock). Everything is drawn from changes: a span lasts until the next, a line
// holds its value until its next point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace timeline {

enum class SpanKind : uint8_t {
  Dark,       // not drawn (the row's background shows)
  Lit,        // filled with the row's colour
  BlinkLit,   // lit, going dark now and then
  BlinkDark,  // dark, flashing now and then
  Text,       // a framed band with its label written inside (when it fits)
};

struct Span {
  int64_t from = 0, to = 0;
  SpanKind kind = SpanKind::Lit;
  uint32_t colour = 0;  // 0x00RRGGBB; 0 takes the row's colour
  std::string label;    // written inside a Text span
  std::string title;    // tooltip; empty: the row's name and the span's time
};

struct Point {
  int64_t t = 0;
  double value = 0;
};

// A step line: each point's value holds until the next point, the last until `end`.
struct Series {
  std::string name;
  uint32_t colour = 0;
  std::vector<Point> points;
  int64_t end = 0;
};

enum class MarkKind : uint8_t { Info, Passed, Failed, Alarm, Service, Cleared };

struct Marker {
  int64_t t = 0;
  MarkKind kind = MarkKind::Info;
  std::string label;  // short text beside the mark (may be empty)
  std::string title;  // tooltip: what happened, for a failed step the expected and the seen
  bool rule = false;  // also a thin line across every row, as for a failed step
};

enum class RowKind : uint8_t { Spans, Chart, Markers };

struct Row {
  RowKind kind = RowKind::Spans;
  std::string name;
  uint32_t colour = 0;  // span rows: the lit colour
  double height = 0;    // 0: the kind's usual height
  std::vector<Span> spans;
  // Charts: the value axis and its lines.
  std::string unit;
  double min = 0, max = 1;
  std::vector<Series> series;
  std::vector<Marker> marks;
};

enum class TimeAxis : uint8_t { Elapsed, Clock };

// From `t` on, the device clock shows `deviceMs` and runs `rate` device ms per axis ms.
struct ClockAnchor {
  int64_t t = 0;
  int64_t deviceMs = 0;
  double rate = 1;
};

struct Document {
  std::string title;
  std::string subtitle;
  int64_t from = 0, to = 1;
  TimeAxis axis = TimeAxis::Clock;
  // The second axis, with the device clock's local time of day; none when empty.
  std::vector<ClockAnchor> clock;
  std::vector<Row> rows;

  Row &AddSpanRow(std::string name, uint32_t colour);
  Row &AddChart(std::string name, std::string unit, double min, double max, double height = 0);
  Row &AddMarkerRow(std::string name);
  // The temperature chart in degrees C, its axis the whole degrees around the values seen
  // from lo to hi (20..30 when none were seen), two degrees at least.
  Row &AddTemperatureChart(double lo, double hi);
};

// ---- Layout shared by every writer ----

struct Tick {
  double x = 0;
  bool major = false;
  std::string label;  // empty for minor ticks
};

struct ValueTick {
  double y = 0;
  std::string label;
};

struct RowBox {
  double top = 0, height = 0;
  std::vector<ValueTick> values;  // charts only
};

struct TimelineLayout {
  double width = 0, height = 0;
  double plotLeft = 0, plotRight = 0;  // x of `from` and `to`
  double titleY = 0, subtitleY = 0;
  double axisY = 0;       // baseline of the time axis labels (above the rows)
  double clockAxisY = 0;  // baseline of the second axis labels (below the rows)
  double rowsTop = 0, rowsBottom = 0;
  std::vector<Tick> ticks;       // time axis
  std::vector<Tick> clockTicks;  // second axis
  std::vector<RowBox> rows;
  std::string axisLabel, clockAxisLabel;

  double X(const Document &d, int64_t t) const;
  // y of value v in chart row r.
  double Y(const Document &d, size_t r, double v) const;
};

// Geometry of `d` drawn `width` pixels wide.
TimelineLayout LayOut(const Document &d, double width);

// Colours of the pictures: background, grid, text, frame, marks.
namespace colours {
constexpr uint32_t BACKGROUND = 0xF0F0F0, PLOT = 0xFCFCFC, GRID = 0xDCDCDC, TEXT = 0x202020;
constexpr uint32_t FRAME = 0x606054, DARK_LAMP = 0x605461;
uint32_t OfMark(MarkKind kind);
}  // namespace colours

// The label and tooltip texts, shared by the writers.
std::string SpanTitle(const Document &d, const Row &row, const Span &span);
std::string TimeText(const Document &d, int64_t t, bool seconds);

// ---- SVG ----

// `text` made safe as XML character data or an attribute value: & < > " ' escaped, bytes
// that are no valid UTF-8 replaced by U+FFFD, control characters other than tab and line
// feed dropped.
std::string XmlEscape(std::string_view text);
// The document as one self-contained SVG element (no external reference, no script),
// `width` pixels wide; standalone adds the XML declaration for a file of its own.
std::string WriteSvg(const Document &d, double width, bool standalone = true);

}  // namespace timeline
