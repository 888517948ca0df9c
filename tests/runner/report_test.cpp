// vovsim run --report: the report is HTML whose pictures are well-formed SVG, each scenario
// in command-line order with its rows drawn from the right number of changes and its
// failed step marked; a real renderer draws the picture with the lamp lit where it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runner_fixture.h"

#ifdef VOVSIM_HAVE_QTGUI
#include <QImage>
#endif

namespace runnertest {
namespace {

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
  Write("known.yaml", KNOWN_SCENARIO);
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
  Write("known.yaml", KNOWN_SCENARIO);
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

}  // namespace
}  // namespace runnertest
