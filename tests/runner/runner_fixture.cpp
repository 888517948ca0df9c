// runner_fixture.cpp - the temporary folder and the child process running vovsim.
#include "runner_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "eeprom_image.h"

namespace runnertest {

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

std::string RunnerTest::Write(const std::string &name, const std::string &text) const {
  std::string path = Path(name);
  fwtest::WriteText(path, text);
  return path;
}

std::string RunnerTest::Read(const std::string &name) const { return fwtest::ReadText(Path(name)); }

// Output goes to files, so that a long output can never block the child.
Outcome RunnerTest::Vovsim(const std::vector<std::string> &args) const {
  const std::string outPath = Path(".stdout");
  const std::string errPath = Path(".stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir_.Path().c_str()) != 0) _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(VOVSIM_PROGRAM));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(VOVSIM_PROGRAM, argv.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    o.status = WEXITSTATUS(status);
  o.out = fwtest::ReadText(outPath);
  o.err = fwtest::ReadText(errPath);
  return o;
}

}  // namespace runnertest
