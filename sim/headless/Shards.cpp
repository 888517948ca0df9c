// Shards.cpp - the share of the scenarios from the command line or the environment.
#include "Shards.h"

#include <cstdint>
#include <cstdlib>

#include "SafeFiles.h"
#include "TextEscape.h"
#include "Values.h"

namespace vovsim {

namespace {

// Digits only: a shard is counted as people count, so "0x1" or "+1" is no shard number.
bool Decimal(const std::string &text, uint32_t *value) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
         ParseUnsigned(text, value);
}

}  // namespace

bool ParseShard(const std::string &text, int *index, int *count, bool fromOne) {
  const size_t slash = text.find('/');
  uint32_t k = 0, n = 0;
  if (slash == std::string::npos || !Decimal(text.substr(0, slash), &k) ||
      !Decimal(text.substr(slash + 1), &n) || n < 1 || n > 1000000)
    return false;
  if (fromOne ? k < 1 || k > n : k >= n) return false;
  *index = static_cast<int>(fromOne ? k - 1 : k);
  *count = static_cast<int>(n);
  return true;
}

bool ShardOf(Shard *shard, std::string *problem) {
  int envIndex = -1, envCount = 0;
  for (const char *prefix : {"GTEST_", "TEST_"}) {
    const std::string p = prefix;
    const char *total = std::getenv((p + "TOTAL_SHARDS").c_str());
    const char *index = std::getenv((p + "SHARD_INDEX").c_str());
    if (total == nullptr && index == nullptr) continue;
    int i = -1, n = 0;
    if (total == nullptr || index == nullptr ||
        !ParseShard(std::string(index) + "/" + total, &i, &n, false)) {
      *problem = p + "TOTAL_SHARDS and " + p + "SHARD_INDEX must both be given, the index " +
                 "from 0 to the total less one";
      return false;
    }
    if (envCount != 0 && (i != envIndex || n != envCount)) {
      *problem =
          "GTEST_SHARD_INDEX/GTEST_TOTAL_SHARDS and TEST_SHARD_INDEX/TEST_TOTAL_SHARDS "
          "disagree";
      return false;
    }
    envIndex = i;
    envCount = n;
  }
  if (shard->count == 0 && envCount != 0) {
    shard->index = envIndex;
    shard->count = envCount;
  }
  for (const char *name : {"GTEST_SHARD_STATUS_FILE", "TEST_SHARD_STATUS_FILE"}) {
    const char *file = std::getenv(name);
    if (file == nullptr || *file == '\0') continue;
    std::string error;
    if (!WriteOutput(file, "", &error)) {
      *problem = std::string(name) + ": " + Printable(error);
      return false;
    }
  }
  return true;
}

std::vector<size_t> ScenariosOf(const Shard &shard, size_t total) {
  std::vector<size_t> share;
  for (size_t i = 0; i < total; ++i)
    if (shard.count == 0 || static_cast<int>(i % static_cast<size_t>(shard.count)) == shard.index)
      share.push_back(i);
  return share;
}

}  // namespace vovsim
