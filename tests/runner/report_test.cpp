// vovsim run --report and the decoded signals of --vcd: the report is HTML whose pictures
// are well-formed SVG, each scenario in command-line order with its rows drawn from the
// right number of changes and its failed step marked; a real renderer draws the picture
// with the lamp lit where it was; the dump's decoded signals survive GTKWave's converters
// with their values at known times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runner_fixture.h"

#ifdef VOVSIM_HAVE_QTGUI
#include <QImage>
#endif

namespace runnertest {
namespace {

// Known changes: the water slider at 25.0 from the header, set to 26.0, then ramped by
// five tenths; the air slider once; the Heater lamp lit by the thermostat below 26.0 and
// dark above it.
const char KNOWN[] =
    "name: known\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "water: 25.0\n"
    "air: 23.0\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
    "  - expect-lamp: {Heater: on}\n"
    "  - set: {water: 26.0}\n"
    "  - ramp: {water: 26.5, over: 5s}\n"
    "  - wait-lamp: {Heater: off, within: 90s}\n"
    "  - wait: 2s\n";

const char FAILING[] =
    "name: failing <b>\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait: 5s\n"
    "  - expect-display: \"9999\"\n";

class ReportTest : public RunnerTest {
 protected:
  // Runs a python3 check in the test's folder; its exit status and output.
  Outcome Python(const std::string &script) const {
    Write("check.py", script);
    return Tool("python3", {"check.py"});
  }
};

// The HTML parses, its pictures are XML, the scenarios come in command-line order, each
// row's table counts what the run did, and the failed step is marked in red with what was
// expected and what was seen.
TEST_F(ReportTest, ReportHoldsEveryScenarioInOrderWithItsRowsAndTheFailedStep) {
  Write("known.yaml", KNOWN);
  Write("failing.yaml", FAILING);
  const Outcome o = Vovsim({"run", "known.yaml", "failing.yaml", "--report", "report.html"});
  ASSERT_EQ(o.status, 1) << o.err;
  const std::string html = Read("report.html");
  ASSERT_TRUE(Contains(html, "<!DOCTYPE html>")) << html.substr(0, 400);
  EXPECT_FALSE(Contains(html, "<script")) << "no script is needed to read it";
  EXPECT_FALSE(Contains(html, "href=\"http")) << "nothing is fetched";
  EXPECT_FALSE(Contains(html, "src=")) << "nothing is fetched";
  EXPECT_TRUE(Contains(html, "failing &lt;b&gt;")) << "the name is escaped";
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import html.parser, re, xml.etree.ElementTree as E\n"
      "text = open('report.html', encoding='utf-8').read()\n"
      "class P(html.parser.HTMLParser):\n"
      "    def __init__(self):\n"
      "        super().__init__(); self.stack = []; self.sections = []; self.cells = []\n"
      "    def handle_starttag(self, tag, attrs):\n"
      "        if tag not in ('meta', 'br', 'rect', 'path', 'line'): self.stack.append(tag)\n"
      "        if tag == 'section': self.sections.append(dict(attrs)['class']); "
      "self.cells.append([])\n"
      "    def handle_endtag(self, tag):\n"
      "        if tag in ('rect', 'path', 'line'): return\n"
      "        assert self.stack and self.stack[-1] == tag, (tag, self.stack[-3:])\n"
      "        self.stack.pop()\n"
      "    def handle_data(self, data):\n"
      "        if self.stack and self.stack[-1] == 'td' and self.cells: "
      "self.cells[-1].append(data)\n"
      "p = P(); p.feed(text); p.close()\n"
      "assert p.stack == [], p.stack\n"
      "assert p.sections == ['pass', 'fail'], p.sections\n"
      "counts = [dict(zip(c[0::2], map(int, c[1::2]))) for c in p.cells]\n"
      "k = counts[0]\n"
      "assert k['water'] == 7, k\n"
      "assert k['air'] == 1, k\n"
      "assert k['Actions'] == 4 and k['Checks'] == 3 and k['Failed'] == 0, k\n"
      "assert k['Heater'] >= 3 and k['Display'] > 10 and k['moon (PWM 0)'] > 5, k\n"
      "assert counts[1]['Failed'] == 1, counts[1]\n"
      "svgs = re.findall(r'<svg.*?</svg>', text, re.S)\n"
      "assert len(svgs) == 2, len(svgs)\n"
      "ns = '{http://www.w3.org/2000/svg}'\n"
      "for i, s in enumerate(svgs):\n"
      "    root = E.fromstring(s)\n"
      "    titles = [t.text or '' for t in root.iter(ns + 'title')]\n"
      "    names = [t.text for t in root.iter(ns + 'text')]\n"
      "    for row in ['Actions', 'Checks', 'Display', 'Mode', 'Light', 'Heater', 'Sens 1',\n"
      "                'Service', 'Beeper', 'device clock', 'virtual time']:\n"
      "        assert row in names, (i, row)\n"
      "    for series in ['water', 'air', 'moon (PWM 0)', 'main light (PWM 1)']:\n"
      "        assert series in titles, (i, series)\n"
      "known = E.fromstring(svgs[0])\n"
      "titles = [t.text or '' for t in known.iter(ns + 'title')]\n"
      "assert any(t.startswith('Heater: lit') for t in titles), titles[:40]\n"
      "assert any(t.startswith('Mode: \"auto\"') for t in titles), titles[:40]\n"
      "assert any('\"U120\"' in t for t in titles), 'the start-up screen'\n"
      "failed = [g for g in E.fromstring(svgs[1]).iter(ns + 'g')\n"
      "          if any(c.get('fill') == '#D01010' for c in g)]\n"
      "assert len(failed) == 1, len(failed)\n"
      "title = failed[0].find(ns + 'title').text\n"
      "assert 'expected \"9999\"' in title and 'seen' in title, title\n"
      "label = failed[0].find(ns + 'text').text\n"
      "assert label.startswith('line 6: expected \"9999\", seen'), label\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

// rsvg-convert draws the picture; where the Heater lamp's lit span is, the PNG shows the
// lamp's colour, and beside the plot the background.
TEST_F(ReportTest, RealRendererDrawsTheLampWhereItWasLit) {
  Write("known.yaml", KNOWN);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "--report", "report.html"}).status, 0);
  const std::string html = Read("report.html");
  const size_t from = html.find("<svg"), to = html.find("</svg>");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string svg = html.substr(from, to + 6 - from);
  Write("known.svg", svg);
  // The first lit span of the Heater row after the start-up's blinking: its rectangle.
  size_t at = svg.find("<title>Heater: lit");
  ASSERT_NE(at, std::string::npos) << svg.substr(0, 2000);
  const size_t rect = svg.rfind("<rect", at);
  auto number = [&](const char *name) {
    const size_t a = svg.find(std::string(name) + "=\"", rect) + std::string(name).size() + 2;
    return std::stod(svg.substr(a, svg.find('"', a) - a));
  };
  const double x = number("x"), y = number("y"), w = number("width"), h = number("height");
  ASSERT_GT(w, 4.0);
  if (!fwtest::HaveProgram("rsvg-convert"))
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  const Outcome convert = Tool("rsvg-convert", {"known.svg", "-o", "known.png"});
  ASSERT_EQ(convert.status, 0) << convert.out;
  EXPECT_EQ(convert.out, "");
#ifdef VOVSIM_HAVE_QTGUI
  QImage png;
  ASSERT_TRUE(png.load(QString::fromStdString(Path("known.png"))));
  const QRgb lamp = png.pixel(static_cast<int>(x + w / 2), static_cast<int>(y + h / 2));
  EXPECT_EQ(lamp & 0xFFFFFF, 0xF7FD0Fu) << std::hex << lamp << " the Heater lamp's yellow";
  const QRgb margin = png.pixel(4, static_cast<int>(y + h / 2));
  EXPECT_EQ(margin & 0xFFFFFF, 0xF0F0F0u) << std::hex << margin;
#else
  (void)x;
  (void)y;
  GTEST_SKIP() << "QtGui is not built: the PNG's pixels are not read";
#endif
}

// A month at speed 1000 is drawn from its changes: the report stays a few megabytes.
TEST_F(ReportTest, SimulatedMonthStaysAFewMegabytes) {
  const std::string month = std::string(VOVSIM_SOURCE_DIR) + "/benchmarks/perf/month.yaml";
  const Outcome o = Vovsim({"run", month, "--report", "month.html"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string html = Read("month.html");
  EXPECT_LT(html.size(), 4u << 20) << html.size();
  EXPECT_TRUE(Contains(html, "changes, mostly")) << "sub-pixel changes were folded";
}

// Reading a dump back: the value of each named signal at a time.
struct Dump {
  std::map<std::string, std::string> ids;                                        // name -> id
  std::map<std::string, std::vector<std::pair<long long, std::string>>> values;  // id -> changes
  // The value at t as a number (bits read as binary); NaN when there is none.
  double At(const std::string &name, long long t) const {
    const auto id = ids.find(name);
    if (id == ids.end()) return std::nan("");
    const auto v = values.find(id->second);
    if (v == values.end()) return std::nan("");
    std::string value;
    for (const auto &[when, what] : v->second)
      if (when <= t) value = what;
    if (value.empty()) return std::nan("");
    if (value.find_first_not_of("01") == std::string::npos)
      return static_cast<double>(std::stoll(value, nullptr, 2));
    return std::stod(value);
  }
};

Dump ReadDump(const std::string &text) {
  Dump d;
  std::istringstream in(text);
  long long t = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "$var") {
      std::string kind, width, id, name;
      words >> kind >> width >> id >> name;
      d.ids[name] = id;
    } else if (!first.empty() && first[0] == '#') {
      t = std::stoll(first.substr(1));
    } else if (!first.empty() && (first[0] == 'b' || first[0] == 'r')) {
      std::string id;
      words >> id;
      d.values[id].push_back({t, first.substr(1)});
    } else if (!first.empty() && (first[0] == '0' || first[0] == '1')) {
      d.values[first.substr(1)].push_back({t, first.substr(0, 1)});
    }
  }
  return d;
}

// GTKWave's converter reads the dump without a warning, and back from FST the decoded
// signals have their values at known times; the raw ones are there as before.
TEST_F(ReportTest, DecodedSignalsSurviveTheWaveformConverters) {
  Write("known.yaml", KNOWN);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "--vcd", "known.vcd"}).status, 0);
  const std::string vcd = Read("known.vcd");
  for (const char *var :
       {"$var wire 8 ! port0 [7:0] $end", "$var wire 10 & adc0 [9:0] $end",
        "$scope module decoded $end", "$var wire 1 ( lamp_User $end",
        "$var wire 1 - lamp_Sens_1 $end", "$var wire 1 7 beeper $end",
        "$var real 64 8 water_temp_C $end", "$var real 64 9 air_temp_C $end",
        "$var wire 16 : moon_level [15:0] $end", "$var wire 16 ; main_light_level [15:0] $end",
        "$var wire 3 < mode [2:0] $end"})
    EXPECT_TRUE(Contains(vcd, var)) << var;
  EXPECT_TRUE(Contains(vcd, "$dumpvars\nb00000000 !\n")) << "the raw values first, as before";
  EXPECT_TRUE(Contains(vcd, "b100 <\n$end\n")) << "the mode starts as off (4)";
  const Dump direct = ReadDump(vcd);
  if (!fwtest::HaveProgram("vcd2fst")) GTEST_SKIP() << "vcd2fst (gtkwave) is not installed";
  const Outcome toFst = Tool("vcd2fst", {"known.vcd", "known.fst"});
  ASSERT_EQ(toFst.status, 0) << toFst.out;
  const Outcome toVcd =
      fwtest::RunCommand({.program = "fst2vcd", .args = {"known.fst"}, .dir = dir_.Path()});
  ASSERT_EQ(toVcd.status, 0) << toVcd.err;
  const std::string said = toFst.out;
  EXPECT_FALSE(Contains(said, "arning")) << said;
  EXPECT_FALSE(Contains(said, "rror")) << said;
  const Dump back = ReadDump(toVcd.out);
  // Times in microseconds of virtual time. Before power-on every lamp shows lit; in
  // automatic mode (from about 8 s) the heater is on below 26.0, off after the ramp.
  struct Expect {
    const char *name;
    long long t;
    double value;
  };
  const Expect expected[] = {
      {"water_temp_C", 0, 25.0},    {"air_temp_C", 0, 23.0},
      {"lamp_Heater", 0, 1},        {"mode", 0, 0},
      {"mode", 10000000, 1},        {"lamp_Heater", 10000000, 1},
      {"lamp_Sens_1", 10000000, 1}, {"beeper", 10000000, 0},
      {"lamp_Pause", 10000000, 0},
  };
  for (const Expect &e : expected) {
    SCOPED_TRACE(std::string(e.name) + " at " + std::to_string(e.t));
    EXPECT_EQ(back.At(e.name, e.t), e.value);
    EXPECT_EQ(direct.At(e.name, e.t), e.value) << "as the runner wrote it";
  }
  // After the ramp (the run's end) the water stands at 26.5 and the heater is dark.
  const long long end = 1LL << 50;
  EXPECT_EQ(back.At("water_temp_C", end), 26.5);
  EXPECT_EQ(back.At("lamp_Heater", end), 0);
  EXPECT_GT(back.At("moon_level", end), 0);
  EXPECT_EQ(back.At("main_light_level", end), 0);
}

}  // namespace
}  // namespace runnertest
