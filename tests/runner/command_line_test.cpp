// vovsim's command line: one table of commands and options, from which come the parser,
// `vovsim --help`, the manual page and the bash completion. The help names every command
// and option of the table; the manual page (as built) lists each command's options and
// the completion (as built, run in bash) offers them; the parser reads every spelling of
// an option and refuses a wrong line with the same words as before.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

namespace cli = vovsim::cli;
using Names = std::set<std::string>;

// The names of the options of these commands (in the synopsis, or not).
Names OptionNames(unsigned commands, bool inSynopsis) {
  Names names;
  for (const cli::OptionSpec &o : cli::Options())
    if ((o.commands & commands) != 0 && cli::InSynopsis(o) == inSynopsis)
      for (const char *name : o.names)
        if (name != nullptr) names.insert(name);
  return names;
}

// The words of a text that start with "-", without the punctuation around them.
Names DashWords(const std::string &text) {
  Names words;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    const size_t from = w.find_first_not_of("[(|");
    const size_t to = w.find_last_not_of("]),|.;:");
    if (from == std::string::npos || to == std::string::npos || to < from) continue;
    w = w.substr(from, to + 1 - from);
    if (w.size() > 1 && w[0] == '-') words.insert(w.substr(0, w.find('=')));
  }
  return words;
}

// The options of each section of the manual page's OPTIONS: the names in the tag line
// after every ".TP", by the ".SS" heading above it.
std::map<std::string, Names> ManualOptions(const std::string &page) {
  std::map<std::string, Names> sections;
  std::istringstream in(page.substr(page.find("\n.SH OPTIONS\n")));
  static const std::regex name(R"(\\-(\\-)?[a-z]+(\\-[a-z]+)*)");
  std::string section, line;
  bool tag = false;
  while (std::getline(in, line) && (line.rfind(".SH ", 0) != 0 || line == ".SH OPTIONS")) {
    if (line.rfind(".SS ", 0) == 0) section = line.substr(4);
    if (tag)
      for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m)
        sections[section].insert(std::regex_replace(m->str(), std::regex(R"(\\-)"), "-"));
    tag = line == ".TP";
  }
  return sections;
}

class CommandLineTest : public RunnerTest {
 protected:
  // What the built completion offers for the last of `words`, run in the test's folder.
  Names Complete(const std::vector<std::string> &words) const {
    std::string command = "cd '" + dir_.Path() +
                          "' && bash -c 'source \"$0\"; COMP_WORDS=(\"$@\"); "
                          "COMP_CWORD=$(($# - 1)); _vovsim; printf \"%s\\n\" "
                          "\"${COMPREPLY[@]}\"' '" VOVSIM_COMPLETION "'";
    for (const std::string &w : words) command += " '" + w + "'";
    Names offered;
    FILE *shell = popen(command.c_str(), "r");
    if (shell == nullptr) return offered;
    char line[512];
    while (std::fgets(line, sizeof line, shell) != nullptr) {
      std::string word = line;
      if (!word.empty() && word.back() == '\n') word.pop_back();
      if (!word.empty()) offered.insert(word);
    }
    pclose(shell);
    return offered;
  }
};

TEST_F(CommandLineTest, HelpManualAndCompletionNameEveryCommandAndOptionOfTheTable) {
  const Outcome help = Vovsim({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const Names helpWords = DashWords(help.out);
  std::ifstream manual(VOVSIM_MAN_PAGE);
  std::stringstream page;
  page << manual.rdbuf();
  ASSERT_TRUE(Contains(page.str(), ".SH OPTIONS")) << VOVSIM_MAN_PAGE;
  const auto sections = ManualOptions(page.str());
  ASSERT_EQ(mkdir(Path("values").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("values/shots").c_str(), 0700), 0);
  Write("values/picture.svg", "");
  Write("values/a.yaml", "");

  Names commands = OptionNames(cli::NO_COMMAND, false);
  for (const cli::CommandSpec &c : cli::Commands()) {
    SCOPED_TRACE(c.name);
    commands.insert(c.name);
    EXPECT_TRUE(Contains(help.out, std::string("vovsim ") + c.name)) << help.out;
    EXPECT_TRUE(Contains(page.str(), std::string("\n.B vovsim ") + c.name + "\n"));
    const Names options = OptionNames(c.command, true);
    for (const std::string &name : options) EXPECT_EQ(helpWords.count(name), 1u) << name;

    // `vovsim COMMAND --help`: the synopsis shows each option once, by its first name.
    Names shown;
    for (const cli::OptionSpec &o : cli::Options())
      if ((o.commands & c.command) != 0 && cli::InSynopsis(o)) shown.insert(o.names[0]);
    const Outcome own = Vovsim({c.name, "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(DashWords(own.out.substr(0, own.out.find("\n\n"))), shown) << own.out;

    const auto section = sections.find("\"vovsim " + std::string(c.name) + "\"");
    EXPECT_EQ(section == sections.end() ? Names{} : section->second, options);
    Names all = options;
    all.merge(OptionNames(c.command, false));
    EXPECT_EQ(Complete({"vovsim", c.name, "-"}), all);
  }
  EXPECT_EQ(sections.at("\"Help and version\""), OptionNames(cli::NO_COMMAND, false));
  for (const std::string &name : OptionNames(cli::NO_COMMAND, false))
    EXPECT_EQ(helpWords.count(name), 1u) << name;
  EXPECT_EQ(Complete({"vovsim", ""}), commands);
  // run's operands: scenario files of either extension, and folders to look into.
  Write("values/b.yml", "");
  EXPECT_EQ(Complete({"vovsim", "run", "values/"}),
            (Names{"values/a.yaml", "values/b.yml", "values/shots"}));

  // An option's value: files, folders, or nothing for a value to type.
  const Names files = {"values/a.yaml", "values/b.yml", "values/picture.svg", "values/shots"};
  const Names folders = {"values/shots"};
  for (const cli::OptionSpec &o : cli::Options()) {
    if (o.value == nullptr) continue;
    const Names expected = o.completion == cli::Completion::File     ? files
                           : o.completion == cli::Completion::Folder ? folders
                                                                     : Names{};
    const cli::CommandSpec *command = nullptr;
    for (const cli::CommandSpec &c : cli::Commands())
      if ((o.commands & c.command) != 0 && command == nullptr) command = &c;
    ASSERT_NE(command, nullptr);
    for (const char *name : o.names) {
      if (name == nullptr) continue;
      EXPECT_EQ(Complete({"vovsim", command->name, name, "values/"}), expected) << name;
    }
  }
}

struct ParseCase {
  std::vector<std::string> args;  // after "vovsim"
  const char *problem;            // "" when the line is read, into these fields:
  std::string (*fields)(const cli::Args &);
  const char *seen;
};

std::string RunFields(const cli::Args &a) {
  return std::to_string(a.operands.size()) + " " + a.options.logFile + " " +
         std::to_string(a.jobs) + " " + std::to_string(a.shard.index) + "/" +
         std::to_string(a.shard.count) + (a.options.trace ? " trace" : "");
}
std::string CiFields(const cli::Args &a) {
  return std::string(a.list ? "list " : "") + (a.filterGiven ? "k=" + a.filter + " " : "") +
         "tap=" + a.tap + (a.annotations == cli::Args::Annotations::GitHub ? " github" : "") +
         (a.json ? " json" : "");
}
std::string PlotFields(const cli::Args &a) {
  return a.operands[0] + " " + a.output + " " + std::to_string(a.width) + (a.hour ? " hour" : "");
}

const ParseCase PARSE_CASES[] = {
    {{"run", "a.yaml", "--log", "x.log", "-j", "3"}, "", RunFields, "1 x.log 3 -1/0"},
    {{"run", "--log=x.log", "-j3", "a.yaml", "b.yaml"}, "", RunFields, "2 x.log 3 -1/0"},
    {{"run", "-j", "2", "--shard", "2/3", "a.yaml", "--trace"}, "", RunFields, "1  2 1/3 trace"},
    {{"plot", "-o", "d.svg", "day.txt", "--width", "800"}, "", PlotFields, "day.txt d.svg 800"},
    {{"plot", "day.txt", "--output=d.png", "--hour"}, "", PlotFields, "day.txt d.png 1200 hour"},
    {{"run", "a.yaml", "--list", "-k", "Heat", "--tap", "t.tap"},
     "",
     CiFields,
     "list k=Heat tap=t.tap"},
    {{"run", "a.yaml", "-kheat", "--annotations=github"}, "", CiFields, "k=heat tap= github"},
    {{"run", "a.yaml", "--filter", "x", "--annotations", "none"}, "", CiFields, "k=x tap="},
    {{"params", "--json"}, "", CiFields, "tap= json"},
    {{"run", "a.yaml", "--report", "--list"},
     "--report needs a value (--list is an option; write --report=--list for a value that starts "
     "with -)",
     nullptr,
     ""},
    {{"run", "a.yaml", "--report", "--lst"}, "unknown option --lst", nullptr, ""},
    {{"run", "a.yaml", "--annotations", "gitlab"},
     "--annotations: `gitlab` is neither github nor none",
     nullptr,
     ""},
    {{"run", "a.yaml", "--vcd-signals", "lamps,x"},
     "--vcd-signals: `x` is neither a group (all, raw, decoded, ports, pwm, adc, lamps, beeper, "
     "temps, levels, mode) nor a signal's name (port0, lamp_Heater, water_temp_C, ...)",
     nullptr,
     ""},
    {{"run", "a.yaml", "--colour", "red"}, "unknown option --colour", nullptr, ""},
    {{"run", "a.yaml", "--colour=red"}, "unknown option --colour", nullptr, ""},
    {{"run", "a.yaml", "-x"}, "unknown option -x", nullptr, ""},
    {{"params", "--log", "x"}, "unknown option --log", nullptr, ""},
    {{"run", "a.yaml", "--log"}, "--log needs a value", nullptr, ""},
    {{"run", "a.yaml", "--log="}, "--log needs a value", nullptr, ""},
    {{"run", "a.yaml", "--trace=yes"}, "--trace takes no value", nullptr, ""},
    {{"run", "a.yaml", "-j", "0"}, "-j: `0` is not a number of processes, 1..256", nullptr, ""},
    {{"run", "a.yaml", "-j257"}, "-j: `257` is not a number of processes, 1..256", nullptr, ""},
    {{"run", "a.yaml", "--shard", "4/3"},
     "--shard: `4/3` is not K/N, the K-th of N shards (1 <= K <= N)",
     nullptr,
     ""},
    {{"run", "a.yaml", "--timeout", "soon"},
     "--timeout: `soon` is not a duration, like 10min or 2d",
     nullptr,
     ""},
    {{"run", "--trace"}, "run needs at least one scenario file", nullptr, ""},
    {{"params", "a.cfg"}, "params takes no file names; use --config FILE", nullptr, ""},
    {{"schema", "x"}, "schema takes no arguments", nullptr, ""},
    {{"fly"}, "unknown command fly", nullptr, ""},
    {{"plot", "day.txt"}, "plot needs -o DAY.svg|DAY.png", nullptr, ""},
    {{"plot", "a.txt", "b.txt", "-o", "d.svg"}, "unexpected argument b.txt", nullptr, ""},
    {{"plot", "day.txt", "-o", "d.svg", "--width", "299"},
     "--width takes 300 to 20000 pixels",
     nullptr,
     ""},
};

TEST(CommandLineParse, ReadsEverySpellingAndRefusesAWrongLineSayingWhy) {
  for (const ParseCase &c : PARSE_CASES) {
    std::vector<char *> argv = {const_cast<char *>("vovsim")};
    std::string joined;
    for (const std::string &a : c.args) {
      argv.push_back(const_cast<char *>(a.c_str()));
      joined += a + " ";
    }
    SCOPED_TRACE(joined);
    cli::Args args;
    std::string problem;
    const bool ok = cli::Parse(static_cast<int>(argv.size()), argv.data(), &args, &problem);
    EXPECT_EQ(ok, *c.problem == '\0');
    EXPECT_EQ(problem, c.problem);
    if (ok && c.fields != nullptr) {
      EXPECT_EQ(c.fields(args), c.seen);
    }
  }
}

}  // namespace
}  // namespace runnertest
