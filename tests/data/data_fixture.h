// data_fixture.h - the library opened on a temporary configuration file with a chosen
// EEPROM image, its EEPROM, getter and informer traffic recorded, so that the tests can
// call the parameter store, the sensor bus and the clock routines directly.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/data.h"
#include "eeprom_image.h"
#include "temp_dir.h"

namespace datatest {

using Image = fwtest::EeImage;
using fwtest::ImageParam;
using fwtest::PutParam;

// Every parameter at its default, bytes 194..255 erased (0xFF).
inline Image DefaultImage() { return fwtest::FactoryImage(); }

struct Access {
  int address;
  int value;
};
struct Request {
  int request;
  int argument;
};
struct Inform {
  int code;
  int value;
};

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the configuration file (without an [EEProm] section when image is null),
  // opens the library if needed, loads the image with fwcore_Init and registers the
  // recording callbacks. The mirror and the rest of the firmware state are left alone,
  // as a restart leaves them.
  void Load(const Image *image);
  void Load(const Image &image) { Load(&image); }

  // The EEPROM image as the library holds it now.
  Image EeImage() const;
  // Addresses of the recorded writes, in order.
  std::vector<int> WriteAddresses() const;
  void ClearRecords();

  std::vector<Access> writes;
  std::vector<Access> reads;
  std::vector<Request> requests;
  std::vector<Inform> informs;
  // Answers the getter; 0 when not set.
  std::function<int(int request, int argument)> getter;

 private:
  static void OnWrite(intptr_t ctx, int address, int value);
  static void OnRead(intptr_t ctx, int address, int value);
  static int OnGet(intptr_t ctx, int request, int argument);
  static void OnInform(intptr_t ctx, int code, int value);

  fwtest::TempDir dir_{"fwdata"};
  std::string path_ = dir_.Config();
  bool open_ = false;
};

}  // namespace datatest
