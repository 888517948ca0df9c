// eeprom.cpp - the 256-byte EEPROM image with its byte names and traffic counters, its
// load from and save to the configuration file, and the host's [UserData] settings.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "data/data.h"
#include "fwcore.h"
#include "host/host_state.h"
#include "host/ini.h"
#include "runtime/hal.h"

namespace {

constexpr std::memory_order RELAXED = std::memory_order_relaxed;
constexpr std::string_view EE_SECTION = "EEProm";
constexpr std::string_view USER_SECTION = "UserData";

// Serialises the read-modify-write of the configuration file between host threads.
std::mutex ConfigFileLock;

// A save of several writes (fwcore_BeginConfigSave): the writers' lock is waited for at
// most this much more in all; -1 when no save is on. Guarded by ConfigFileLock.
int SaveWaitLeftMs = -1;

// Why the last write of the file failed (fwcore_GetConfigProblem). Guarded by
// ConfigFileLock.
struct WriteProblem {
  int kind = 0;
  std::string text;
};
WriteProblem LastProblem;

// An empty path means there is no file: every file operation is skipped.
const char *ConfigPath() { return Host.life.configPath; }
bool HaveFile() { return Host.life.configPath[0] != '\0'; }

// Copies text into a name slot only when it differs, so that a restart, which gives every
// byte the name it already has, writes nothing a host could read half-changed.
void SetName(int address, const char *text) {
  char *slot = Host.ee.names[address];
  if (strncmp(slot, text, HOST_EE_NAME_MAX) == 0) return;
  const size_t len = strnlen(text, HOST_EE_NAME_MAX);
  memcpy(slot, text, len);
  slot[len] = '\0';
}

// A byte value 0..255 in decimal at out, without leading zeros; returns the end. Every
// load and save spells 256 of these, which a formatted print would make the bulk of
// their work.
char *ByteDecimal(char *out, unsigned value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  *out = '\0';
  return out;
}

// "Addr" followed by the address in decimal, the byte's file key and first name.
void AddrKey(int address, char (&out)[8]) {
  memcpy(out, "Addr", 4);
  ByteDecimal(out + 4, static_cast<unsigned>(address));
}

// The address of a key "Addr<n>" (any case, no leading zeros), else -1.
int AddrOfKey(std::string_view key) {
  if (key.size() < 5 || key.size() > 7) return -1;
  static constexpr char PREFIX[] = "addr";
  for (size_t i = 0; i < 4; ++i) {
    const char c = key[i];
    if ((c | 0x20) != PREFIX[i]) return -1;
  }
  const std::string_view digits = key.substr(4);
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value < HOST_EE_SIZE ? value : -1;
}

struct LoadedImage {
  uint8_t bytes[HOST_EE_SIZE];
  bool seen[HOST_EE_SIZE];
};

// The first line of a byte's key wins; a value keeps its low 8 bits.
void TakeEeKey(void *ctx, std::string_view key, std::string_view value) {
  auto *img = static_cast<LoadedImage *>(ctx);
  const int address = AddrOfKey(key);
  if (address < 0 || img->seen[address]) return;
  img->seen[address] = true;
  img->bytes[address] = static_cast<uint8_t>(ini::ParseInt(value));
}

// A [UserData] key must not break the file's structure.
bool ValidUserKey(const char *key) {
  if (key == nullptr) return false;
  bool anyText = false;
  for (const char *p = key; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '=' || c == '[' || c == ']' || c == ';' || c == '\r' || c == '\n') return false;
    if (c != ' ' && c != '\t' && c != '\v' && c != '\f') anyText = true;
  }
  return anyText;
}

// Writes the assignments to one section of the file in one atomic replacement; an
// unreadable file is never overwritten. Writers in other processes wait their turn, so
// that the file read here is the one replaced; during a save, only as long as its time
// lasts. The outcome is kept for fwcore_GetConfigProblem.
bool WriteKeys(std::string_view section, const ini::Assignment *items, size_t count) {
  std::lock_guard<std::mutex> lock(ConfigFileLock);
  const int wait = SaveWaitLeftMs >= 0 ? SaveWaitLeftMs : ini::WriterLock::LOCK_WAIT_MS;
  const ini::WriterLock writers(ConfigPath(), wait);
  if (SaveWaitLeftMs >= 0) SaveWaitLeftMs = std::max(0, SaveWaitLeftMs - writers.WaitedMs());
  LastProblem = {};
  switch (writers.Why()) {
    case ini::WriterLock::Failure::NONE: break;
    case ini::WriterLock::Failure::HELD:
      LastProblem.kind = FWCORE_CONFIG_LOCKED;
      LastProblem.text = writers.Holder() > 0 ? "the configuration is locked by process " +
                                                    std::to_string(writers.Holder())
                                              : "the configuration is locked by another process";
      return false;
    case ini::WriterLock::Failure::UNUSABLE:
      LastProblem.kind = FWCORE_CONFIG_LOCK_UNUSABLE;
      LastProblem.text = "the lock file is not usable: " + writers.Problem();
      return false;
    case ini::WriterLock::Failure::NO_FILE:
      LastProblem.kind = FWCORE_CONFIG_WRITE_FAILED;
      return false;
  }
  std::string text;
  bool ok = ini::ReadFile(ConfigPath(), &text) != ini::ReadResult::FAILED;
  if (ok) {
    const std::string next = ini::Apply(text, section, items, count);
    ok = next == text || ini::ReplaceFile(ConfigPath(), next);
  }
  if (!ok) LastProblem.kind = FWCORE_CONFIG_WRITE_FAILED;
  return ok;
}

// Reads the file once for the lookups of one call; empty when missing or unreadable.
std::string ReadConfig() {
  std::lock_guard<std::mutex> lock(ConfigFileLock);
  std::string text;
  ini::ReadFile(ConfigPath(), &text);
  return text;
}

// A [UserData] integer of an already read text, or def.
int32_t UserInt(std::string_view text, std::string_view key, int32_t def) {
  std::string_view value;
  return ini::Find(text, USER_SECTION, key, &value) ? ini::ParseInt(value) : def;
}

}  // namespace

// Bytes without a key in the file (or without a file) load as 255. An image whose last
// save failed (a full disk, a folder made read-only) is kept, dirty, instead: the device's
// EEPROM outlives a power cycle, and the next stop saves it.
void host_EepromLoad() {
  bool keep = false;
  {
    std::lock_guard<SpinLock> lock(HostLock);
    keep = Host.ee.unsaved != 0;
  }
  if (!keep) {
    LoadedImage img;
    memset(img.bytes, 0xFF, sizeof img.bytes);
    memset(img.seen, 0, sizeof img.seen);
    if (HaveFile()) {
      const std::string text = ReadConfig();
      ini::ForEachKey(text, EE_SECTION, &TakeEeKey, &img);
    }
    std::lock_guard<SpinLock> lock(HostLock);
    memcpy(Host.ee.image, img.bytes, sizeof img.bytes);
    Host.ee.dirty = 0;
  }
  for (int i = 0; i < HOST_EE_SIZE; ++i) {
    char key[8];
    AddrKey(i, key);
    SetName(i, key);
  }
}

// All 256 keys in one replacement; a failed write keeps the image dirty for the next try,
// through the loads in between.
void host_EepromSave() {
  if (!HaveFile()) return;
  uint8_t bytes[HOST_EE_SIZE];
  {
    std::lock_guard<SpinLock> lock(HostLock);
    if (Host.ee.dirty == 0) return;
    memcpy(bytes, Host.ee.image, sizeof bytes);
  }
  char keys[HOST_EE_SIZE][8];
  char values[HOST_EE_SIZE][4];
  ini::Assignment items[HOST_EE_SIZE];
  for (int i = 0; i < HOST_EE_SIZE; ++i) {
    AddrKey(i, keys[i]);
    ByteDecimal(values[i], bytes[i]);
    items[i] = {keys[i], values[i]};
  }
  const bool saved = WriteKeys(EE_SECTION, items, HOST_EE_SIZE);
  std::lock_guard<SpinLock> lock(HostLock);
  if (saved) Host.ee.dirty = 0;
  Host.ee.unsaved = saved ? 0 : 1;
}

void host_ConfigSaveReset() {
  std::lock_guard<std::mutex> lock(ConfigFileLock);
  SaveWaitLeftMs = -1;
  LastProblem = {};
}

// Every read is counted, even of an address the EEPROM does not have.
uint8_t hal_EeRead(uint16_t address) {
  Host.ee.reads.fetch_add(1, RELAXED);
  if (address >= HOST_EE_SIZE) return 0;
  uint8_t value = 0;
  {
    std::lock_guard<SpinLock> lock(HostLock);
    value = Host.ee.image[address];
  }
  const EeAccessCallback cb = Host.io.eeRead.fn.load(RELAXED);
  if (cb != nullptr) cb(Host.io.eeRead.ctx.load(RELAXED), address, value);
  return value;
}

// Every write is counted and marks the image dirty, even when the byte is unchanged.
void hal_EeWrite(uint16_t address, uint8_t value) {
  Host.ee.writes.fetch_add(1, RELAXED);
  if (address >= HOST_EE_SIZE) return;
  {
    std::lock_guard<SpinLock> lock(HostLock);
    Host.ee.image[address] = value;
    Host.ee.dirty = 1;
  }
  const EeAccessCallback cb = Host.io.eeWrite.fn.load(RELAXED);
  if (cb != nullptr) cb(Host.io.eeWrite.ctx.load(RELAXED), address, value);
}

// Names are cut to 40 characters; no lock, as the host only reads them.
void hal_SetEeName(int address, const char *name) {
  if (address < 0 || address >= HOST_EE_SIZE || name == nullptr) return;
  SetName(address, name);
}

extern "C" {

// The slot's pointer stays valid for the whole load; its text changes with a rename.
const char *fwcore_GetEeName(int address) {
  if (address < 0 || address >= HOST_EE_SIZE) return "";
  return Host.ee.names[address];
}

// Counts since the last fwcore_Init, read without the lock.
int fwcore_GetEeReadCounter() { return Host.ee.reads.load(RELAXED); }
int fwcore_GetEeWriteCounter() { return Host.ee.writes.load(RELAXED); }

// The host's look at the image: no callback, not counted.
int fwcore_GetEeByte(int address) {
  if (address < 0 || address >= HOST_EE_SIZE) return 0;
  std::lock_guard<SpinLock> lock(HostLock);
  return Host.ee.image[address];
}

void fwcore_SetConfigFlush(int flush) { Host.life.configFlush.store(flush != 0 ? 1 : 0, RELAXED); }

// def without a file, for a refused key, or when the key is missing.
int fwcore_GetConfigInt(const char *key, int def) {
  if (!HaveFile() || !ValidUserKey(key)) return def;
  return UserInt(ReadConfig(), key, def);
}

// One atomic replacement of the file with the key's line changed or added.
int fwcore_SetConfigInt(const char *key, int value) {
  if (!HaveFile() || !ValidUserKey(key)) return 0;
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  const ini::Assignment item{key, text};
  return WriteKeys(USER_SECTION, &item, 1) ? 1 : 0;
}

// Low half unsigned, high half signed: high * 2^32 + low.
int64_t fwcore_GetConfigInt64(const char *key, uint32_t def_low, int32_t def_high) {
  const int64_t def =
      static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(def_high)) << 32 | def_low);
  if (!HaveFile() || !ValidUserKey(key)) return def;
  const std::string text = ReadConfig();
  const std::string k = key;
  const auto low = static_cast<uint32_t>(UserInt(text, k + "_l", static_cast<int32_t>(def_low)));
  const int32_t high = UserInt(text, k + "_h", def_high);
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
}

// Both halves in one replacement, so the file never holds half of a new value.
int fwcore_SetConfigInt64(const char *key, uint32_t low, int32_t high) {
  if (!HaveFile() || !ValidUserKey(key)) return 0;
  const std::string k = key;
  const std::string lowKey = k + "_l";
  const std::string highKey = k + "_h";
  char lowText[16];
  char highText[16];
  snprintf(lowText, sizeof lowText, "%u", static_cast<unsigned>(low));
  snprintf(highText, sizeof highText, "%d", static_cast<int>(high));
  const ini::Assignment items[2] = {{lowKey, lowText}, {highKey, highText}};
  return WriteKeys(USER_SECTION, items, 2) ? 1 : 0;
}

// A parameter as a service tool writes it: the store's own range check, both bytes into
// the image, and the image into the file as a stop saves it.
int fwcore_SetEeParam(int index, int value) {
  if (Host.life.running.load(RELAXED) != 0 || Host.virt.active.load(RELAXED) != 0) return 0;
  if (index < 0 || index >= PARAM_COUNT || value < 0 || value > 0xFFFF) return 0;
  const auto word = static_cast<uint16_t>(value);
  if (!fw_ParamCheck(static_cast<uint8_t>(index), word)) return 0;
  {
    std::lock_guard<SpinLock> lock(HostLock);
    Host.ee.image[2 * index] = static_cast<uint8_t>(word & 0xFF);
    Host.ee.image[2 * index + 1] = static_cast<uint8_t>(word >> 8);
    Host.ee.dirty = 1;
  }
  if (!HaveFile()) return 1;
  host_EepromSave();
  std::lock_guard<SpinLock> lock(HostLock);
  return Host.ee.unsaved == 0 ? 1 : 0;
}

// ---- Configuration saves ----

// The time is shared by the writes of every thread until the save ends.
int fwcore_BeginConfigSave(int wait_ms) {
  std::lock_guard<std::mutex> lock(ConfigFileLock);
  if (SaveWaitLeftMs >= 0) return 0;
  SaveWaitLeftMs = std::max(0, wait_ms);
  return 1;
}

void fwcore_EndConfigSave() {
  std::lock_guard<std::mutex> lock(ConfigFileLock);
  SaveWaitLeftMs = -1;
}

// The text is cut to fit, always terminated.
int fwcore_GetConfigProblem(char *text, int size) {
  std::lock_guard<std::mutex> lock(ConfigFileLock);
  if (text != nullptr && size > 0) {
    const size_t n = std::min(LastProblem.text.size(), static_cast<size_t>(size - 1));
    memcpy(text, LastProblem.text.data(), n);
    text[n] = '\0';
  }
  return LastProblem.kind;
}

}  // extern "C"
