// DocGen.cpp - vovsim_docgen, run by the build: fills vovsim's manual page and bash
// completion in from the program's table of commands and options.
//   vovsim_docgen man TEMPLATE VERSION OUTPUT
//   vovsim_docgen completion TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "CommandDocs.h"

int main(int argc, char **argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (!((what == "man" && argc == 5) || (what == "completion" && argc == 4))) {
    std::fputs("usage: vovsim_docgen man TEMPLATE VERSION OUTPUT | completion TEMPLATE OUTPUT\n",
               stderr);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "vovsim_docgen: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::string page = what == "man" ? vovsim::cli::ManPage(text.str(), argv[3])
                                         : vovsim::cli::BashCompletion(text.str());
  const char *output = argv[argc - 1];
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "vovsim_docgen: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
