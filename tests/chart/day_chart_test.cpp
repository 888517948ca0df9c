// The day chart's change store (blinks, a day deep, the clock set back, the phase times
// from EEPROM traffic) and the timeline's layout, texts and SVG.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "DayChart.h"
#include "SvgTimeline.h"

namespace {

// 4 February 2013, 09:00 UTC; the test environment's zone need not be UTC.
constexpr int64_t T0 = 1359968400;

std::vector<chart::State> LampAfter(const std::vector<int64_t> &toggles, int64_t now) {
  chart::DayChart c;
  c.Add(T0, LOG_ON, 1, 0);
  bool lit = false;
  for (int64_t t : toggles) {
    lit = !lit;
    c.Add(T0 + t, LOG_HEATER, lit ? 1 : 0, 0);
  }
  chart::ChartData d;
  c.CopyTo(d, T0 + now);
  return d.lamps[2];
}

TEST(DayChart, LampTogglesBecomeSteadyAndBlinkingSpans) {
  using chart::LAMP_BLINK_DARK;
  using chart::LAMP_BLINK_LIT;
  using chart::LAMP_DARK;
  using chart::LAMP_LIT;
  struct Case {
    const char *name;
    std::vector<int64_t> toggles;  // seconds after T0; the first lights the lamp
    int64_t now;
    std::vector<std::pair<int64_t, uint8_t>> spans;
  };
  const Case cases[] = {
      {"steady on and off", {100, 500}, 1000, {{0, LAMP_DARK}, {100, LAMP_LIT}, {500, LAMP_DARK}}},
      {"dark pulses while lit: blinking lit, ended by the last toggle",
       {100, 200, 200, 203, 203, 206, 206},
       1000,
       {{0, LAMP_DARK}, {100, LAMP_LIT}, {200, LAMP_BLINK_LIT}, {206, LAMP_LIT}}},
      {"flashes while dark: blinking dark",
       {100, 100, 110, 110, 120, 120},
       1000,
       {{0, LAMP_DARK}, {100, LAMP_BLINK_DARK}, {120, LAMP_DARK}}},
      {"a blink still going on stays open",
       {100, 101, 102},
       110,
       {{0, LAMP_DARK}, {100, LAMP_BLINK_LIT}}},
      {"toggles further apart than the blink gap are steady spans",
       {100, 100 + chart::BLINK_GAP_SECONDS + 1},
       1000,
       {{0, LAMP_DARK}, {100, LAMP_LIT}, {161, LAMP_DARK}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<chart::State> got = LampAfter(c.toggles, c.now);
    ASSERT_EQ(got.size(), c.spans.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].t, T0 + c.spans[i].first) << "span " << i;
      EXPECT_EQ(got[i].s, c.spans[i].second) << "span " << i;
    }
  }
}

TEST(DayChart, KeepsADayOfChangesAndTheValueInForceAtItsStart) {
  chart::DayChart c;
  for (int h = 0; h < 30; ++h) c.Add(T0 + h * 3600, LOG_AQUA_T, static_cast<uint16_t>(200 + h), 0);
  chart::ChartData d;
  c.CopyTo(d, 0);
  EXPECT_EQ(d.now, T0 + 29 * 3600);
  ASSERT_EQ(d.water.size(), 25u);  // hours 5..29: hour 5 is in force at the day's start
  EXPECT_EQ(d.water.front().t, T0 + 5 * 3600);
  EXPECT_EQ(d.first, d.now - chart::DAY_SECONDS);

  // A lamp blinking for days in pulses just beyond the blink gap stays within its ring.
  chart::DayChart lamp;
  for (int i = 0; i < 20000; ++i)
    lamp.Add(T0 + i * (chart::BLINK_GAP_SECONDS + 1), LOG_FAN, static_cast<uint16_t>(i & 1), 0);
  lamp.CopyTo(d, 0);
  EXPECT_LE(d.lamps[3].size(), 4096u);
  EXPECT_GE(d.lamps[3].size(),
            static_cast<size_t>(chart::DAY_SECONDS / (chart::BLINK_GAP_SECONDS + 1)));
}

TEST(DayChart, ClockSetBackStartsAfreshWithTheValuesInForce) {
  chart::DayChart c;
  c.Add(T0, LOG_ON, 1, 0);
  c.Add(T0, LOG_AQUA_T, 250, 0);
  c.Add(T0 + 100, LOG_LIGHT, 1, 0);
  c.Add(T0 + 200, LOG_ALARM, 2, 0);
  c.Add(T0 - 3600, LOG_AIR_T, 210, 0);  // the clock was set an hour back
  chart::ChartData d;
  c.CopyTo(d, 0);
  EXPECT_EQ(c.Restarts(), 1u);
  ASSERT_EQ(d.water.size(), 1u);
  EXPECT_EQ(d.water[0].t, T0 - 3600);
  EXPECT_EQ(d.water[0].v, 250);
  ASSERT_EQ(d.lamps[0].size(), 1u);
  EXPECT_EQ(d.lamps[0][0].s, chart::LAMP_LIT);
  EXPECT_TRUE(d.marks.empty());
  EXPECT_EQ(d.first, T0 - 3600);

  // Power lines are not stamped with the run's clock: they never move the chart back.
  c.Add(T0 - 7200, LOG_OFF, 1, 0);
  c.CopyTo(d, 0);
  EXPECT_EQ(c.Restarts(), 1u);
  EXPECT_EQ(d.mode.back().t, T0 - 3600);
  EXPECT_EQ(d.mode.back().s, chart::MODE_OFF);
  // A power-on line before the clock is set is the only thing a set-back loses: no restart.
  chart::DayChart fresh;
  fresh.Add(T0 + 86400, LOG_ON, 1, 0);
  fresh.Add(T0, LOG_AQUA_T, 250, 0);
  fresh.CopyTo(d, 0);
  EXPECT_EQ(fresh.Restarts(), 0u);
  EXPECT_EQ(d.mode.front().s, chart::MODE_STARTUP);
  EXPECT_EQ(d.mode.front().t, T0);
}

TEST(DayChart, DayPhasesFollowThePhaseTimesReadFromTheEeprom) {
  chart::DayChart c;
  // Morning 07:30, day 09:00, evening 18:00, night 22:00 as the parameter load reads them.
  const uint8_t bytes[8] = {0x1E, 0x07, 0x00, 0x09, 0x00, 0x12, 0x00, 0x16};
  // 06:00 local time of T0's day, whatever the zone.
  const time_t t0 = static_cast<time_t>(T0);
  std::tm tm{};
  localtime_r(&t0, &tm);
  const int64_t start = T0 - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) + 6 * 3600;
  for (int i = 0; i < 8; ++i) c.Add(start, LOG_EERD, static_cast<uint16_t>(6 + i), bytes[i]);
  c.Add(start + 20 * 3600, LOG_AQUA_T, 250, 0);
  chart::ChartData d;
  c.CopyTo(d, 0);
  timeline::Document doc;
  chart::BuildTimeline(d, start, start + 20 * 3600, doc);
  const timeline::Row *phases = nullptr;
  for (const timeline::Row &r : doc.rows)
    if (r.name == "Day phase") phases = &r;
  ASSERT_NE(phases, nullptr);
  std::vector<std::string> labels;
  for (const timeline::Span &s : phases->spans) labels.push_back(s.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"night", "morning", "day", "evening", "night"}));
  EXPECT_EQ(phases->spans[1].from, (start + 90 * 60) * 1000);    // 07:30
  EXPECT_EQ(phases->spans[4].from, (start + 16 * 3600) * 1000);  // 22:00

  // Later morning than day: the morning never comes (the phase tests do not wrap).
  const uint16_t times[4] = {0x0A00, 0x0900, 0x1200, 0x1600};
  EXPECT_EQ(chart::PhaseAt(times, 0x0930), 0);
  EXPECT_EQ(chart::PhaseAt(times, 0x0A00), 2);
  EXPECT_EQ(chart::PhaseAt(times, 0x1600), 0);
}

TEST(SvgTimeline, EscapesEveryTextForXml) {
  struct Case {
    const char *name;
    std::string in, out;
  };
  const Case cases[] = {
      {"markup", "<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
      {"control characters dropped, tab and line feed kept", "a\x01\tb\nc\x1B", "a\tb\nc"},
      {"UTF-8 kept",
       "25 \xC2\xB0"
       "C",
       "25 \xC2\xB0"
       "C"},
      {"a stray byte replaced",
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a cut sequence replaced", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an overlong form replaced", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate replaced", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(timeline::XmlEscape(c.in), c.out);
  }
}

// A report's timeline: virtual time, the device clock on a second axis, steps as marks.
TEST(SvgTimeline, WritesRowsLinesMarksAndBothAxes) {
  timeline::Document doc;
  doc.title = "heater <scenario>";
  doc.axis = timeline::TimeAxis::Elapsed;
  doc.from = 0;
  doc.to = 3600 * 1000;
  doc.clock.push_back({0, T0 * 1000, 60.0});  // the device clock runs 60 times as fast
  timeline::Row &lamp = doc.AddSpanRow("Heater", 0xF7FD0F);
  lamp.spans.push_back({60000, 120000, timeline::SpanKind::Lit, 0, "", ""});
  lamp.spans.push_back({200000, 300000, timeline::SpanKind::BlinkDark, 0, "", ""});
  timeline::Row &text = doc.AddSpanRow("Display", 0xD0D0D0);
  text.spans.push_back({0, 1800000, timeline::SpanKind::Text, 0, "25.0", ""});
  timeline::Row &temps = doc.AddChart("Water",
                                      "\xC2\xB0"
                                      "C",
                                      20, 30);
  temps.series.push_back({"water", 0x1C60DF, {{0, 25.0}, {600000, 25.5}, {600000, 26.0}}, 3600000});
  timeline::Row &steps = doc.AddMarkerRow("Steps");
  steps.marks.push_back({1000000, timeline::MarkKind::Passed, "", "expect lamp Heater lit", false});
  steps.marks.push_back(
      {2000000, timeline::MarkKind::Failed, "step 7", "expected \"25.0\", seen \"24.9\"", true});

  const std::string svg = timeline::WriteSvg(doc, 900);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<title>heater &lt;scenario&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find("expected &quot;25.0&quot;, seen &quot;24.9&quot;"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#D01010\""), std::string::npos);  // the failed step is red
  EXPECT_NE(svg.find("url(#bdF7FD0F)"), std::string::npos);
  EXPECT_NE(svg.find(">25.0</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(timeline::WriteSvg(doc, 900, false).rfind("<svg", 0), 0u);

  const timeline::TimelineLayout l = timeline::LayOut(doc, 900);
  EXPECT_GE(l.ticks.size(), 4u);
  EXPECT_GE(l.clockTicks.size(), 4u);
  EXPECT_EQ(l.ticks.front().label.text.find(':') != std::string::npos, true);
  EXPECT_GT(l.clockAxisY, l.rowsBottom);
  EXPECT_NEAR(l.X(doc, doc.to), l.plotRight, 1e-9);
}

}  // namespace

namespace {

// Two weeks of changes every five seconds (a path of some three megabytes drawn point by
// point) draw a path bounded by the picture's width.
TEST(SvgTimeline, LongSeriesStayAsLongAsThePictureIsWide) {
  timeline::Document doc;
  doc.axis = timeline::TimeAxis::Elapsed;
  doc.to = int64_t{14} * 86400 * 1000;
  timeline::Row &row = doc.AddChart("Water", "C", 20, 30);
  timeline::Series s{"water", 0x1C60DF, {}, doc.to};
  for (int64_t t = 0; t < doc.to; t += 5000)
    s.points.push_back({t, 25.0 + static_cast<double>(t / 5000 % 20) / 10.0});
  row.series.push_back(std::move(s));
  const std::string svg = timeline::WriteSvg(doc, 1000);
  EXPECT_LT(svg.size(), 400000u);
  // Each tenth of a pixel still shows the extremes of its values.
  const timeline::TimelineLayout l = timeline::LayOut(doc, 1000);
  char low[16], high[16];
  std::snprintf(low, sizeof low, "V%.1f", l.Y(doc, 0, 25.0));
  std::snprintf(high, sizeof high, "V%.1f", l.Y(doc, 0, 26.9));
  EXPECT_NE(svg.find(low), std::string::npos);
  EXPECT_NE(svg.find(high), std::string::npos);
}

}  // namespace

namespace {

// The layout holds only what shows, placed: spans cut to the picture, a label where it
// fits, a mark's label left of it near the right edge, marks outside left out; a painter's
// layout keeps every point of a line, the SVG's folds points on one tenth of a pixel.
TEST(SvgTimeline, LayoutPlacesOnlyWhatShows) {
  timeline::Document doc;
  doc.axis = timeline::TimeAxis::Elapsed;
  doc.to = 1000 * 1000;
  timeline::Row &text = doc.AddSpanRow("Display", 0xD0D0D0);
  using timeline::SpanKind;
  text.spans.push_back({-500000, 500000, SpanKind::Text, 0, "25.0", ""});   // cut at the start
  text.spans.push_back({500000, 501000, SpanKind::Text, 0, "26.0", ""});    // too short a label
  text.spans.push_back({600000, 700000, SpanKind::Dark, 0, "", ""});        // not drawn
  text.spans.push_back({2000000, 3000000, SpanKind::BlinkLit, 0, "", ""});  // after the end
  timeline::Row &chart = doc.AddChart("Water", "C", 20, 30);
  chart.series.push_back(
      {"water", 0x1C60DF, {{0, 25.0}, {100000, 26.0}, {100010, 24.0}, {100020, 25.5}}, doc.to});
  timeline::Row &marks = doc.AddMarkerRow("Steps");
  marks.marks.push_back({100000, timeline::MarkKind::Passed, "early", "", false});
  marks.marks.push_back({990000, timeline::MarkKind::Passed, "late", "", false});
  marks.marks.push_back({1500000, timeline::MarkKind::Passed, "after", "", false});

  const timeline::TimelineLayout l = timeline::LayOut(doc, 600);
  const timeline::RowBox &spans = l.rows[0];
  ASSERT_EQ(spans.spans.size(), 2u);
  EXPECT_DOUBLE_EQ(spans.spans[0].box.x, l.plotLeft);
  EXPECT_EQ(spans.spans[0].label.text, "25.0");
  EXPECT_TRUE(spans.spans[1].label.text.empty());
  // The stripes of every blinking span, shown or not, for the SVG's patterns.
  ASSERT_EQ(l.stripes.size(), 1u);
  EXPECT_EQ(l.stripes[0].base, 0xD0D0D0u);

  const timeline::RowBox &steps = l.rows[2];
  ASSERT_EQ(steps.marks.size(), 2u);
  EXPECT_EQ(steps.marks[0].label.anchor, timeline::Anchor::Start);
  EXPECT_GT(steps.marks[0].label.x, steps.marks[0].x);
  EXPECT_EQ(steps.marks[1].label.anchor, timeline::Anchor::End);
  EXPECT_LT(steps.marks[1].label.x, steps.marks[1].x);

  // Three changes within a tenth of a pixel: in the SVG's layout one run down to the lowest,
  // up to the highest and back to the last value; a painter's has a step for each point.
  auto verticals = [](const timeline::SeriesLine &line) {
    size_t n = 0;
    for (const timeline::PathStep &s : line.steps) n += s.vertical ? 1 : 0;
    return n;
  };
  EXPECT_EQ(verticals(l.rows[1].lines[0]), 3u);
  const timeline::TimelineLayout exact = timeline::LayOut(doc, 600, timeline::Precision::Exact);
  EXPECT_EQ(exact.rows[1].lines[0].steps.size(), 7u);
  EXPECT_EQ(l.rows[1].lines[0].steps.size(), 5u);
}

}  // namespace
