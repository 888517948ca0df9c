// Signals.h - an interrupted run ends promptly and cleanly. SIGINT (Ctrl-C) and SIGTERM
// end the scenario's process, which removes the temporary files of the outputs it was
// writing; the runner then removes its private folder and exits with 128 + the signal
// (130, 143). A scenario's process also ends when the runner dies.
#pragma once

#include <sys/types.h>

#include <string>

namespace vovsim::signals {

// The most scenario processes that run at once.
constexpr int MAX_JOBS = 256;

// Installs the handlers. Until a run folder exists a signal ends the runner at once.
void Install();

// The runner's private folder, $TMPDIR/vovsim-XXXXXX, where every scenario's process keeps
// its files; removed by RemoveRunFolder, also after an interruption. The folders that
// runs ended by SIGKILL left behind are removed first (RunFolders.h).
bool CreateRunFolder(std::string *path, std::string *error);
void RemoveRunFolder();

// Starts a scenario's process like fork(): 0 in the child, which ends when the runner
// dies and on SIGINT and SIGTERM, and keeps its files in the run folder; the child's pid
// in the runner, which passes a signal on to every such process; -1 on failure. At most
// MAX_JOBS at once.
pid_t ForkScenario();
// The scenario's process has been waited for.
void ScenarioEnded(pid_t pid);

// 0, or the signal that asks the run to end.
int Received();

}  // namespace vovsim::signals
