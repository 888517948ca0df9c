// CommandLine.cpp - the table of vovsim's commands and options, the parser that reads a
// command line with it, and the help printed from it.
#include "CommandLine.h"

#include <cstdint>
#include <cstring>

#include "Signals.h"
#include "Values.h"
#include "Vcd.h"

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
    {RUN, "run", "SCENARIO.yaml|DIR...", 1, -1, "run needs at least one scenario file", nullptr,
     Completion::Scenario,
     "runs the scenarios in virtual time; exit status 0 when every expectation held, 1 when "
     "one failed, 2 when a scenario cannot be read, 3 when the virtual-time limit ran out "
     "first, 130 or 143 when SIGINT or SIGTERM ended the run.",
     "A folder stands for its *.yaml and *.yml files, sorted. With several scenarios each "
     "FILE gets the scenario's name before its extension.",
     "Runs the scenarios in virtual time and prints one result line per scenario, with the\n"
     "peak memory of the scenario's process, and a summary with the run's elapsed time,\n"
     "the speed reached (virtual milliseconds per wall millisecond) and the runner's own\n"
     "peak memory. A folder stands for its\n"
     ".I *.yaml\n"
     "and\n"
     ".I *.yml\n"
     "files, sorted by name. On a terminal (and not under CI) a run longer than about\n"
     "two seconds shows its progress on standard error: the scenarios done of all and\n"
     "the virtual time of each one running.\n"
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
    {COVERAGE, "coverage", "COVERAGE.json...", 1, -1, "coverage needs at least one coverage file",
     nullptr, Completion::File,
     "merges the coverage files of runs (vovsim run --coverage: several suites, the shards of "
     "one) and prints the totals of each kind of behaviour and what no scenario reached; exit "
     "status 0, 2 when a file is not a coverage file.",
     nullptr,
     "Merges the coverage files that\n"
     ".B vovsim run \\-\\-coverage\n"
     "wrote (several suites, or the shards of one), prints for each kind of behaviour of the\n"
     "device how many were reached and lists those that no scenario reached. The exit status\n"
     "is 0, or 2 when a file is not a coverage file or an output cannot be written."},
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
     "lamps, the beeper, temperatures, levels and mode (FILE.vcd.gz: compressed)",
     "Writes a value change dump of ports 0 to 2, the PWM outputs 0 and 1 and analog\n"
     "channel 0 over virtual time, for a waveform viewer, and beside them the run decoded by\n"
     "name: the lamps, the beeper, the two temperatures in degrees, the PWM levels and the mode.\n"
     "Each signal has at most one value per time stamp. A name ending in\n"
     ".B .gz\n"
     "is written gzip-compressed.",
     [](const std::string &v, Args *a, std::string *) { a->options.vcdFile = v; return true; }},
    {{"--vcd-signals", nullptr}, "LIST", false, RUN, Completion::Nothing,
     "the dump's signals: groups (all, raw, decoded, ports, pwm, adc, lamps, beeper, temps, "
     "levels, mode) and signal names, separated by commas (default all)",
     "The signals of the value change dump, separated by commas: the groups\n"
     ".BR all ,\n"
     ".B raw\n"
     "(ports, PWM and analog channel),\n"
     ".B decoded\n"
     "(the rest),\n"
     ".BR ports ,\n"
     ".BR pwm ,\n"
     ".BR adc ,\n"
     ".BR lamps ,\n"
     ".BR beeper ,\n"
     ".BR temps ,\n"
     ".B levels\n"
     "and\n"
     ".BR mode ,\n"
     "or single signals by their names in the dump, such as\n"
     ".B lamp_Heater\n"
     "or\n"
     ".BR port1 .\n"
     "All of them by default. A name ending in\n"
     ".B .gz\n"
     "makes a gzip-compressed dump.",
     [](const std::string &v, Args *a, std::string *problem) {
       VcdWriter::SignalSet set = 0;
       if (VcdWriter::ParseSignals(v, &set, problem)) {
         a->options.vcdSignals = set;
         a->vcdSignalsGiven = true;
         return true;
       }
       *problem = "--vcd-signals: " + *problem;
       return false;
     }},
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
    {{"--tap", nullptr}, "FILE", false, RUN, Completion::File,
     "write a TAP (version 14) report, one test point per scenario",
     "Writes a TAP version 14 report, one test point per scenario, with the failure's\n"
     "message, file and line in its YAML block.",
     [](const std::string &v, Args *a, std::string *) { a->tap = v; return true; }},
    {{"--annotations", nullptr}, "github|none", false, RUN, Completion::Nothing,
     "print a GitHub Actions error line per failure (default: github when GITHUB_ACTIONS=true)",
     "With\n"
     ".BR github ,\n"
     "prints one\n"
     ".B ::error file=...,line=...::\n"
     "line per failure and per refused scenario on standard output, which GitHub Actions\n"
     "shows on the pull request's diff;\n"
     ".B github\n"
     "is the default when\n"
     ".B GITHUB_ACTIONS\n"
     "is\n"
     ".BR true ,\n"
     ".B none\n"
     "otherwise.",
     [](const std::string &v, Args *a, std::string *problem) {
       if (v == "github" || v == "none") {
         a->annotations = v == "github" ? Args::Annotations::GitHub : Args::Annotations::None;
         return true;
       }
       *problem = "--annotations: `" + v + "` is neither github nor none";
       return false;
     }},
    {{"--list", nullptr}, nullptr, false, RUN, Completion::Nothing,
     "print the scenarios (file, name, steps) that would run, and run nothing",
     "Prints the scenarios that would run (after\n"
     ".B \\-k\n"
     "and the shard), one line each with the file, the name and the number of steps, and\n"
     "runs nothing. Every file is read and checked as for a run.",
     [](const std::string &, Args *a, std::string *) { a->list = true; return true; }},
    {{"-k", "--filter"}, "TEXT", false, RUN, Completion::Nothing,
     "run only the scenarios whose file or name contains TEXT (in any case)",
     "Runs only the scenarios whose file name or scenario name contains\n"
     ".I TEXT\n"
     "(upper and lower case alike), as pytest's\n"
     ".B \\-k\n"
     "selects tests. Every file is still read and checked first.",
     [](const std::string &v, Args *a, std::string *) {
       a->filter = v;
       a->filterGiven = true;
       return true;
     }},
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
    {{"--coverage", nullptr}, "FILE.json", false, RUN | COVERAGE, Completion::File,
     "write what the device did, counted: screens, menu rows, editors confirmed, alarms, modes, "
     "day phases, lamps, parameters and log events written, keys, power (with coverage: the "
     "merged file)",
     "Writes what the device did in the run's scenarios, counted from its own state and\n"
     "outputs: the screens and menu rows it showed, the editors confirmed, the alarms raised\n"
     "and cleared, the operating modes and day phases entered, each lamp seen lit, dark and\n"
     "blinking, the parameters and log events written, the keys pressed and held, power-ons,\n"
     "power cycles during the start-up and restarts. With\n"
     ".B coverage\n"
     "the merged file.",
     [](const std::string &v, Args *a, std::string *) { a->coverage = v; return true; }},
    {{"--html", nullptr}, "FILE.html", false, COVERAGE, Completion::File,
     "write the merged coverage as an HTML table",
     "Writes the merged coverage as an HTML page with a table of each kind of behaviour.",
     [](const std::string &v, Args *a, std::string *) { a->html = v; return true; }},
    {{"--config", nullptr}, "FILE", false, PARAMS, Completion::File,
     "the configuration file to read (default: the window's own)",
     "The configuration file to read; the default is the window's own file.",
     StoreConfig},
    {{"--json", nullptr}, nullptr, false, PARAMS, Completion::Nothing,
     "print the parameters as JSON, for programs",
     "Prints the parameters as one JSON object, for programs: the file, whether the EEPROM\n"
     "was erased, and for each parameter its index, name, kind, value in its notation, raw\n"
     "word, range and whether the value is within it.",
     [](const std::string &, Args *a, std::string *) { a->json = true; return true; }},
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
      // A word that looks like an option is not taken as a value: an unknown option is
      // reported as unknown, a known one as the value missing before it.
      const std::string next = argv[i + 1];
      if (next.size() > 1 && next[0] == '-') {
        const std::string nextName = IsLong(next.c_str()) ? next.substr(0, next.find('=')) : next;
        if (FindOption(nextName, a->command, !IsLong(next.c_str())) == nullptr) {
          *problem = "unknown option " + nextName;
        } else {
          *problem = name + " needs a value (" + next + " is an option; write " + name + "=" +
                     next + " for a value that starts with -)";
        }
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
    a->given.emplace_back(o->names[0], o->value != nullptr ? value : "");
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
