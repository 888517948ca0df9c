// CommandDocs.cpp - the manual page's and the bash completion's parts made from the
// table of commands and options.
#include "CommandDocs.h"

#include "CommandLine.h"

namespace vovsim::cli {

namespace {

// Replaces every `key` in `text` by `value`.
std::string Replaced(std::string text, const std::string &key, const std::string &value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// Text for a roff macro's argument: the hyphens and backslashes escaped.
std::string Roff(const std::string &text) {
  std::string out;
  for (const char c : text) {
    if (c == '-')
      out += "\\-";
    else if (c == '\\')
      out += "\\e";
    else
      out += c;
  }
  return out;
}

bool Placeholder(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// A synopsis word with its placeholders (capitals) in italics and the rest in roman:
// "SCENARIO.yaml..." is ".IR SCENARIO .yaml...", `close` appended in roman.
std::string RoffWord(const std::string &word, const std::string &close = "") {
  std::vector<std::string> runs;
  const bool italicFirst = !word.empty() && Placeholder(word[0]);
  for (size_t at = 0; at < word.size();) {
    const bool italic = Placeholder(word[at]);
    size_t end = at;
    while (end < word.size() && Placeholder(word[end]) == italic) ++end;
    runs.push_back(Roff(word.substr(at, end - at)));
    at = end;
  }
  // An odd count ends in the first font: the closing text is a run of its own in roman
  // unless the last run is roman already.
  const bool lastItalic = (runs.size() % 2 == 1) == italicFirst;
  if (!close.empty()) {
    if (lastItalic)
      runs.push_back(close);
    else
      runs.back() += close;
  }
  if (runs.size() == 1 && !italicFirst)
    return (runs[0][0] == '.' || runs[0][0] == '\'' ? "\\&" : "") + runs[0] + "\n";
  std::string line = runs.size() == 1 ? ".I" : italicFirst ? ".IR" : ".RI";
  for (const std::string &r : runs) line += " " + r;
  return line + "\n";
}

std::string Synopsis() {
  std::string text;
  for (const CommandSpec &c : Commands()) {
    text += std::string(".B vovsim ") + c.name + "\n";
    std::string operands = c.operands;
    for (size_t at = 0; at < operands.size();) {
      size_t end = operands.find(' ', at);
      if (end == std::string::npos) end = operands.size();
      if (end > at) text += RoffWord(operands.substr(at, end - at));
      at = end + 1;
    }
    for (const OptionSpec &o : Options()) {
      if ((o.commands & c.command) == 0 || !InSynopsis(o)) continue;
      const std::string name = Roff(o.names[0]);
      if (o.value == nullptr)
        text += o.required ? ".B " + name + "\n" : ".RB [ " + name + " ]\n";
      else
        text += (o.required ? ".B " : ".RB [ ") + name + "\n" +
                RoffWord(o.value, o.required ? "" : "]");
    }
    text += ".br\n";
  }
  text += ".B vovsim\n.BR";
  const char *between = "";
  for (const OptionSpec &o : Options()) {
    if (InSynopsis(o)) continue;
    text += std::string(between) + " " + Roff(o.names[0]);
    between = " \" | \"";
  }
  return text;
}

std::string CommandList() {
  std::string text;
  for (const CommandSpec &c : Commands())
    text += std::string(".TP\n.B ") + c.name + "\n" + c.manual + "\n";
  return text.substr(0, text.size() - 1);
}

// ".TP", the option's names (and value) in bold (italic), its description.
std::string OptionEntry(const OptionSpec &o) {
  std::string tag;
  if (o.value != nullptr)
    tag = ".BI \"" + Roff(NameList(o)) + "\" \" " + Roff(o.value) + "\"";
  else if (o.names[1] != nullptr)
    tag = ".BR " + Roff(o.names[0]) + " \", \" " + Roff(o.names[1]);
  else
    tag = ".B " + Roff(o.names[0]);
  return ".TP\n" + tag + "\n" + o.manual + "\n";
}

std::string OptionList() {
  std::string text;
  for (const CommandSpec &c : Commands()) {
    std::string entries;
    for (const OptionSpec &o : Options())
      if ((o.commands & c.command) != 0 && InSynopsis(o)) entries += OptionEntry(o);
    if (!entries.empty()) text += std::string(".SS \"vovsim ") + c.name + "\"\n" + entries;
  }
  text += ".SS \"Help and version\"\n";
  for (const OptionSpec &o : Options())
    if (!InSynopsis(o)) text += OptionEntry(o);
  return text.substr(0, text.size() - 1);
}

// Adds `name` to the space-separated `names` unless it is there.
void AddName(std::string *names, const char *name) {
  if (name == nullptr ||
      (" " + *names + " ").find(std::string(" ") + name + " ") != std::string::npos)
    return;
  *names += (names->empty() ? "" : " ") + std::string(name);
}

// The options whose value the shell completes as `kind`.
std::string NamesWithValue(Completion kind) {
  std::string names;
  for (const OptionSpec &o : Options())
    if (o.value != nullptr && o.completion == kind)
      for (const char *name : o.names) AddName(&names, name);
  return names;
}

// The options of these commands.
std::string OptionNames(unsigned commands) {
  std::string names;
  for (const OptionSpec &o : Options())
    if ((o.commands & commands) != 0)
      for (const char *name : o.names) AddName(&names, name);
  return names;
}

}  // namespace

std::string ManPage(const std::string &manTemplate, const std::string &version) {
  std::string text = Replaced(manTemplate, "@PROJECT_VERSION@", version);
  text = Replaced(text, "\n@SYNOPSIS@\n", "\n" + Synopsis() + "\n");
  text = Replaced(text, "\n@COMMANDS@\n", "\n" + CommandList() + "\n");
  return Replaced(text, "\n@OPTIONS@\n", "\n" + OptionList() + "\n");
}

std::string BashCompletion(const std::string &completionTemplate) {
  std::string commands, cases;
  for (const CommandSpec &c : Commands()) {
    commands += (commands.empty() ? "" : " ") + std::string(c.name);
    const char *operands = c.operandCompletion == Completion::Scenario      ? "scenario"
                           : c.operandCompletion == Completion::File        ? "file"
                           : c.operandCompletion == Completion::CommandName ? "command"
                                                                            : "";
    cases += std::string("    ") + c.name + ") options='" + OptionNames(c.command) +
             "' operands=" + operands + " ;;\n";
  }
  std::string text =
      Replaced(completionTemplate, "@FIRST_WORDS@", commands + " " + OptionNames(NO_COMMAND));
  text = Replaced(text, "@FILE_VALUES@", NamesWithValue(Completion::File));
  text = Replaced(text, "@FOLDER_VALUES@", NamesWithValue(Completion::Folder));
  text = Replaced(text, "@TYPED_VALUES@", NamesWithValue(Completion::Nothing));
  text = Replaced(text, "@COMMAND_NAMES@", commands);
  return Replaced(text, "@COMMAND_CASES@\n", cases);
}

}  // namespace vovsim::cli
