// Shards.h - which share of the scenarios this machine runs: --shard K/N, or the test
// runners' convention in the environment.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vovsim {

// The share: the scenarios at positions index, index + count, ... (from 0); count 0: all.
struct Shard {
  int index = -1;
  int count = 0;
};

// "K/N" (K counted from 1 on the command line, from 0 in the environment's index).
bool ParseShard(const std::string &text, int *index, int *count, bool fromOne);

// The share of this machine: `*shard` as the command line gave it, or the test runners'
// convention in the environment (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX,
// TEST_TOTAL_SHARDS and TEST_SHARD_INDEX); the two conventions must agree when both are
// given. Every status file named is touched, saying that this runner shards.
bool ShardOf(Shard *shard, std::string *problem);

// The positions of the scenarios of the share among `total`, in order.
std::vector<size_t> ScenariosOf(const Shard &shard, size_t total);

}  // namespace vovsim
