// ProcessPool.h - every scenario in a fresh process of its own, so that it meets the
// firmware as freshly loaded; up to -j of them at once, their results reported in the
// order of the command line.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "Progress.h"
#include "RunResult.h"
#include "Runner.h"
#include "Scenario.h"

namespace vovsim {

// The processors this process may run on (its CPU affinity, as taskset or a container's
// cpuset leaves it); at least 1.
long UsableProcessors();
// How many scenario processes run at once: `requested`, or else one per processor the
// runner may use (at most signals::MAX_JOBS), one with --trace so that traces do not mix.
size_t JobsFor(int requested, bool trace);

// Runs scenarios[share[k]] with runs[share[k]] for every k, each in a process of its own,
// up to `jobs` at once, and hands each result to `report(k, result)` in the order of
// `share`, each as soon as those before it are handed on. A signal ends every process;
// once all have been waited for the runner exits with 128 + the signal. With `progress`,
// its line shows how far the run is (names by k) and is cleared before each report.
void RunInProcesses(const std::vector<Scenario> &scenarios, const std::vector<RunOptions> &runs,
                    const std::vector<size_t> &share, size_t jobs,
                    const std::function<void(size_t k, const RunResult &result)> &report,
                    Progress *progress = nullptr);

}  // namespace vovsim
