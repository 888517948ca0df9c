// vovsim run --vcd: the dump's decoded signals survive GTKWave's converters with their
// values at known times; each signal has at most one value per time stamp and only real
// changes are written; --vcd-signals chooses what the file holds; a name ending in .gz
// gives the same dump compressed; the translate filter names every mode.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace runnertest {
namespace {

using VcdTest = RunnerTest;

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
TEST_F(VcdTest, DecodedSignalsSurviveTheWaveformConverters) {
  Write("known.yaml", KNOWN_SCENARIO);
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
  EXPECT_TRUE(Contains(vcd, "#0\n$dumpvars\nb00000000 !\n")) << "the raw values first, as before";
  EXPECT_TRUE(Contains(vcd, "b000 <\n$end\n")) << "the mode at the end of time 0: startup";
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

// Every time stamp of the dump: the signals written at it, in order.
struct Stamps {
  std::vector<std::string> header;  // the $var lines
  std::vector<std::pair<long long, std::vector<std::pair<std::string, std::string>>>> at;
};

Stamps ReadStamps(const std::string &text) {
  Stamps s;
  std::istringstream in(text);
  bool body = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("$var", 0) == 0) s.header.push_back(line);
    if (line == "$enddefinitions $end") body = true;
    if (!body || line.empty() || line[0] == '$') continue;
    if (line[0] == '#') {
      s.at.push_back({std::stoll(line.substr(1)), {}});
    } else if (!s.at.empty()) {
      const size_t blank = line.find(' ');
      const std::string id = blank == std::string::npos ? line.substr(1) : line.substr(blank + 1);
      const std::string value =
          blank == std::string::npos ? line.substr(0, 1) : line.substr(0, blank);
      s.at.back().second.push_back({id, value});
    }
  }
  return s;
}

// scenarios/02 wrote port 2 twice in almost every time stamp (the select lines low, then
// one high): now each signal has one value per time stamp, each a real change, and the
// times rise.
TEST_F(VcdTest, EachSignalChangesAtMostOncePerTimeStamp) {
  const std::string scenario = std::string(VOVSIM_SOURCE_DIR) + "/scenarios/02_heater_event.yaml";
  ASSERT_EQ(Vovsim({"run", scenario, "--vcd", "heater.vcd"}).status, 0);
  const Stamps s = ReadStamps(Read("heater.vcd"));
  ASSERT_GT(s.at.size(), 100000u);
  std::map<std::string, std::string> last;
  long long before = -1;
  size_t twice = 0, unchanged = 0, empty = 0;
  for (size_t k = 0; k < s.at.size(); ++k) {
    const auto &[t, values] = s.at[k];
    EXPECT_GT(t, before);
    before = t;
    if (values.empty() && k + 1 < s.at.size()) ++empty;  // only the end stands alone
    std::set<std::string> seen;
    for (const auto &[id, value] : values) {
      twice += !seen.insert(id).second;
      if (k > 0) unchanged += last[id] == value;
      last[id] = value;
    }
  }
  EXPECT_EQ(twice, 0u);
  EXPECT_EQ(unchanged, 0u);
  EXPECT_EQ(empty, 0u);
}

// --vcd-signals: the header declares only what was chosen, and nothing else is written;
// a wrong list is refused before anything runs.
TEST_F(VcdTest, ChosenSignalsAloneAreInTheFile) {
  Write("known.yaml", KNOWN_SCENARIO);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "--vcd", "some.vcd", "--vcd-signals", "lamps,temps,port1"})
                .status,
            0);
  const Stamps s = ReadStamps(Read("some.vcd"));
  std::set<std::string> ids, names;
  for (const std::string &var : s.header) {
    std::istringstream words(var);
    std::string dollar, kind, width, id, name;
    words >> dollar >> kind >> width >> id >> name;
    ids.insert(id);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 19u);
  EXPECT_EQ(names.count("port1"), 1u);
  EXPECT_EQ(names.count("lamp_Sens_1"), 1u);
  EXPECT_EQ(names.count("water_temp_C"), 1u);
  EXPECT_EQ(names.count("port2"), 0u);
  EXPECT_EQ(names.count("mode"), 0u);
  size_t values = 0;
  for (const auto &[t, at] : s.at)
    for (const auto &[id, value] : at) {
      EXPECT_EQ(ids.count(id), 1u) << id << " at " << t;
      ++values;
    }
  EXPECT_GT(values, 1000u);

  struct Refused {
    std::vector<std::string> args;
    const char *says;
  };
  const Refused refused[] = {
      {{"--vcd", "x.vcd", "--vcd-signals", "lamp"}, "--vcd-signals: `lamp` is neither a group"},
      {{"--vcd", "x.vcd", "--vcd-signals", "lamps,,mode"}, "--vcd-signals: an empty name"},
      {{"--vcd-signals", "lamps"}, "--vcd-signals needs --vcd FILE"},
  };
  for (const Refused &r : refused) {
    std::vector<std::string> args = {"run", "known.yaml"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const Outcome o = Vovsim(args);
    EXPECT_EQ(o.status, 2) << r.says;
    EXPECT_TRUE(Contains(o.err, r.says)) << o.err;
  }
}

// FILE.vcd.gz is the same dump, gzip-compressed, and the same bytes on every run.
TEST_F(VcdTest, GzNameWritesTheSameDumpCompressed) {
  Write("known.yaml", KNOWN_SCENARIO);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "--vcd", "k.vcd"}).status, 0);
  ASSERT_EQ(Vovsim({"run", "known.yaml", "--vcd", "k.vcd.gz"}).status, 0);
  const std::string gz = Read("k.vcd.gz");
  ASSERT_GT(gz.size(), 10u);
  EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b");
  EXPECT_LT(gz.size() * 5, Read("k.vcd").size());
  ASSERT_EQ(Vovsim({"run", "known.yaml", "--vcd", "again.vcd.gz"}).status, 0);
  EXPECT_EQ(Read("again.vcd.gz"), gz) << "no time or name in the gzip header";
  if (!fwtest::HaveProgram("gzip")) GTEST_SKIP() << "gzip is not installed";
  const Outcome unpacked =
      fwtest::RunCommand({.program = "gzip", .args = {"-dc", "k.vcd.gz"}, .dir = dir_.Path()});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_TRUE(unpacked.out == Read("k.vcd")) << "the dump differs once unpacked";
}

// GTKWave's translate filter for the mode signal names each value the dump gives it.
TEST(VcdModeNames, TranslateFilterNamesEveryMode) {
  std::ifstream in(std::string(VOVSIM_SOURCE_DIR) + "/sim/headless/vcd-mode-names.filter");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0 startup\n1 automatic\n2 stop\n3 pause\n4 off\n");
}

}  // namespace
}  // namespace runnertest
