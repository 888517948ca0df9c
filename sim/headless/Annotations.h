// Annotations.h - GitHub Actions workflow commands for failures: one `::error` line with the
// scenario's file and the failing line, which the pull request shows on its diff.
#pragma once

#include <string>

namespace vovsim {

// Whether the environment is a GitHub Actions job (GITHUB_ACTIONS=true).
bool InGitHubActions();

// "::error file=FILE,line=LINE,title=TITLE::MESSAGE" with the properties and the message
// escaped as the workflow commands want them (line 0: no line).
std::string GitHubError(const std::string &file, int line, const std::string &title,
                        const std::string &message);

}  // namespace vovsim
