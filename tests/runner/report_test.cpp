// vovsim run --report: the report is HTML whose pictures are well-formed SVG, each scenario
// in command-line order with its rows drawn from the right number of changes and its
// failed step marked; a real renderer draws the picture with the lamp lit where it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    "  - expect-display: \"9999\"\n"
    "  - wait: 1s\n";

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
  EXPECT_FALSE(Contains(html, "href=\"http")) << "nothing is fetched";
  EXPECT_FALSE(Contains(html, "http://") &&
               !Contains(html, "xmlns=\"http://www.w3.org/2000/svg\""));
  for (size_t at = html.find("src="); at != std::string::npos; at = html.find("src=", at + 4))
    EXPECT_EQ(html.compare(at, 16, "src=\"data:image/"), 0) << "only pictures as data";
  EXPECT_TRUE(Contains(html, "failing &lt;b&gt;")) << "the name is escaped";
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import html.parser, re, xml.etree.ElementTree as E\n"
      "text = open('report.html', encoding='utf-8').read()\n"
      "class P(html.parser.HTMLParser):\n"
      "    def __init__(self):\n"
      "        super().__init__(); self.stack = []; self.sections = []; self.cells = []\n"
      "        self.changes = False; self.ids = []\n"
      "    def handle_starttag(self, tag, attrs):\n"
      "        a = dict(attrs)\n"
      "        if 'id' in a: self.ids.append(a['id'])\n"
      "        if tag not in ('meta', 'br', 'rect', 'path', 'line', 'input', 'img', 'col'):\n"
      "            self.stack.append(tag)\n"
      "        if tag == 'section': self.sections.append(a['class']); self.cells.append([])\n"
      "        if tag == 'table': self.changes = a.get('class') == 'changes'\n"
      "    def handle_endtag(self, tag):\n"
      "        if tag in ('rect', 'path', 'line', 'img', 'col'): return\n"
      "        assert self.stack and self.stack[-1] == tag, (tag, self.stack[-3:])\n"
      "        self.stack.pop()\n"
      "    def handle_data(self, data):\n"
      "        if self.stack and self.stack[-1] == 'td' and self.cells and self.changes:\n"
      "            self.cells[-1].append(data)\n"
      "p = P(); p.feed(text); p.close()\n"
      "assert p.stack == [], p.stack\n"
      "assert len(p.ids) == len(set(p.ids)), sorted(i for i in p.ids if p.ids.count(i) > 1)\n"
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
  (void)h;
  GTEST_SKIP() << "QtGui is not built: the PNG's pixels are not read";
#endif
}

// Chromium opens the report of a passing and a failing scenario without a console message;
// at 1000 pixels the page has no horizontal scroll and the failure's texts (the message and
// the failed step's label in the picture) are within the visible width; the zoom's buttons
// stretch the plot. A probe script added to a copy measures it.
TEST_F(ReportTest, ChromiumOpensItWithoutAnErrorAndTheFailureFitsAt1000Pixels) {
  Write("known.yaml", KNOWN_SCENARIO);
  Write("failing.yaml", FAILING);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "failing.yaml", "--report", "report.html"}).status, 1);
  if (!fwtest::HaveProgram("chromium")) GTEST_SKIP() << "chromium is not installed";
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  Write("probe.js",
        "window.addEventListener('load', function () {\n"
        "  var out = {width: window.innerWidth, scroll: document.documentElement.scrollWidth,\n"
        "             failures: []};\n"
        "  document.querySelectorAll('pre.failure, svg text').forEach(function (e) {\n"
        "    if (e.textContent.indexOf('expected \"9999\"') < 0) return;\n"
        "    var r = e.getBoundingClientRect();\n"
        "    out.failures.push([e.tagName, r.left, r.right]);\n"
        "  });\n"
        "  var svg = document.querySelectorAll('svg.tl')[1];\n"
        "  svg.parentNode.querySelector('.zoom button').click();\n"
        "  out.zoomed = svg.querySelector('.zs').getAttribute('transform');\n"
        "  var p = document.createElement('pre'); p.id = 'probe';\n"
        "  p.textContent = JSON.stringify(out); document.body.appendChild(p);\n"
        "});\n");
  const Outcome check = Python(
      "import json, os, re, subprocess, tempfile\n"
      "def chromium(page):\n"
      "    args = ['chromium', '--headless', '--disable-gpu', '--no-first-run',\n"
      "            '--disable-background-networking', '--disable-component-update',\n"
      "            '--disable-sync', '--enable-logging=stderr', '--v=0',\n"
      "            '--user-data-dir=' + tempfile.mkdtemp(dir='.'), '--window-size=1000,900',\n"
      "            '--dump-dom', 'file://' + os.path.abspath(page)]\n"
      "    if os.geteuid() == 0: args.insert(1, '--no-sandbox')\n"
      "    return subprocess.run(args, capture_output=True, text=True, timeout=120)\n"
      "plain = chromium('report.html')\n"
      "said = [l for l in plain.stderr.splitlines() if 'CONSOLE' in l or 'Uncaught' in l]\n"
      "assert not said, said\n"
      "assert 'class=\"zoom\"' in plain.stdout, 'the script made the zoom buttons'\n"
      "probe = '<script>' + open('probe.js').read() + '</script>'\n"
      "text = open('report.html', encoding='utf-8').read()\n"
      "open('probe.html', 'w', encoding='utf-8').write(text.replace('</body>', probe + "
      "'</body>'))\n"
      "seen = chromium('probe.html')\n"
      "m = re.search(r'<pre id=\"probe\">(.*?)</pre>', seen.stdout)\n"
      "assert m, seen.stdout[-400:]\n"
      "out = json.loads(m.group(1))\n"
      "assert out['width'] == 1000 and out['scroll'] <= 1000, out\n"
      "assert sorted(f[0] for f in out['failures']) == ['PRE', 'text'], out\n"
      "for tag, left, right in out['failures']:\n"
      "    assert left >= 0 and right <= 1000, out\n"
      "assert out['zoomed'].startswith('matrix(2 0 0 1 '), out\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

// Each scenario lists its steps with what became of them (the failed one with what was
// expected and seen, the steps after it not reached), failed scenarios open and passed ones
// folded, a "failed only" switch; the run's details and links to the files it wrote; every
// span and every piece of a chart's line has a hover text.
TEST_F(ReportTest, StepsDetailsLinksAndHoverTexts) {
  Write("known.yaml", KNOWN_SCENARIO);
  Write("failing.yaml", FAILING);
  ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "failing.yaml", "--report", "out/report.html", "--log",
                    "run.log", "--junit", "run.xml", "-j", "2"})
                .status,
            1);
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import html.parser, re, socket, xml.etree.ElementTree as E\n"
      "text = open('out/report.html', encoding='utf-8').read()\n"
      "class P(html.parser.HTMLParser):\n"
      "    def __init__(self):\n"
      "        super().__init__(); self.rows = []; self.details = []; self.links = []\n"
      "        self.cell = None; self.tr = None\n"
      "    def handle_starttag(self, tag, a):\n"
      "        a = dict(a)\n"
      "        if tag == 'details': self.details.append('open' in a)\n"
      "        if tag == 'tr': self.tr = [a.get('class')]; self.rows.append(self.tr)\n"
      "        if tag in ('td', 'th'): self.cell = ''\n"
      "        if tag == 'a' and 'href' in a: self.links.append(a['href'])\n"
      "    def handle_endtag(self, tag):\n"
      "        if tag in ('td', 'th') and self.tr is not None: self.tr.append(self.cell)\n"
      "        if tag in ('td', 'th'): self.cell = None\n"
      "    def handle_data(self, d):\n"
      "        if self.cell is not None: self.cell += d\n"
      "p = P(); p.feed(text)\n"
      "steps = [r for r in p.rows if r[0] in ('passed', 'failed', 'notreached')]\n"
      "fail = steps[-4:]\n"
      "assert [r[0] for r in fail] == ['passed', 'passed', 'failed', 'notreached'], fail\n"
      "f = fail[2]\n"
      "assert f[1:5] == ['6', 'expect-display: \"9999\"', 'failed', '0:00:05.001'], f\n"
      "assert f[6].startswith('2013-02-25 12:00'), f\n"
      "assert f[8] == '\"9999\"' and f[9].startswith('\"'), f\n"
      "assert fail[3][1:4] == ['7', 'wait: 1s', 'not reached'] and fail[3][4] == '', fail[3]\n"
      "known = steps[:7]\n"
      "assert all(r[0] == 'passed' for r in known) and known[0][6] == '2013-02-25 12:00:00', "
      "known\n"
      "assert p.details[0] is False and p.details[2] is True, p.details\n"
      "assert 'id=\"failed-only\"' in text and '#failed-only:checked~section.pass' in text\n"
      "details = {r[1]: r[2] for r in p.rows if len(r) == 3}\n"
      "assert details['vovsim'] and details['host'] == socket.gethostname(), details\n"
      "assert details['command'].startswith('vovsim run known.yaml failing.yaml'), details\n"
      "assert '--report out/report.html' in details['options'] and '-j 2' in details['options']\n"
      "assert re.match(r'[0-9.]+ s in all', details['wall time']), details\n"
      "for link in ['../run.xml', '../known.yaml', '../run.known.log', '../failing.yaml',\n"
      "             '../run.failing.log']:\n"
      "    assert link in p.links, (link, p.links)\n"
      "ns = '{http://www.w3.org/2000/svg}'\n"
      "for s in re.findall(r'<svg.*?</svg>', text, re.S):\n"
      "    root = E.fromstring(s)\n"
      "    shapes = [e for g in root.iter(ns + 'g') if g.get('class') == 'zs' for e in g\n"
      "              if e.tag in (ns + 'rect', ns + 'path')]\n"
      "    assert shapes and all(e.find(ns + 'title') is not None for e in shapes)\n"
      "    hovers = [e.find(ns + 'title').text for e in shapes if e.get('fill') == 'transparent']\n"
      "    assert any(re.match(r'water: 25\\.0 \\xb0C, 0:00:00 - ', h) for h in hovers), "
      "hovers[:5]\n"
      "    assert any(h.startswith('moon (PWM 0): ') for h in hovers), hovers[:5]\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

// The device clock's axis marks where the clock was set and where its rate changed, and
// no label repeats the one before it.
TEST_F(ReportTest, ClockJumpsAreMarksNotRepeatedLabels) {
  Write("clock.yaml",
        "name: clock\n"
        "clock: {date: 2013-02-25, time: \"12:00\"}\n"
        "steps:\n"
        "  - power: on\n"
        "  - wait: 20s\n"
        "  - clock: {date: 2013-02-25, time: \"11:59\"}\n"
        "  - wait: 20s\n"
        "  - set: {speed: 100}\n"
        "  - wait: 20s\n");
  ASSERT_EQ(Vovsim({"run", "clock.yaml", "--report", "clock.html"}).status, 0);
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import re, xml.etree.ElementTree as E\n"
      "text = open('clock.html', encoding='utf-8').read()\n"
      "ns = '{http://www.w3.org/2000/svg}'\n"
      "root = E.fromstring(re.search(r'<svg.*?</svg>', text, re.S).group(0))\n"
      "titles = [t.text for t in root.iter(ns + 'title') if t.text]\n"
      "sets = [t for t in titles if t.startswith('the device clock is set from 2013-02-25 "
      "12:00')]\n"
      "assert len(sets) == 1 and ' to 2013-02-25 11:59:' in sets[0], [t for t in titles if 'clock' "
      "in t]\n"
      "rates = [t for t in titles if t.startswith(\"the device clock's rate changes from 1 to "
      "100\")]\n"
      "assert len(rates) == 1, [t for t in titles if 'clock' in t]\n"
      "axis = max(float(t.get('y')) for t in root.iter(ns + 'text') if t.get('y'))\n"
      "labels = [t.text for t in root.iter(ns + 'text') if t.get('y') and float(t.get('y')) == "
      "axis\n"
      "          and t.get('text-anchor') == 'middle']\n"
      "assert len(labels) >= 3 and all(a != b for a, b in zip(labels, labels[1:])), labels\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

// The screenshots of a run are in the report as data; a failed comparison shows the
// reference and the differences beside the face.
TEST_F(ReportTest, ScreenshotsAreInsideTheReport) {
#ifndef VOVSIM_HAVE_QTGUI
  GTEST_SKIP() << "QtGui is not built: no screenshots";
#else
  const std::string face = std::string(VOVSIM_SOURCE_DIR) + "/scenarios/faces/power-up-all-lit.png";
  const std::string compare = "compare-with: \"" + face + "\"";
  Write("shots.yaml",
        "name: shots\n"
        "steps:\n"
        "  - power: on\n"
        "  - wait-display: {text: \"8.8.8.8.\", within: 1s}\n"
        "  - wait: 1400ms\n"
        "  - screenshot: {save: all-lit.png, " +
            compare +
            "}\n"
            "  - wait: 5s\n"
            "  - screenshot: {" +
            compare + "}\n");
  ASSERT_EQ(Vovsim({"run", "shots.yaml", "--report", "shots.html"}).status, 1);
  const std::string html = Read("shots.html");
  std::vector<std::string> alts;
  for (size_t at = html.find("<img alt=\""); at != std::string::npos;
       at = html.find("<img alt=\"", at + 1))
    alts.push_back(html.substr(at + 10, html.find('"', at + 10) - at - 10));
  ASSERT_EQ(alts.size(), 4u) << "the face twice, the reference and the differences";
  EXPECT_EQ(alts[0], "the face at line 6: all-lit.png");
  EXPECT_EQ(alts[1], "the face at line 8: " + face);
  EXPECT_EQ(alts[2], "the reference " + face);
  EXPECT_EQ(alts[3], "the differences");
  EXPECT_TRUE(Contains(html, "pixels differ (red)"));
  EXPECT_TRUE(Contains(html, "src=\"data:image/png;base64,iVBORw0KGgo")) << "PNG files";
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
