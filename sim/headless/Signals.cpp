// Signals.cpp - the handlers of SIGINT and SIGTERM, the run folder and the scenario's
// process.
#include "Signals.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "RunFolders.h"
#include "SafeFiles.h"

namespace vovsim::signals {
namespace {

volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_inScenario = 0;  // this is a scenario's process
// The scenarios' processes being waited for; 0 marks a free slot.
volatile sig_atomic_t g_children[MAX_JOBS] = {};
volatile sig_atomic_t g_haveFolder = 0;  // a run folder waits to be removed
std::string g_folder;

// In a scenario's process: the outputs' temporary files go, the process ends. In the
// runner: the scenario's process is asked to end, and the runner follows once it has
// been waited for and the folder is removed; with nothing to clean up it ends at once.
void OnSignal(int sig) {
  g_signal = sig;
  if (g_inScenario) {
    RemovePendingOutputs();
    _exit(128 + sig);
  }
  bool waiting = false;
  for (const volatile sig_atomic_t &child : g_children) {
    if (child > 0) {
      ::kill(static_cast<pid_t>(child), SIGTERM);
      waiting = true;
    }
  }
  if (waiting) return;
  if (!g_haveFolder) {
    RemovePendingOutputs();
    _exit(128 + sig);
  }
}

void BlockSignals(bool block, sigset_t *old) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigprocmask(block ? SIG_BLOCK : SIG_SETMASK, block ? &set : old, block ? old : nullptr);
}

}  // namespace

void Install() {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The folders of earlier runs ended by SIGKILL go first; then this run's own, with the
// signals held back until the handler can find it.
bool CreateRunFolder(std::string *path, std::string *error) {
  RemoveStaleRunFolders("vovsim");
  sigset_t old;
  BlockSignals(true, &old);
  std::string folder;
  const bool made = MakeRunFolder("vovsim", &folder, error);
  if (made) {
    g_folder = folder;
    g_haveFolder = 1;
  }
  BlockSignals(false, &old);
  if (!made) return false;
  *path = folder;
  return true;
}

void RemoveRunFolder() {
  if (!g_haveFolder) return;
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
  g_haveFolder = 0;
}

pid_t ForkScenario() {
  const pid_t parent = ::getpid();
  sigset_t old;
  BlockSignals(true, &old);
  const pid_t pid = ::fork();
  if (pid == 0) {
    g_inScenario = 1;
    for (volatile sig_atomic_t &child : g_children) child = 0;
    // The parent's death sends SIGTERM; a parent that died before that was set up has
    // already left this process to another parent.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) _exit(128 + SIGTERM);
    if (g_haveFolder) ::setenv("TMPDIR", g_folder.c_str(), 1);
  } else if (pid > 0) {
    for (volatile sig_atomic_t &child : g_children) {
      if (child == 0) {
        child = pid;
        break;
      }
    }
  }
  BlockSignals(false, &old);
  return pid;
}

void ScenarioEnded(pid_t pid) {
  for (volatile sig_atomic_t &child : g_children)
    if (child == pid) child = 0;
}

int Received() { return g_signal; }

}  // namespace vovsim::signals
