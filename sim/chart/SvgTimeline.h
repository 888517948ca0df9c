// SvgTimeline.h - a timeline picture independent of any toolkit: rows of spans (lit, dark,
// blinking, labelled text), charts of step lines with a value axis, rows of markers with a
// tooltip text, a time axis and a second axis with the device clock's time of day. One
// document is laid out once (TimelineLayout) and drawn by the SVG writer here or by a
// painter of a toolkit (sim/qtgui/TimelinePainter), so every picture of a run looks alike.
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

// Colours of the pictures: background, grid, text, frame, marks.
namespace colours {
constexpr uint32_t BACKGROUND = 0xF0F0F0, PLOT = 0xFCFCFC, GRID = 0xDCDCDC, TEXT = 0x202020;
constexpr uint32_t FRAME = 0x606054, DARK_LAMP = 0x605461, AXIS_NAME = 0x707070;
// A span's frame is its colour moved this far towards black.
constexpr double SPAN_FRAME_SHADE = 0.45;
uint32_t OfMark(MarkKind kind);
}  // namespace colours

// ---- Layout shared by every writer ----
//
// Everything a writer draws, placed: what is left out (outside the picture, too small, a
// label that does not fit) is not in it. A writer draws it in order: the background, the
// title, the axes, then each row's frame, name and contents.

// The picture's font, its text and title sizes in pixels; lines' widths in pixels; the
// stripes of a blinking span, a tile of STRIPE_TILE pixels square with one stripe across.
constexpr const char *FONT_FAMILY = "DejaVu Sans";
constexpr int TEXT_PX = 11, TITLE_PX = 14;
constexpr double SERIES_WIDTH = 1.5, SPAN_FRAME_WIDTH = 0.5;
constexpr int STRIPE_TILE = 6, STRIPE_WIDTH = 2;

// About how wide `text` is in the picture's plain text.
double TextWidth(const std::string &text);

enum class Anchor : uint8_t { Start, Middle, End };
enum class TextStyle : uint8_t { Plain, Bold, Title };  // Title: bold at TITLE_PX

// A text with its baseline at y, anchored at x by its start, middle or end.
struct Label {
  double x = 0, y = 0;
  std::string text;
  Anchor anchor = Anchor::Start;
  uint32_t colour = colours::TEXT;
  TextStyle style = TextStyle::Plain;
};

struct Line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t colour = colours::GRID;
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// A tick of a time axis: its label and its line.
struct Tick {
  double x = 0;
  Label label;
  Line line;
};

// A value of a chart's axis: its label left of the plot, its grid line across it.
struct ValueTick {
  double y = 0;
  Label label;
  Line line;
};

// The stripes of blinking spans of one colour: lit with dark stripes or dark with lit ones.
struct Stripes {
  bool lit = false;
  uint32_t colour = 0;  // the span's
  uint32_t base = 0, stripe = 0;
};

struct SpanBox {
  size_t span = 0;  // in the row's spans
  Box box;
  uint32_t colour = 0;  // the fill of a lit or text span; its frame is this, shaded
  int stripes = -1;     // a blinking span's, in TimelineLayout::stripes
  Label label;          // no text: none (it does not fit)
};

// An invisible box that tells what lies under the pointer: a value of a chart's line, from
// when to when (several values where they share a pixel).
struct HoverBox {
  Box box;
  std::string title;
};

// A step of a path: to x = `to` (horizontal) or to y = `to` (vertical).
struct PathStep {
  bool vertical = false;
  double to = 0;
};

// A series of a chart: its legend and its step line. Points on one x, as finely as the
// writer places x, are one vertical line of their extremes and their last value, so a long
// run's path stays as long as the picture is wide.
struct SeriesLine {
  size_t series = 0;  // in the row's series
  Label legend;
  uint32_t colour = 0;
  bool drawn = false;   // some value of it holds within the picture
  double x = 0, y = 0;  // where the line starts
  std::vector<PathStep> steps;
  std::vector<HoverBox> hovers;  // at Precision::Tenths only
};

// A mark: a triangle pointing down at (x, bottom) from its base along `top`, from left to
// right; a rule across every row, as for a failed step; its label beside it.
struct MarkBox {
  size_t mark = 0;  // in the row's marks
  uint32_t colour = 0;
  double x = 0, top = 0, bottom = 0, left = 0, right = 0;
  bool rule = false;
  Line ruleLine;
  Label label;  // no text: none
};

struct RowBox {
  double top = 0, height = 0;
  Box frame;
  bool named = false;  // span and marker rows carry their name left of the plot
  Label name;
  // Charts: the value axis, the name and unit above the highest value, the series.
  std::vector<ValueTick> values;
  Label heading;
  std::vector<SeriesLine> lines;
  std::vector<SpanBox> spans;
  std::vector<MarkBox> marks;
};

// Where the device clock jumps (it was set) or changes its rate (a new speed): a mark on
// the second axis in place of a label that would repeat, with what happened as its title.
struct ClockMark {
  double x = 0, y = 0;  // the mark's tip, on the axis line
  std::string title;
};

struct TimelineLayout {
  double width = 0, height = 0;
  double plotLeft = 0, plotRight = 0;  // x of `from` and `to`
  double axisY = 0;                    // baseline of the time axis labels (above the rows)
  double clockAxisY = 0;               // baseline of the second axis labels (below the rows)
  double rowsTop = 0, rowsBottom = 0;
  Label title, subtitle;  // no subtitle text: none
  Label axisName;
  bool clockAxis = false;  // the second axis with the device clock's time of day
  Label clockAxisName;
  std::vector<Tick> ticks;       // time axis
  std::vector<Tick> clockTicks;  // second axis
  std::vector<ClockMark> clockMarks;
  std::vector<Stripes> stripes;  // of every blinking span in the document
  std::vector<RowBox> rows;

  double X(const Document &d, int64_t t) const;
  // y of value v in chart row r.
  double Y(const Document &d, size_t r, double v) const;
};

// How finely a writer places x: the SVG writes coordinates to a tenth of a pixel, a painter
// places them as they are (its lines keep every point).
enum class Precision : uint8_t { Tenths, Exact };

// Geometry of `d` drawn `width` pixels wide.
TimelineLayout LayOut(const Document &d, double width, Precision precision = Precision::Tenths);

// The label and tooltip texts, shared by the writers.
std::string SpanTitle(const Document &d, const Row &row, const Span &span);
// A mark's tooltip: its title, or its label where it has none.
const std::string &MarkTitle(const Marker &m);
std::string TimeText(const Document &d, int64_t t, bool seconds);

// ---- SVG ----

// `text` made safe as XML character data or an attribute value: & < > " ' escaped, bytes
// that are no valid UTF-8 replaced by U+FFFD, control characters other than tab and line
// feed dropped.
std::string XmlEscape(std::string_view text);
struct SvgOptions {
  bool standalone = true;  // the XML declaration, for a file of its own
  // Prefixed to every id, so that several pictures in one page keep their ids unique.
  std::string idPrefix;
  // For a page's zoom: the plot's content in a group that a script may stretch along the
  // time axis (class "zs"), the texts and marks placed in time in groups it may move
  // (data-x), the plot's extent and times as data attributes of the svg (class "tl").
  bool zoomable = false;
};

// The document as one self-contained SVG element (no external reference, no script),
// `width` pixels wide (its viewBox the same, so that a page may scale it).
std::string WriteSvg(const Document &d, double width, const SvgOptions &options);
inline std::string WriteSvg(const Document &d, double width, bool standalone = true) {
  SvgOptions o;
  o.standalone = standalone;
  return WriteSvg(d, width, o);
}

}  // namespace timeline
