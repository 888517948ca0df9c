// The vovsim program from the outside: exit statuses, failure reports with file and line,
// load-time refusal of malformed scenarios, the parameter listing after a power cycle,
// repeatable logs and dumps, the time limit, the JUnit report and the screenshots.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/data.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

const char SCENARIO_HEADER[] =
    "name: case\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n";

// ---------------------------------------------------------------- failures while running

struct FailureCase {
  const char *name;
  const char *header;  // extra header lines before `steps:`
  const char *steps;   // the steps, the failing one on `line`
  // Counted from 1 in the assembled file. The test uses it both for the expected location and to
  // fetch the step's source text, so it must point at the line with the step's dash.
  int line;
  const char *seen;  // a part of the report
};

// The header takes three lines: the first step is on line 4, with an extra header line 5.
const FailureCase FAILURES[] = {
    {"display", "", "  - power: on\n  - wait: 10s\n  - expect-display: \"9999\"\n", 6,
     "expected \"9999\", seen \""},
    {"wait for the display", "", "  - power: on\n  - wait-display: {text: \"9999\", within: 2s}\n",
     5, "expected \"9999\" within 0:00:02.000, seen"},
    {"lamp", "", "  - power: on\n  - wait: 10s\n  - expect-lamp: {Night: on}\n", 6,
     "Night: expected on, seen off"},
    {"parameter", "",
     "  - power: on\n  - wait: 10s\n  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n", 6,
     "EE_ID_TARGET_AQUA_TEMP: expected 27.0, seen 26.0 (0x0104)"},
    {"log line", "", "  - power: on\n  - wait: 10s\n  - expect-log: {event: State, value: 3}\n", 6,
     "expected a log line \"State\" 3 since the step at line 5, seen 2 other State lines"},
    {"disabled Reset", "", "  - reset\n", 4,
     "the Reset button is disabled while the device is off"},
    {"disabled water slider", "autotemp: on\n", "  - set: {water: 26.0}\n", 5,
     "the Aqua Temp slider is disabled while Auto Temp is on"},
    {"power on twice", "", "  - power: on\n  - power: on\n", 5, "the device is already on"},
};

TEST_F(RunnerTest, WrongExpectationFailsWithFileLineStepExpectedSeenAndVirtualTime) {
  for (const FailureCase &c : FAILURES) {
    SCOPED_TRACE(c.name);
    // Builds the header by hand instead of using SCENARIO_HEADER, because a row's extra header
    // line has to go in before the steps key.
    const std::string text =
        std::string("name: case\nclock: {date: 2013-02-25, time: \"12:00\"}\n") + c.header +
        "steps:\n" + c.steps;
    Write("case.yaml", text);
    const Outcome o = Vovsim({"run", "case.yaml"});
    EXPECT_EQ(o.status, 1);
    std::istringstream lines(text);
    std::string source;
    // Reads up to the failing line, so that source ends up holding that line. Cutting it behind
    // the dash leaves the step as the report echoes it, for example "reset" from "  - reset". This
    // works for steps written on one line.
    for (int i = 0; i < c.line; ++i) std::getline(lines, source);
    source = source.substr(source.find("- ") + 2);
    EXPECT_TRUE(Contains(o.err, "case.yaml:" + std::to_string(c.line) + ": " + source)) << o.err;
    EXPECT_TRUE(Contains(o.err, c.seen)) << o.err;
    // A report tells both clocks: the virtual time passed and the device's own date, which the
    // header set.
    EXPECT_TRUE(Contains(o.err, "of virtual time, device clock 2013-02-25")) << o.err;
    EXPECT_TRUE(Contains(o.out, "FAIL  case.yaml")) << o.out;
  }
}

// ---------------------------------------------------------------- refused at load time

struct MalformedCase {
  const char *name;
  const char *text;
  int line;
  const char *what;
};

const MalformedCase MALFORMED[] = {
    // steps, the bad one on line 4
    {"unknown step", "name: x\nsteps:\n  - power: on\n  - jump: 3\n", 4, "unknown step `jump`"},
    {"unknown key", "name: x\nsteps:\n  - power: on\n  - press: Enterr\n", 4,
     "unknown key `Enterr`"},
    {"unknown lamp", "name: x\nsteps:\n  - power: on\n  - expect-lamp: {Haeter: on}\n", 4,
     "unknown lamp `Haeter`"},
    {"lamp state", "name: x\nsteps:\n  - power: on\n  - expect-lamp: {Heater: dim}\n", 4,
     "is not on, off, blinking, flashing or blipping"},
    {"unknown parameter", "name: x\nsteps:\n  - power: on\n  - expect-param: {EE_ID_NOPE: 1}\n", 4,
     "unknown parameter `EE_ID_NOPE`"},
    {"time in another notation",
     "name: x\nsteps:\n  - power: on\n  - expect-param: {EE_ID_MORNING_TIME: 7.30}\n", 4,
     "`7.30` is not a time hh:mm"},
    {"date outside the device's years",
     "name: x\nsteps:\n  - power: on\n  - expect-param: {EE_ID_FAN_DATE: 2026-01-01}\n", 4,
     "is not a date yyyy-mm-dd of 2010..2025"},
    {"duration without unit", "name: x\nsteps:\n  - power: on\n  - wait: 5\n", 4,
     "`5` is not a duration"},
    {"duration in words", "name: x\nsteps:\n  - power: on\n  - wait: 5 seconds\n", 4,
     "is not a duration"},
    {"temperature outside the slider", "name: x\nsteps:\n  - power: on\n  - set: {water: 50.0}\n",
     4, "outside the slider's range 15.0..45.0"},
    {"display character", "name: x\nsteps:\n  - power: on\n  - expect-display: \"BBBB\"\n", 4,
     "cannot show `B`"},
    {"display length", "name: x\nsteps:\n  - power: on\n  - expect-display: \"123\"\n", 4,
     "is not four display characters"},
    {"hold shorter than a click",
     "name: x\nsteps:\n  - power: on\n  - hold: {key: Up, for: 100ms}\n", 4, "at least 200ms"},
    {"speed beyond the Speed control", "name: x\nsteps:\n  - power: on\n  - set: {speed: 500}\n", 4,
     "1..200"},
    {"log value the log never writes",
     "name: x\nsteps:\n  - power: on\n  - expect-log: {event: AquaT, value: \"25\"}\n", 4,
     "never appears in a AquaT line"},
    {"unknown log event", "name: x\nsteps:\n  - power: on\n  - expect-log: {event: Foo}\n", 4,
     "unknown log event `Foo`"},
    {"impossible date", "name: x\nsteps:\n  - power: on\n  - clock: {date: 2013-02-30}\n", 4,
     "is not a date"},
    {"missing picture",
     "name: x\nsteps:\n  - power: on\n  - screenshot: {compare-with: none.png}\n", 4,
     "cannot read the picture"},
    {"not YAML", "name: x\nsteps:\n  - power: on\n  - press: [Up\n", 5, "not valid YAML"},
    // the header
    {"unknown header key", "name: x\ncolour: red\nsteps:\n  - power: on\n", 2,
     "unknown header key `colour`"},
    {"header speed", "name: x\nspeed: 2000\nsteps:\n  - power: on\n", 2,
     "`2000` is not a whole number in 1..1000"},
    {"missing configuration", "name: x\nconfig: nowhere.cfg\nsteps:\n  - power: on\n", 2,
     "cannot read the configuration file"},
    {"no steps", "name: x\n", 1, "no `steps:` list"},
};

TEST_F(RunnerTest, MalformedScenarioIsRefusedWithFileAndLineAndNothingRuns) {
  Write("good.yaml", std::string(SCENARIO_HEADER) + "  - power: on\n  - wait: 1s\n");
  for (const MalformedCase &c : MALFORMED) {
    SCOPED_TRACE(c.name);
    Write("bad.yaml", c.text);
    // The good scenario comes first on purpose. If files were loaded and run one at a time, it
    // would already have run and printed its result before the bad one was noticed.
    const Outcome o = Vovsim({"run", "good.yaml", "bad.yaml"});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(Contains(o.err, "bad.yaml:" + std::to_string(c.line) + ": ")) << o.err;
    EXPECT_TRUE(Contains(o.err, c.what)) << o.err;
    EXPECT_TRUE(Contains(o.err, "nothing was run")) << o.err;
    EXPECT_EQ(o.out, "") << "not even the good scenario runs";
  }
}

TEST_F(RunnerTest, BadCommandLinesAreRefusedWithTheUsage) {
  // A valid scenario, so that the rows naming it are refused for their options alone.
  Write("good.yaml", std::string(SCENARIO_HEADER) + "  - wait: 1s\n");
  // No command at all, an unknown one, run without a file, a limit that is no duration, an unknown
  // option, an option lacking its value, and missing files for both commands.
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{{},
                                             {"fly"},
                                             {"run"},
                                             {"run", "good.yaml", "--timeout", "soon"},
                                             {"run", "good.yaml", "--colour", "red"},
                                             {"run", "good.yaml", "--log"},
                                             {"run", "missing.yaml"},
                                             {"params", "--config", "missing.cfg"}}) {
    // Serves as the trace text, since these rows have no name of their own.
    std::string joined;
    for (const std::string &a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Outcome o = Vovsim(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err, "");
  }
}

// ---------------------------------------------------------------- params

struct ParamRow {
  // The decoded value, the stored word as four hex digits, and the note on the allowed range,
  // which is empty when the value lies within it.
  std::string value, raw, remark;
};

// The rows of `vovsim params`, by parameter name.
std::map<std::string, ParamRow> ParamRows(const std::string &out) {
  // The groups are index, name, value, raw word and an optional remark. The value is matched
  // lazily because it may contain blanks, as in "60 s"; it ends before the first word of exactly
  // four hex digits.
  static const std::regex row(
      R"(^ *(\d+)  (EE_ID_[A-Z0-9_]+) +(.*?) +(0x[0-9A-F]{4})(?: +(.*))?$)");
  std::map<std::string, ParamRow> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // Lines of another shape, such as the closing summary, are passed over. A missing remark
    // becomes an empty string. A name listed twice would overwrite its row, which the caller's
    // check of the row count would reveal.
    if (std::regex_match(line, m, row)) rows[m[2]] = {m[3], m[4], m[5]};
  }
  return rows;
}

TEST_F(RunnerTest, ParamsOfAFreshConfigurationAfterOnePowerCycleAreTheFactoryDefaults) {
  Write("cycle.yaml",
        std::string(SCENARIO_HEADER) + "  - power: on\n  - wait: 10s\n  - power: off\n");
  // kept.cfg does not exist before this run, so the device starts without stored parameters; the
  // params command further down reads what the run left in it.
  const Outcome run = Vovsim({"run", "cycle.yaml", "--config", "kept.cfg", "--log", "cycle.log"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string log = Read("cycle.log");
  // A result of 0 from rfind with start 0 means that the log begins with this text.
  EXPECT_EQ(log.rfind("2013.02.25\t12:00:00\tLogON\t1\t\n", 0), 0u) << log.substr(0, 80);
  // The closing line is exactly 30 characters long: 10 for the date, 8 for the time, 6 for LogOFF,
  // one for the value, four tabs and the line end. So LogOFF has to be in the last line.
  EXPECT_TRUE(Contains(log.substr(log.size() - 30), "\tLogOFF\t1\t\n"));
  EXPECT_TRUE(Contains(Read("kept.cfg"), "AquaTemp=250")) << "power off saved the panel's settings";

  const Outcome params = Vovsim({"params", "--config", "kept.cfg"});
  ASSERT_EQ(params.status, 0) << params.err;
  const auto rows = ParamRows(params.out);
  // One row per parameter, with no name lost or repeated. Without this the checks below could run
  // on a listing that is incomplete.
  ASSERT_EQ(rows.size(), static_cast<size_t>(PARAM_COUNT)) << params.out;

  // What the first run itself writes: the options' "service dates initialised" bit, the
  // service dates, the two sensors taught, alarm 12 for the defaults, and the next fan
  // and air-pump runs at 12:00 plus their periods and run times (the dates stay, being
  // below their minimum).
  const std::map<std::string, std::string> firstRun = {
      {"EE_ID_OPTIONS", "0x73D3"},
      {"EE_ID_ALARM_CODE", "0x1000"},
      {"EE_ID_LATCH_ALARM_CODE", "0x1000"},
      {"EE_ID_TEMP_SENSOR_1_ADDR", "0x0002"},
      {"EE_ID_TEMP_SENSOR_1_ADDR_3", "0x0002"},
      {"EE_ID_TEMP_SENSOR_2_ADDR", "0x0001"},
      {"EE_ID_FAN_TIME", "0x1001"},
      {"EE_ID_AIR_TIME", "0x0E05"},
  };
  for (int i = 0; i < PARAM_COUNT; ++i) {
    const ParamDef &p = ParamTable[i];
    SCOPED_TRACE(p.name);
    const auto found = rows.find(p.name);
    ASSERT_NE(found, rows.end());
    const std::string name = p.name;
    // Seven bytes are needed: "0x", four digits and the terminating zero. The digits are upper
    // case like those in the listing, because the two are compared as text.
    char def[16];
    std::snprintf(def, sizeof def, "0x%04X", p.def);
    // The exact values must be tried first: three of these names also contain TEMP_SENSOR and
    // would otherwise pass with any non-zero word.
    if (firstRun.count(name) != 0) {
      EXPECT_EQ(found->second.raw, firstRun.at(name));
    } else if (name.find("TEMP_SENSOR") != std::string::npos) {
      EXPECT_NE(found->second.raw, "0x0000") << "taught";
    } else if (p.kind == KIND_DATE && name.find("SERVICE_") != std::string::npos) {
      // Checks the decade and nothing finer: a year from 2010 to 2019 passes, while an unset date
      // or one printed as raw hex does not.
      EXPECT_TRUE(found->second.value.rfind("201", 0) == 0) << "scheduled from a date long past";
    } else {
      EXPECT_EQ(found->second.raw, def);
    }
  }
  // Decoded by kind, with the four defaults below their minimum marked.
  EXPECT_EQ(rows.at("EE_ID_MORNING_TIME").value, "07:30");
  // Stored as 260 tenths of a degree; the decoded column shows degrees.
  EXPECT_EQ(rows.at("EE_ID_TARGET_AQUA_TEMP").value, "26.0");
  EXPECT_EQ(rows.at("EE_ID_END_ADAPTATION_DATE").value, "none");
  EXPECT_EQ(rows.at("EE_ID_MIN_HEATER_TIME").value, "60 s");
  EXPECT_EQ(rows.at("EE_ID_ILL_FISH_ADAPTATION_TIME").value, "168 h");
  EXPECT_EQ(rows.at("EE_ID_SERVICE_CHANGE_LAMP_PERIOD").value, "300 d");
  EXPECT_EQ(rows.at("EE_ID_DEVICE_CPU").value, "0x3D");
  EXPECT_EQ(rows.at("EE_ID_USER_DATE").value, "2013-02-23");
  // The factory date lies before the lowest date allowed, so a default can carry a remark. It is
  // one of the four counted at the end.
  EXPECT_EQ(rows.at("EE_ID_USER_DATE").remark, "outside 2013-05-31..2025-12-31");
  EXPECT_EQ(rows.at("EE_ID_MORNING_TIME").remark, "");
  EXPECT_TRUE(Contains(params.out, "4 of 97 values outside their range")) << params.out;
}

TEST_F(RunnerTest, ParamsOfAnEmptyConfigurationShowAnErasedEepromAllOutOfRange) {
  // The file has panel settings but no parameter bytes. Each missing byte reads as 255, so every
  // parameter word becomes 0xFFFF.
  Write("empty.cfg", "[UserData]\nAquaTemp=250\n");
  const Outcome o = Vovsim({"params", "--config", "empty.cfg"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "every byte reads 255"));
  const auto rows = ParamRows(o.out);
  EXPECT_EQ(rows.at("EE_ID_EE_VERSION").remark, "outside 5..5");
  EXPECT_EQ(rows.at("EE_ID_TEMP_SENSOR_1_ADDR").remark, "")
      << "the address words accept every value";
  // The other eight of the 97 accept 0xFFFF, among them the sensor address words checked above.
  EXPECT_TRUE(Contains(o.out, "89 of 97 values outside their range")) << o.out;
  EXPECT_EQ(Read("empty.cfg"), "[UserData]\nAquaTemp=250\n") << "reading changes nothing";
}

// ---------------------------------------------------------------- repeatable outputs

TEST_F(RunnerTest, TwoRunsGiveIdenticalLogsAndValueChangeDumps) {
  // Two power-ons with a key press and a power off between them, so the comparison also covers
  // what is carried from one run of the device into the next.
  Write("twice.yaml",
        std::string(SCENARIO_HEADER) +
            "  - power: on\n  - wait: 8s\n  - press: Heater\n  - wait: 5s\n  - power: off\n"
            "  - wait: 1s\n  - power: on\n  - wait: 4s\n");
  // Both runs take the same scenario and differ just in the names of their outputs, so the files
  // can be compared byte for byte.
  ASSERT_EQ(Vovsim({"run", "twice.yaml", "--log", "a.log", "--vcd", "a.vcd"}).status, 0);
  ASSERT_EQ(Vovsim({"run", "twice.yaml", "--log", "b.log", "--vcd", "b.vcd"}).status, 0);
  const std::string log = Read("a.log"), vcd = Read("a.vcd");
  EXPECT_EQ(log, Read("b.log"));
  EXPECT_EQ(vcd, Read("b.vcd"));

  // Both power-ons' files, in order.
  EXPECT_EQ(log.rfind("2013.02.25\t12:00:00\tLogON", 0), 0u);
  EXPECT_NE(log.find("\tLogON\t", 10), std::string::npos);
  // A dated line directly behind LogOFF shows that the log goes on with the second power-on and
  // was not started afresh.
  EXPECT_TRUE(Contains(log, "\tLogOFF\t1\t\n2013.02.25"));
  // A dump a waveform viewer reads: the header, then time stamps that only increase.
  EXPECT_TRUE(Contains(vcd, "$timescale 1us $end"));
  // In a value change dump each signal gets a short code that later lines use in place of its
  // name: the exclamation mark stands for port0 and the ampersand for adc0.
  EXPECT_TRUE(Contains(vcd, "$var wire 8 ! port0 [7:0] $end"));
  EXPECT_TRUE(Contains(vcd, "$var wire 10 & adc0 [9:0] $end"));
  EXPECT_TRUE(Contains(vcd, "$enddefinitions $end"));
  // Binary 1100001001 is 512 + 256 + 8 + 1 = 777, and the ampersand is the code declared for adc0
  // above.
  EXPECT_TRUE(Contains(vcd, "b1100001001 &\n")) << "the Heater key's level 777 on analog channel 0";
  std::istringstream in(vcd);
  // One below the smallest possible stamp, so a dump that starts at time 0 passes the first
  // comparison.
  long long last = -1;
  int stamps = 0;
  for (std::string line; std::getline(in, line);) {
    // Lines that start with a number sign are the time stamps; declarations and value changes are
    // skipped.
    if (line.empty() || line[0] != '#') continue;
    const long long t = std::stoll(line.substr(1));
    // Strictly greater, so changes at the same moment have to share one stamp instead of repeating
    // it.
    EXPECT_GT(t, last);
    last = t;
    ++stamps;
  }
  // Keeps the loop from passing on a dump with few or no stamps.
  EXPECT_GT(stamps, 1000);
}

TEST_F(RunnerTest, VirtualTimeLimitRunningOutFirstGivesExitStatus3) {
  Write("long.yaml", std::string(SCENARIO_HEADER) + "  - power: on\n  - wait: 1h\n");
  const Outcome o = Vovsim({"run", "long.yaml", "--timeout", "10s"});
  // Has its own status, and its own TIME mark in the output, so that running out of time is not
  // mistaken for a failed expectation.
  EXPECT_EQ(o.status, 3);
  EXPECT_TRUE(
      Contains(o.err, "the virtual-time limit of 0:00:10.000 ran out during line 5: wait: 1h"))
      << o.err;
  EXPECT_TRUE(Contains(o.out, "TIME  long.yaml"));
}

TEST_F(RunnerTest, JUnitReportHasOneTestCasePerScenarioAndOutputsAreNamedPerScenario) {
  Write("pass.yaml", std::string(SCENARIO_HEADER) + "  - power: on\n  - wait: 5s\n");
  Write("fail.yaml", std::string(SCENARIO_HEADER) +
                         "  - power: on\n  - wait: 5s\n  - expect-display: \"9999\"\n");
  // One log name is given for two scenarios, so the scenario's file name is put in before the
  // extension: run.log becomes run.pass.log and run.fail.log. Otherwise both would claim the same
  // file.
  const Outcome o =
      Vovsim({"run", "pass.yaml", "fail.yaml", "--junit", "report.xml", "--log", "run.log"});
  EXPECT_EQ(o.status, 1);
  const std::string xml = Read("report.xml");
  EXPECT_TRUE(Contains(xml, "<testsuite name=\"vovsim\" tests=\"2\" failures=\"1\"")) << xml;
  // The class name comes from the file name and the case name from the header. Both scenarios are
  // named "case", so the file is what tells them apart in the report.
  EXPECT_TRUE(
      Contains(xml, "<testcase classname=\"vovsim.pass\" name=\"case\" file=\"pass.yaml\""));
  // The quotes of the step are escaped because the message is an XML attribute.
  EXPECT_TRUE(Contains(
      xml,
      "<failure type=\"expectation\" message=\"fail.yaml:6: expect-display: &quot;9999&quot;\""))
      << xml;
  EXPECT_TRUE(Contains(Read("run.pass.log"), "\tLogON\t"));
  EXPECT_TRUE(Contains(Read("run.fail.log"), "\tLogON\t"));
  EXPECT_TRUE(Contains(o.out, "vovsim: 2 scenarios: 1 passed, 1 failed;")) << o.out;
  // Looks for the wording alone, since the figure changes with the machine.
  EXPECT_TRUE(Contains(o.out, "virtual ms per wall ms")) << "the speed report";
}

// ---------------------------------------------------------------- screenshots

// The trace shows the face from the panel's first status refresh on, also while the
// device is off and the run leaps over the idle stretches between expiries.
TEST_F(RunnerTest, TheTraceBeginsAtTheFirstStatusRefreshWithTheDeviceOff) {
  Write("off.yaml",
        std::string(SCENARIO_HEADER) +
            "  - wait: 3s\n  - power: on\n  - wait-display: {text: \"8.8.8.8.\", within: 1s}\n");
  const Outcome run = Vovsim({"run", "off.yaml", "--trace"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.rfind(" 0:00:00.100  2013-02-25 12:00:00  \"    \"  lamps: ", 0), 0u)
      << run.err;
  EXPECT_TRUE(
      std::regex_search(run.err, std::regex(R"(\n 0:00:03\.[0-9]{3}  \S+ \S+  "8\.8\.8\.8\.")")))
      << run.err;
}

TEST_F(RunnerTest, ScreenshotComparisonPassesOnTheSameFaceAndCountsDifferingPixels) {
#ifndef VOVSIM_HAVE_QTGUI
  GTEST_SKIP() << "vovsim is built without QtGui";
#endif
  Write("save.yaml", std::string(SCENARIO_HEADER) + "  - screenshot: {save: off.png}\n");
  ASSERT_EQ(Vovsim({"run", "save.yaml", "--shots", "shots #1"}).status, 0);
  const std::string png = Read("shots #1/off.png");
  ASSERT_EQ(png.substr(1, 3), "PNG");
  // A `#` within quotes is the file's name, not a comment; the comment after it is left out.
  Write("compare.yaml", std::string(SCENARIO_HEADER) +
                            "  - screenshot: {compare-with: 'shots #1/off.png'}\n"
                            "  - power: on\n  - wait: 5s\n"
                            "  - screenshot: {compare-with: \"shots #1/off.png\"}  # lit\n");
  const Outcome o = Vovsim({"run", "compare.yaml"});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err, "compare.yaml:7: screenshot: {compare-with: \"shots #1/off.png\"}\n"))
      << o.err;
  const std::regex differs(R"(the face differs from .*shots #1/off\.png in (\d+) pixels)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.err, m, differs)) << o.err;
  EXPECT_GT(std::stol(m[1]), 100);
  // Drawn again at the same virtual moment, the face is the same to the pixel.
  ASSERT_EQ(Vovsim({"run", "save.yaml", "--shots", "again"}).status, 0);
  EXPECT_EQ(Read("again/off.png"), png);
}

// A vovsim whose pictures module is missing (or that was built without QtGui) runs
// everything else: the screenshot step is reported unavailable, the scenario passes, and a
// PNG plot is refused with the reason; the SVG plot needs no module.
TEST_F(RunnerTest, WithoutThePicturesModuleScreenshotsAreUnavailableAndTheRestRuns) {
  std::filesystem::create_directories(Path("alone/bin"));
  std::filesystem::copy_file(VOVSIM_PROGRAM, Path("alone/bin/vovsim"));
  const std::string alone = Path("alone/bin/vovsim");
#ifdef VOVSIM_HAVE_QTGUI
  const std::string why = "vovsim cannot load its pictures module: " + Path("alone/lib");
#else
  const std::string why = "vovsim was built without QtGui";
#endif
  Write("shot.yaml", std::string(SCENARIO_HEADER) +
                         "  - power: on\n  - wait: 2s\n  - screenshot: {save: on.png}\n");
  const Outcome run = Tool(alone, {"run", "shot.yaml", "--shots", "shots", "--log", "run.log"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "shot.yaml:6: screenshot unavailable: " + why)) << run.out;
  EXPECT_TRUE(Contains(run.out, "1 passed, 1 screenshot steps unavailable")) << run.out;
  EXPECT_FALSE(std::filesystem::exists(Path("shots/on.png")));
  const Outcome png = Tool(alone, {"plot", "run.log", "-o", "day.png"});
  EXPECT_EQ(png.status, 2) << png.out;
  EXPECT_TRUE(Contains(png.out, "vovsim plot: day.png: a PNG cannot be drawn: " + why)) << png.out;
  EXPECT_FALSE(std::filesystem::exists(Path("day.png")));
  EXPECT_EQ(Tool(alone, {"plot", "run.log", "-o", "day.svg"}).status, 0);
}

// With `within` the face is compared as it changes until it matches: the lamps of the
// start-up light one by one, 90 ms apart, and all are lit 1.38 s after the digits.
TEST_F(RunnerTest, AScreenshotWithinWaitsForTheFaceToMatch) {
#ifndef VOVSIM_HAVE_QTGUI
  GTEST_SKIP() << "vovsim is built without QtGui";
#endif
  const std::string reference =
      std::string(VOVSIM_SOURCE_DIR) + "/scenarios/faces/power-up-all-lit.png";
  const auto run = [&](const std::string &within) {
    Write("lit.yaml", std::string(SCENARIO_HEADER) +
                          "  - power: on\n  - wait-display: {text: \"8.8.8.8.\", within: 1s}\n"
                          "  - wait: 200ms\n  - screenshot: {save: lit.png, compare-with: " +
                          reference + ", within: " + within +
                          "}\n  - wait-display: {text: \"U.1.2.0.\", within: 1s}\n");
    return Vovsim({"run", "lit.yaml", "--shots", "shots"});
  };
  const Outcome green = run("2s");
  EXPECT_EQ(green.status, 0) << green.out << green.err;
  std::ifstream in(reference, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(Read("shots/lit.png"), expected);
  const Outcome early = run("1s");
  EXPECT_EQ(early.status, 1);
  EXPECT_TRUE(std::regex_search(
      early.err, std::regex(R"(the face differs from .*power-up-all-lit\.png in \d+ pixels? after )"
                            R"(0:00:01\.000\n  at 0:00:02\.145 of virtual time)")))
      << early.err;

  Write("bad.yaml", std::string(SCENARIO_HEADER) + "  - screenshot: {save: x.png, within: 1s}\n");
  const Outcome bad = Vovsim({"run", "bad.yaml"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(Contains(bad.err, "screenshot: within needs compare-with")) << bad.err;
}

}  // namespace
}  // namespace runnertest
