// CommandDocs.h - the manual page's synopsis, commands and options and the bash
// completion's words, written from vovsim's table of commands and options into their
// templates when the program is built, so that neither can drift from the program.
#pragma once

#include <string>

namespace vovsim::cli {

// The manual page: the template with the lines "@SYNOPSIS@", "@COMMANDS@" and
// "@OPTIONS@" filled in from the table and "@PROJECT_VERSION@" replaced by `version`.
std::string ManPage(const std::string &manTemplate, const std::string &version);

// The bash completion: the template with "@FIRST_WORDS@" (the commands and what stands
// before one), "@FILE_VALUES@", "@FOLDER_VALUES@", "@TYPED_VALUES@" (the options whose
// value is a file, a folder, or typed), "@COMMAND_NAMES@" and the line
// "@COMMAND_CASES@" (each command's options and the kind of its other words) filled in.
std::string BashCompletion(const std::string &completionTemplate);

}  // namespace vovsim::cli
