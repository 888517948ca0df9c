// CommandLine.h - vovsim's command line as one table of its commands and one of its
// options. The parser of every command, `vovsim --help`, the manual page's synopsis and
// options and the shell completion's words all come from these two tables.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Runner.h"
#include "Shards.h"

namespace vovsim::cli {

// The commands, as bits: an option names the commands that take it. NO_COMMAND is the
// place before a command, where only --help and --version stand.
enum Command : unsigned {
  NO_COMMAND = 1u << 0,
  RUN = 1u << 1,
  PARAMS = 1u << 2,
  PLOT = 1u << 3,
  SCHEMA = 1u << 4,
  HELP = 1u << 5,
  COVERAGE = 1u << 6,
};
constexpr unsigned EVERY_COMMAND = RUN | PARAMS | PLOT | SCHEMA | HELP | COVERAGE;

// What the shell offers for an option's value or a command's other words.
enum class Completion { Nothing, File, Folder, Scenario, CommandName };

// Everything a command line can say; each option's action stores into it.
struct Args {
  Command command = NO_COMMAND;
  // The options given, by their first name, with their values ("" for a switch).
  std::vector<std::pair<std::string, std::string>> given;
  std::vector<std::string>
      operands;       // run's scenarios, plot's log, coverage's files, help's command
  bool help = false;  // --help: print the help of `command` (all of it before one)
  bool version = false;
  // run
  int jobs = 0;  // 0: one per processor (one with --trace)
  Shard shard;
  RunOptions options;
  std::string junit, report, tap;
  bool vcdSignalsGiven = false;
  bool list = false;   // --list: name the scenarios, run nothing
  std::string filter;  // -k: the scenarios whose file or name holds it (any case)
  bool filterGiven = false;
  enum class Annotations { Auto, GitHub, None } annotations = Annotations::Auto;
  // run and coverage: the coverage file written; coverage's HTML page
  std::string coverage, html;
  // run and params
  std::string config;
  bool haveConfig = false;
  // params
  bool json = false;
  // plot
  std::string output;
  bool hour = false;
  int width = 1200;
};

struct CommandSpec {
  Command command;
  const char *name;              // "run"
  const char *operands;          // the words before the options in the synopsis, "SCENARIO.yaml..."
  int minOperands, maxOperands;  // maxOperands -1: no limit
  const char *missing;           // the problem with fewer operands
  const char *extra;             // the problem with more; null: "unexpected argument X"
  Completion operandCompletion;
  const char *help;    // the description in --help
  const char *notes;   // printed after the options in --help, or null
  const char *manual;  // the description in the manual page, in roff
};

struct OptionSpec {
  const char *names[2];   // the synopsis shows the first; the second may be null
  const char *value;      // the value's name, "FILE"; null for a switch
  bool required;          // shown without brackets; the command needs it
  unsigned commands;      // Command bits
  Completion completion;  // of the value
  const char *help;       // in --help
  const char *manual;     // in the manual page, in roff
  // Stores the value ("" for a switch); false with *problem when the value is wrong.
  bool (*store)(const std::string &value, Args *a, std::string *problem);
};

std::span<const CommandSpec> Commands();
std::span<const OptionSpec> Options();
// The command of that name, or null.
const CommandSpec *FindCommand(const std::string &name);
// The entry of that command; null for NO_COMMAND.
const CommandSpec *FindCommand(Command command);

// Reads argv[1..]: the command, then its options and operands in any order, as
// "--opt VALUE", "--opt=VALUE", "-j N" or "-jN". Parsing stops at --help. False with
// *problem when the line is wrong ("" when it is empty).
bool Parse(int argc, char *const *argv, Args *a, std::string *problem);

// `vovsim --help`: the synopsis of every command, then each command with its options.
std::string HelpText();
// `vovsim COMMAND --help`: that command's synopsis and options.
std::string CommandHelp(const CommandSpec &command);

// The names an option is known by, as in --help: "-o, --output".
std::string NameList(const OptionSpec &option);
// The synopsis word of an option: "[--log FILE]", "-o DAY.svg|DAY.png", "[--trace]".
std::string SynopsisItem(const OptionSpec &option);
// Whether the option belongs to the commands' synopsis (and not to the line of
// --help and --version).
bool InSynopsis(const OptionSpec &option);

}  // namespace vovsim::cli
