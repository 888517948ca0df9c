// eeprom_test.cpp - the EEPROM image, its names and counters, its file layout, and the
// host's settings in [UserData].
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using hosttest::HostTest;

// Exercises the EEPROM image and the configuration file from both sides: the hal_ calls act as the
// firmware, the fwcore_ calls as the host. Tests open a file with given text, load the image with
// fwcore_Init and save it with fwcore_Stop, which leaves the file alone unless a byte was written.
// Settings in [UserData] reach the file at once. FullEeSection gives the section expected when one
// byte differs from an image of 255s.
std::string FullEeSection(int changedAddress, int changedValue) {
  fwtest::EeImage image;
  image.fill(255);
  image[static_cast<size_t>(changedAddress)] = static_cast<uint8_t>(changedValue);
  return fwtest::EeSection(image);
}

struct Access {
  int address;
  int value;
  bool operator==(const Access &) const = default;
};
// The notify callbacks have no captures, so their lists live at namespace scope; SetUp must empty
// them because they outlast each test.
std::vector<Access> reads;
std::vector<Access> writes;

class EepromTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    reads.clear();
    writes.clear();
    fwcore_SetupEeReadNotify([](intptr_t, int a, int v) { reads.push_back({a, v}); }, 0);
    fwcore_SetupEeWriteNotify([](intptr_t, int a, int v) { writes.push_back({a, v}); }, 0);
  }
};

TEST_F(EepromTest, LoadReadsTheEepromSectionByKey) {
  // The Addr1 in [UserData] must not reach byte 1, Addr8=-1 keeps its low 8 bits, 255, and the
  // first of the two Addr12 lines wins. Bytes with no matching key load as 255.
  OpenWith(
      "; device settings\r\n"
      "[UserData]\r\nAddr1=9\r\n"
      "[eeprom]\r\n"
      "addr0=17\r\n"   // names match without regard to case
      "Addr7=300\r\n"  // low 8 bits: 44
      "Addr8=-1\r\n"
      "Addr9=abc\r\n"  // not a number: 0
      "Addr10\r\n"     // no '=': missing
      "Addr011=5\r\n"  // not the key of byte 11
      "Addr12=1\r\nAddr12=2\r\n"
      "Addr256=3\r\n"
      "[EEProm]\r\nAddr13=4\r\n");  // a later section of the same name is not read
  ASSERT_EQ(fwcore_Init(1), 1);
  struct Case {
    int address;
    int value;
  } const cases[] = {{0, 17},   {1, 255},  {7, 44}, {8, 255},  {9, 0},
                     {10, 255}, {11, 255}, {12, 1}, {13, 255}, {255, 255}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(fwcore_GetEeByte(c.address), c.value);
  }
  EXPECT_EQ(fwcore_GetEeByte(256), 0);
  EXPECT_EQ(fwcore_GetEeByte(-1), 0);
  EXPECT_EQ(fwcore_GetEeReadCounter(), 0);  // the host's look does not count
  EXPECT_TRUE(reads.empty());
}

TEST_F(EepromTest, ByteServicesCountEveryAccessAndNotifyValidOnes) {
  OpenWith("");
  fwcore_Init(1);
  EXPECT_EQ(hal_EeRead(3), 255);
  EXPECT_EQ(hal_EeRead(300), 0);
  hal_EeWrite(3, 7);
  hal_EeWrite(3, 7);  // unchanged value: still counted and notified
  hal_EeWrite(256, 1);
  EXPECT_EQ(hal_EeRead(3), 7);
  // Addresses 300 and 256 are out of range: each raises its counter but reaches no callback, hence
  // three counted and two listed.
  EXPECT_EQ(fwcore_GetEeReadCounter(), 3);
  EXPECT_EQ(fwcore_GetEeWriteCounter(), 3);
  EXPECT_EQ(reads, (std::vector<Access>{{3, 255}, {3, 7}}));
  EXPECT_EQ(writes, (std::vector<Access>{{3, 7}, {3, 7}}));
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeReadCounter(), 0);
  EXPECT_EQ(fwcore_GetEeWriteCounter(), 0);
}

TEST_F(EepromTest, FreshFileGetsAll256KeysOnceTheImageIsDirty) {
  OpenWith("");
  fwcore_Init(1);
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(dir.Listing(), "");  // nothing written: the image is clean
  hal_EeWrite(4, 0);
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(ConfigText(), FullEeSection(4, 0));
}

TEST_F(EepromTest, RewritingTheSameByteValueStillSavesButAnUntouchedRunDoesNot) {
  const std::string text = "[UserData]\nX=1\n" + FullEeSection(4, 1);
  OpenWith(text);
  fwcore_Init(1);
  hal_EeRead(4);
  // A read leaves the image clean, so the file stays as it was; the write of 2 over 1 below brings
  // the save.
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(ConfigText(), text);
  hal_EeWrite(4, 2);
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(ConfigText(), "[UserData]\nX=1\n" + FullEeSection(4, 2));
}

TEST_F(EepromTest, NamesAreResetByInitAndChangedByTheFirmware) {
  EXPECT_STREQ(fwcore_GetEeName(0), "");  // before any init
  OpenWith("");
  fwcore_Init(1);
  EXPECT_STREQ(fwcore_GetEeName(200), "Addr200");
  EXPECT_STREQ(fwcore_GetEeName(256), "");
  EXPECT_STREQ(fwcore_GetEeName(-1), "");
  const char *slot = fwcore_GetEeName(10);
  hal_SetEeName(10, "EE_ID_VERSION");
  EXPECT_STREQ(slot, "EE_ID_VERSION");  // the same pointer, a new text
  const std::string longName(60, 'n');
  hal_SetEeName(11, longName.c_str());
  EXPECT_EQ(std::string(fwcore_GetEeName(11)), std::string(40, 'n'));
  hal_SetEeName(256, "x");
  hal_SetEeName(12, nullptr);
  EXPECT_STREQ(fwcore_GetEeName(12), "Addr12");
  fwcore_Init(1);
  EXPECT_STREQ(fwcore_GetEeName(10), "Addr10");
}

TEST_F(EepromTest, SixtyFourBitKeysAreTwoHalves) {
  OpenWith("");
  // The low half is stored unsigned and the high half signed, so -1 becomes 4294967295 and -1.
  EXPECT_EQ(fwcore_SetConfigInt64("T", 0xFFFFFFFFu, -1), 1);
  EXPECT_EQ(ConfigText(), "[UserData]\nT_l=4294967295\nT_h=-1\n");
  EXPECT_EQ(fwcore_GetConfigInt64("T", 0, 0), -1);

  const int64_t big = 0x123456789ABCDEF0;
  const fwtest::SplitTime halves = fwtest::Split(big);
  // Key t finds the T_l and T_h lines regardless of case; their values change and their spelling
  // stays.
  EXPECT_EQ(fwcore_SetConfigInt64("t", halves.low, halves.high), 1);
  EXPECT_EQ(fwcore_GetConfigInt64("T", 0, 0), big);
  EXPECT_NE(ConfigText().find("T_l=2596069104\nT_h=305419896\n"), std::string::npos);

  // Neither half present: the default; one half present: that half and the other default's.
  EXPECT_EQ(fwcore_GetConfigInt64("Base", 0x89ABCDEFu, -2),
            static_cast<int64_t>(0xFFFFFFFE89ABCDEF));
  // With only the high half stored, 1 joins the default's low half 7: 2^32 + 7 = 4294967303.
  ASSERT_EQ(fwcore_SetConfigInt("Base_h", 1), 1);
  EXPECT_EQ(fwcore_GetConfigInt64("Base", 7, -2), (int64_t{1} << 32) + 7);
}

TEST_F(EepromTest, UserDataKeysThatWouldBreakTheFileAreRefused) {
  OpenWith("[UserData]\nGood=1\n");
  // An equals sign would split the key, brackets would look like a section header, a semicolon
  // like a comment, and a line break would cut the line in two. Blank keys are refused as well.
  // Setting returns 0 and reading returns the default.
  for (const char *key : {"", "   ", "a=b", "[x", "x]", ";x", "a\rb", "a\nb"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(fwcore_SetConfigInt(key, 5), 0);
    EXPECT_EQ(fwcore_GetConfigInt(key, 9), 9);
    EXPECT_EQ(fwcore_SetConfigInt64(key, 5, 0), 0);
    EXPECT_EQ(fwcore_GetConfigInt64(key, 9, 0), 9);
  }
  EXPECT_EQ(fwcore_SetConfigInt(nullptr, 5), 0);
  EXPECT_EQ(fwcore_GetConfigInt(nullptr, 9), 9);
  EXPECT_EQ(ConfigText(), "[UserData]\nGood=1\n");
  EXPECT_EQ(fwcore_GetConfigInt(" good ", 0), 1);  // names are trimmed
}

TEST_F(EepromTest, UserDataAndEepromShareTheFileWithoutDisturbingEachOther) {
  OpenWith("; kept\r\n[UserData]\r\nSpeed=4\r\n\r\n[Other]\r\nA=1\r\n");
  fwcore_Init(1);
  hal_EeWrite(0, 1);
  ASSERT_EQ(fwcore_Stop(), 1);
  ASSERT_EQ(fwcore_SetConfigInt("Speed", -60), 1);
  ASSERT_EQ(fwcore_SetConfigInt("Pos", 3), 1);
  const std::string text = ConfigText();
  // 64 characters reach exactly to the end of the [EEProm] header. The new Pos key lands before
  // the blank line that closes its section, and the appended section takes over the file's CRLF
  // endings.
  EXPECT_EQ(text.substr(0, 64),
            "; kept\r\n[UserData]\r\nSpeed=-60\r\nPos=3\r\n\r\n[Other]\r\nA=1\r\n[EEProm]\r\n");
  EXPECT_EQ(fwcore_GetConfigInt("speed", 0), -60);
  // Loading again shows that the [UserData] writes made after the save left the stored bytes
  // intact.
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(0), 1);
  EXPECT_EQ(fwcore_GetEeByte(1), 255);
}

}  // namespace
