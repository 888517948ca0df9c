// Coverage.h - what the device did in a run, counted: the screens and menu rows it
// showed, the editors confirmed, the alarms raised and cleared, the modes and day phases
// entered, each lamp seen lit, dark and blinking, the parameters and log events written,
// the keys pressed and held, the power-ons, power cycles during the start-up and
// restarts. The counts come from the device alone (its state as fwcore_GetFirmwareState
// reads it, its callbacks, the panel's lamps and log), never from a scenario's text.
//
// Each scenario's process counts its run and writes its part; the runner merges the parts
// of its share into one file, and `vovsim coverage` merges files (of shards, of suites)
// and prints the totals and what no scenario reached.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "LampTrack.h"

namespace vovsim {

// One behaviour and how often it was reached.
struct CoverageItem {
  std::string name;
  uint64_t count = 0;
};

// The behaviours of one kind, in a fixed order.
struct CoverageGroup {
  std::string id;     // "screen", "menu", ...
  std::string title;  // "Screens entered"
  std::vector<CoverageItem> items;
};

struct CoverageData {
  std::vector<std::string> scenarios;  // the scenario files counted, in order
  std::vector<CoverageGroup> groups;
  // Adds `other`'s scenarios and counts; a group or item this one lacks is appended.
  void Merge(const CoverageData &other);
  // Items reached and items in all.
  size_t Reached() const;
  size_t Total() const;
};

// Every behaviour of the device, each counted 0; the menu items from the library's table.
CoverageData EmptyCoverage();

// The file's text: JSON, the groups and items in their order, one item a line.
std::string CoverageJson(const CoverageData &c);
// Reads a coverage file; false with *error ("FILE: what is wrong") when it is not one.
bool ReadCoverage(const std::string &path, CoverageData *out, std::string *error);
// The totals of each group and the items never reached, as `vovsim coverage` prints them.
std::string CoverageSummary(const CoverageData &c);

// Counts one run of the device as it goes. The host calls Pass once in every main-loop
// pass (on the firmware's thread: the getter's sensor-input question, which the firmware
// asks once a pass), and tells the lamps, the informer's events, the EEPROM writes, the
// power commands and, at the end, the log files.
class CoverageCounter {
 public:
  explicit CoverageCounter(std::string scenario);

  void Pass(int64_t now);
  void Lamp(int64_t now, int lamp, bool lit);
  void Informed(int code, int value);
  void EepromWritten(int address);
  // The power command: "Off" clicked (the firmware then ends its pass), the command made
  // while the device is on, and after "On".
  void PowerOffAsked();
  void PoweringOff();
  void PoweredOn();
  // Reads the run's event log files, one per power-on.
  void CountLog(const std::vector<std::string> &files);
  const CoverageData &Data() const { return data_; }

 private:
  uint64_t &Count(size_t group, size_t item) { return data_.groups[group].items[item].count; }
  // Takes in the main program's starts since the last look, counting those no power
  // command made as restarts; true when there was one.
  bool SeeStarts();
  // After a start of the main program what the device shows next is entered anew.
  // Counts the state lamp i is in at `now` when it is not the one it was in.
  void JudgeLamp(size_t i, int64_t now);
  void PoweredUp();

  CoverageData data_;
  std::vector<int> menuIds_;  // item numbers, in the table's order
  uint32_t powerUps_ = 0;     // the library's main-program starts taken in
  bool pendingPowerOn_ = false;
  bool offInStartUp_ = false;  // "Off" was clicked before the main loop's first pass
  bool on_ = false;
  uint64_t passes_ = 0;  // since the last start of the main program
  int screen_ = -1, menuItem_ = -1, mode_ = -1, phase_ = -1, key_ = 0;
  uint64_t keyDownAt_ = 0;  // in passes
  bool keyHeld_ = false;
  uint16_t alarms_ = 0;
  std::vector<chart::LampTrack> lamps_;
  std::array<bool, 16> lampLit_{};
  std::array<int, 16> lampClass_{};  // -1 not yet seen, 0 dark, 1 lit, 2 blinking
};

}  // namespace vovsim
