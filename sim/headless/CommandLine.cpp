// CommandLine.cpp - the table of vovsim's commands and options, the parser that reads a
// command line with it, and the help printed from it.
#include "CommandLine.h"

#include <cstdint>
#include <cstring>

#include "Signals.h"
#include "Values.h"

namespace vovsim::cli {

namespace {

constexpr size_t HELP_WIDTH = 80;     // the columns the help fills at most
constexpr size_t NAME_COLUMN = 8;     // a command's description starts here
constexpr size_t OPTION_COLUMN = 22;  // an option's help starts here

// --config: the file run keeps, or the file params reads.
bool StoreConfig(const std::string &value, Args *a, std::string *) {
  a->config = value;
  a->haveConfig = true;
  return true;
}

// clang-format off
const CommandSpec COMMANDS[] = {
    {RUN, "run", "SCENARIO.yaml...", 1, -1, "run needs at least one scenario file", nullptr,
     Completion::Scenario,
     "runs the scenarios in virtual time; exit status 0 when every expectation held, 1 when "
     "one failed, 2 when a scenario cannot be read, 3 when the virtual-time limit ran out "
     "first, 130 or 143 when SIGINT or SIGTERM ended the run.",
     "With several scenarios each FILE gets the scenario's name before its extension.",
     "Runs the scenarios in virtual time and prints one result line per scenario, with the\n"
     "peak memory of the scenario's process, and a summary with the run's elapsed time,\n"
     "the speed reached (virtual milliseconds per wall millisecond) and the runner's own\n"
     "peak memory.\n"
     "A failed expectation is reported with the scenario file, the line, what was expected,\n"
     "what was seen, the virtual time and the device's clock."},
    {PARAMS, "params", "", 0, 0, nullptr, "params takes no file names; use --config FILE",
     Completion::Nothing,
     "prints the 97 parameters of a configuration file's [EEProm] section, decoded; the file "
     "defaults to the window's own configuration file.",
     nullptr,
     "Prints the 97 parameters of a configuration file's [EEProm] section by name, decoded\n"
     "by kind (times, dates, temperatures, durations, flags), and marks values outside their\n"
     "range. Nothing is written."},
    {PLOT, "plot", "LOG.txt", 1, 1, "plot needs the event log to draw", nullptr,
     Completion::File,
     "draws the last 24 hours of an event log written by the window (--hour: the last hour) "
     "as SVG or PNG; lines not in the log's format are counted and reported.",
     nullptr,
     "Draws the last 24 hours of an event log written by\n"
     ".BR RidivaruVov (1)\n"
     "as the window's chart does: the water and air temperatures, the lamps, the day phase,\n"
     "the mode and power, the moon light and the marks of alarms and service reminders.\n"
     "Lines not in the log's format are counted and reported, never guessed at.\n"
     "The exit status is 0 when the picture was written, 2 otherwise."},
    {SCHEMA, "schema", "", 0, 0, nullptr, "schema takes no arguments", Completion::Nothing,
     "prints the JSON Schema of the scenario language", nullptr,
     "Prints the JSON Schema of the scenario language, for editors with a YAML language server\n"
     "and for validators."},
    {HELP, "help", "[COMMAND]", 0, 1, nullptr, nullptr, Completion::CommandName,
     "prints this help, or the help of COMMAND", nullptr,
     "Prints the usage of every command, or of\n"
     ".IR COMMAND ,\n"
     "and exits."},
};

const OptionSpec OPTIONS[] = {
    {{"--log", nullptr}, "FILE", false, RUN, Completion::File,
     "keep the panel's event log of the run",
     "Keeps the panel's event log of the run, in the window's format.",
     [](const std::string &v, Args *a, std::string *) { a->options.logFile = v; return true; }},
    {{"--vcd", nullptr}, "FILE", false, RUN, Completion::File,
     "write a value change dump of ports 0-2, PWM 0-1, analog channel 0 and, decoded, the "
     "lamps, the beeper, temperatures, levels and mode",
     "Writes a value change dump of ports 0 to 2, the PWM outputs 0 and 1 and analog\n"
     "channel 0 over virtual time, for a waveform viewer, and beside them the run decoded by\n"
     "name: the lamps, the beeper, the two temperatures in degrees, the PWM levels and the mode.",
     [](const std::string &v, Args *a, std::string *) { a->options.vcdFile = v; return true; }},
    {{"--shots", nullptr}, "DIR", false, RUN, Completion::Folder,
     "save the screenshots of the scenarios' screenshot steps",
     "Saves the pictures of the scenarios' screenshot steps into\n"
     ".IR DIR .",
     [](const std::string &v, Args *a, std::string *) { a->options.shotsDir = v; return true; }},
    {{"--config", nullptr}, "FILE", false, RUN, Completion::File,
     "keep the run's configuration file (EEPROM and panel settings)",
     "Keeps the run's configuration file (the EEPROM and the panel's settings) as the run\n"
     "left it.",
     StoreConfig},
    {{"--junit", nullptr}, "FILE", false, RUN, Completion::File,
     "write a JUnit XML report, one test case per scenario",
     "Writes a JUnit XML report, one test case per scenario.",
     [](const std::string &v, Args *a, std::string *) { a->junit = v; return true; }},
    {{"--report", nullptr}, "FILE.html", false, RUN, Completion::File,
     "write an HTML report with a timeline of each scenario's run",
     "Writes one self-contained HTML report with each scenario's result and a timeline of its\n"
     "run: lamps, display, mode, temperatures, PWM levels and the steps, the failed one in red.",
     [](const std::string &v, Args *a, std::string *) { a->report = v; return true; }},
    {{"--timeout", nullptr}, "DURATION", false, RUN, Completion::Nothing,
     "virtual-time limit of each scenario, like 10min or 2d",
     "A virtual-time limit for each scenario, such as\n"
     ".B 10min\n"
     "or\n"
     ".BR 2d ;\n"
     "there is no limit by default.",
     [](const std::string &v, Args *a, std::string *problem) {
       if (ParseDuration(v, &a->options.timeoutMs) && a->options.timeoutMs > 0) return true;
       *problem = "--timeout: `" + v + "` is not a duration, like 10min or 2d";
       return false;
     }},
    {{"--trace", nullptr}, nullptr, false, RUN, Completion::Nothing,
     "print the display and the lit lamps whenever they change",
     "Prints the display and the lit lamps whenever they change.",
     [](const std::string &, Args *a, std::string *) { a->options.trace = true; return true; }},
    {{"-j", nullptr}, "N", false, RUN, Completion::Nothing,
     "run N scenarios at once (default: one per processor the run may use, 1 with --trace)",
     "Runs up to\n"
     ".I N\n"
     "scenarios at once, each in its process (default: one per processor the run may use,\n"
     "as its CPU affinity says, 1 with\n"
     ".BR \\-\\-trace );\n"
     "the results are reported in the order of the command line.",
     [](const std::string &v, Args *a, std::string *problem) {
       uint32_t n = 0;
       if (ParseUnsigned(v, &n) && n >= 1 && n <= signals::MAX_JOBS) {
         a->jobs = static_cast<int>(n);
         return true;
       }
       *problem = "-j: `" + v + "` is not a number of processes, 1.." +
                  std::to_string(signals::MAX_JOBS);
       return false;
     }},
    {{"--shard", nullptr}, "K/N", false, RUN, Completion::Nothing,
     "run only the K-th of N shares of the scenarios (also from "
     "GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX, TEST_TOTAL_SHARDS/TEST_SHARD_INDEX)",
     "Runs only the K-th of N shares of the scenarios (every N-th, from the K-th on, K\n"
     "counted from 1), so that N machines run the whole suite, each scenario once.",
     [](const std::string &v, Args *a, std::string *problem) {
       if (ParseShard(v, &a->shard.index, &a->shard.count, true)) return true;
       *problem = "--shard: `" + v + "` is not K/N, the K-th of N shards (1 <= K <= N)";
       return false;
     }},
    {{"--config", nullptr}, "FILE", false, PARAMS, Completion::File,
     "the configuration file to read (default: the window's own)",
     "The configuration file to read; the default is the window's own file.",
     StoreConfig},
    {{"-o", "--output"}, "DAY.svg|DAY.png", true, PLOT, Completion::File,
     "the picture to write, SVG or PNG by its extension",
     "The picture to write, SVG or PNG by its extension.",
     [](const std::string &v, Args *a, std::string *) { a->output = v; return true; }},
    {{"--hour", nullptr}, nullptr, false, PLOT, Completion::Nothing,
     "draw the last hour instead of the last 24 hours",
     "Draws the last hour instead of the last 24 hours.",
     [](const std::string &, Args *a, std::string *) { a->hour = true; return true; }},
    {{"--width", nullptr}, "PIXELS", false, PLOT, Completion::Nothing,
     "the picture's width, 300 to 20000 pixels (default 1200)",
     "The picture's width, 300 to 20000 pixels; 1200 by default.",
     [](const std::string &v, Args *a, std::string *problem) {
       uint32_t n = 0;
       if (ParseUnsigned(v, &n) && n >= 300 && n <= 20000) {
         a->width = static_cast<int>(n);
         return true;
       }
       *problem = "--width takes 300 to 20000 pixels";
       return false;
     }},
    {{"--help", "-h"}, nullptr, false, NO_COMMAND | EVERY_COMMAND, Completion::Nothing,
     "print the help (after a command, that command's) and exit",
     "Prints the usage (after a command, that command's) and exits.",
     [](const std::string &, Args *a, std::string *) { a->help = true; return true; }},
    {{"--version", nullptr}, nullptr, false, NO_COMMAND, Completion::Nothing,
     "print the version and exit",
     "Prints the version and exits.",
     [](const std::string &, Args *a, std::string *) { a->version = true; return true; }},
};
// clang-format on

bool IsLong(const char *name) { return std::strncmp(name, "--", 2) == 0; }

// The option of `command` that `word` names: a long name exactly; a short one ("-j") as
// the word's start, with the value attached after it.
const OptionSpec *FindOption(const std::string &word, Command command, bool allowAttached) {
  for (const OptionSpec &o : OPTIONS) {
    if ((o.commands & command) == 0) continue;
    for (const char *name : o.names) {
      if (name == nullptr) continue;
      if (word == name) return &o;
      if (allowAttached && !IsLong(name) && word.compare(0, std::strlen(name), name) == 0)
        return &o;
    }
  }
  return nullptr;
}

// The items in lines of at most HELP_WIDTH columns: the first line after `first`, the
// others after `indent` spaces.
std::string WrapItems(const std::string &first, const std::vector<std::string> &items,
                      size_t indent) {
  std::string out = first;
  size_t column = first.size() - (first.rfind('\n') + 1);
  bool lineEmpty = true;
  for (const std::string &item : items) {
    if (!lineEmpty && column + 1 + item.size() > HELP_WIDTH) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    out += (lineEmpty ? "" : " ") + item;
    column += (lineEmpty ? 0 : 1) + item.size();
    lineEmpty = false;
  }
  return out + "\n";
}

std::vector<std::string> Words(const std::string &text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string Wrap(const std::string &first, const std::string &text, size_t indent) {
  return WrapItems(first, Words(text), indent);
}

std::string Padded(const std::string &text, size_t column) {
  return text + std::string(text.size() < column ? column - text.size() : 1, ' ');
}

// "usage: vovsim run SCENARIO.yaml... [--log FILE] ..." with `lead` before "vovsim"; the
// lines break between the synopsis' items.
std::string SynopsisLine(const std::string &lead, const CommandSpec &c) {
  std::vector<std::string> items = Words(c.operands);
  for (const OptionSpec &o : OPTIONS)
    if ((o.commands & c.command) != 0 && InSynopsis(o)) items.push_back(SynopsisItem(o));
  const std::string head = lead + "vovsim " + c.name;
  return items.empty() ? head + "\n" : WrapItems(head + " ", items, head.size() + 1);
}

std::string OptionLines(const OptionSpec &o) {
  std::string left = "  " + NameList(o) + (o.value != nullptr ? std::string(" ") + o.value : "");
  if (left.size() + 2 > OPTION_COLUMN)
    left += "\n" + std::string(OPTION_COLUMN, ' ');
  else
    left = Padded(left, OPTION_COLUMN);
  return Wrap(left, o.help, OPTION_COLUMN);
}

// A command's description, its options and its notes.
std::string Section(const CommandSpec &c) {
  std::string text = Wrap(Padded(c.name, NAME_COLUMN), c.help, NAME_COLUMN);
  for (const OptionSpec &o : OPTIONS)
    if ((o.commands & c.command) != 0 && InSynopsis(o)) text += OptionLines(o);
  if (c.notes != nullptr) text += Wrap("  ", c.notes, 2);
  return text;
}

// "vovsim --help | --version": the options that stand before a command.
std::string InfoLine(const std::string &lead) {
  std::string line = lead + "vovsim";
  const char *between = " ";
  for (const OptionSpec &o : OPTIONS) {
    if ((o.commands & NO_COMMAND) == 0) continue;
    line += std::string(between) + o.names[0];
    between = " | ";
  }
  return line + "\n";
}

}  // namespace

std::span<const CommandSpec> Commands() { return COMMANDS; }
std::span<const OptionSpec> Options() { return OPTIONS; }

const CommandSpec *FindCommand(const std::string &name) {
  for (const CommandSpec &c : COMMANDS)
    if (name == c.name) return &c;
  return nullptr;
}

const CommandSpec *FindCommand(Command command) {
  for (const CommandSpec &c : COMMANDS)
    if (command == c.command) return &c;
  return nullptr;
}

bool InSynopsis(const OptionSpec &option) { return (option.commands & NO_COMMAND) == 0; }

std::string NameList(const OptionSpec &option) {
  std::string text = option.names[0];
  if (option.names[1] != nullptr) text += std::string(", ") + option.names[1];
  return text;
}

std::string SynopsisItem(const OptionSpec &option) {
  std::string item = option.names[0];
  if (option.value != nullptr) item += std::string(" ") + option.value;
  return option.required ? item : "[" + item + "]";
}

bool Parse(int argc, char *const *argv, Args *a, std::string *problem) {
  problem->clear();
  if (argc < 2) return false;
  const std::string first = argv[1];
  const CommandSpec *command = FindCommand(first);
  if (command == nullptr) {
    // Before a command only --help and --version stand; what follows them is not read.
    const OptionSpec *o = FindOption(first, NO_COMMAND, false);
    if (o == nullptr) {
      *problem = "unknown command " + first;
      return false;
    }
    return o->store("", a, problem);
  }
  a->command = command->command;
  std::vector<bool> given(std::size(OPTIONS), false);
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {
      a->operands.push_back(arg);
      continue;
    }
    std::string name = arg, value;
    bool attached = false;
    const OptionSpec *o = nullptr;
    if (IsLong(arg.c_str())) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        attached = true;
      }
      o = FindOption(name, a->command, false);
    } else {
      // A short name is one letter: "-jN" is -j with the value N; "-hx" is no switch -h.
      o = FindOption(arg, a->command, true);
      if (o != nullptr && arg.size() > 2) {
        if (o->value == nullptr) {
          o = nullptr;
        } else {
          name = arg.substr(0, 2);
          value = arg.substr(2);
          attached = true;
        }
      }
    }
    if (o == nullptr) {
      *problem = "unknown option " + name;
      return false;
    }
    if (o->value == nullptr && attached) {
      *problem = name + " takes no value";
      return false;
    }
    if (o->value != nullptr && !attached) {
      if (i + 1 >= argc) {
        *problem = name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (o->value != nullptr && value.empty()) {
      *problem = name + " needs a value";
      return false;
    }
    if (!o->store(value, a, problem)) return false;
    given[static_cast<size_t>(o - OPTIONS)] = true;
    if (a->help) return true;
  }
  const int count = static_cast<int>(a->operands.size());
  if (count < command->minOperands) {
    *problem = command->missing;
    return false;
  }
  if (command->maxOperands >= 0 && count > command->maxOperands) {
    *problem =
        command->extra != nullptr
            ? command->extra
            : "unexpected argument " + a->operands[static_cast<size_t>(command->maxOperands)];
    return false;
  }
  for (size_t k = 0; k < std::size(OPTIONS); ++k) {
    const OptionSpec &o = OPTIONS[k];
    if (o.required && (o.commands & a->command) != 0 && !given[k]) {
      *problem = std::string(command->name) + " needs " + SynopsisItem(o);
      return false;
    }
  }
  return true;
}

std::string HelpText() {
  std::string text;
  const char *lead = "usage: ";
  for (const CommandSpec &c : COMMANDS) {
    text += SynopsisLine(lead, c);
    lead = "       ";
  }
  text += InfoLine(lead) + "\n";
  for (const OptionSpec &o : OPTIONS)
    if (!InSynopsis(o)) text += OptionLines(o);
  text += "\n";
  for (const CommandSpec &c : COMMANDS) text += Section(c);
  return text;
}

std::string CommandHelp(const CommandSpec &command) {
  return SynopsisLine("usage: ", command) + "\n" + Section(command);
}

}  // namespace vovsim::cli
