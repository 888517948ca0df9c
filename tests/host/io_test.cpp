// io_test.cpp - simulated ports, analog converter, PWM and the host callbacks.
#include <vector>

#include "host_fixture.h"

namespace {

using hosttest::HostTest;

// One port callback as the host received it. Tests compare the whole recorded list with the
// expected one, so an extra, missing or reordered call fails as surely as a wrong value.
struct PortCall {
  intptr_t ctx;
  int port;
  int value;
  int mask;
  bool operator==(const PortCall &) const = default;
};
// Global because the callback is a plain function pointer and can't carry the list; the fixture
// empties it before each test.
std::vector<PortCall> portCalls;
void RecordPort(intptr_t ctx, int port, int value, int mask) {
  portCalls.push_back({ctx, port, value, mask});
}

std::vector<std::pair<int, int>> pwmCalls;
void RecordPwm(intptr_t, int channel, int duty) { pwmCalls.push_back({channel, duty}); }

class IoTest : public HostTest {
 protected:
  // The base set-up resets the library, so it has to run before the open, the init and the
  // registrations. The context 77 is arbitrary, but must come back with each port call.
  void SetUp() override {
    HostTest::SetUp();
    portCalls.clear();
    pwmCalls.clear();
    OpenWith("");
    fwcore_Init(1);
    fwcore_SetupIoPortNotify(&RecordPort, 77);
    fwcore_SetupPwmNotify(&RecordPwm, 0);
  }
};

TEST_F(IoTest, PortByteWriteNotifiesOnlyAChangeWithFullMask) {
  // The last argument asks for a callback; with 0 the byte changes silently.
  fwcore_SetPortByte(1, 0x1A5, 1);  // low 8 bits
  fwcore_SetPortByte(1, 0xA5, 1);   // same byte: no callback
  fwcore_SetPortByte(1, 0x5A, 0);   // silent change
  EXPECT_EQ(fwcore_GetPortByte(1), 0x5A);
  EXPECT_EQ(portCalls, (std::vector<PortCall>{{77, 1, 0xA5, 0xFF}}));
}

TEST_F(IoTest, PortBitWriteNotifiesTheNewByteAndTheSingleBit) {
  fwcore_SetPortByte(0, 0x21, 0);
  fwcore_SetPortBit(0, 5, 1, 1);  // already set: nothing
  // Bit 5 is 0x20, so clearing it in 0x21 leaves 0x01. The callback gets that whole new byte along
  // with the mask 0x20.
  fwcore_SetPortBit(0, 5, 0, 1);
  fwcore_SetPortBit(0, 8, 1, 1);   // no such bit: empty mask, no change
  fwcore_SetPortBit(0, -1, 1, 1);  // likewise
  EXPECT_EQ(fwcore_GetPortByte(0), 0x01);
  EXPECT_EQ(fwcore_GetPortBit(0, 0), 1);
  EXPECT_EQ(fwcore_GetPortBit(0, 5), 0);
  EXPECT_EQ(portCalls, (std::vector<PortCall>{{77, 0, 0x01, 0x20}}));
}

// Each index lies just outside its range: ports run from 0 to 2, analog channels from 0 to 18, PWM
// channels from 0 to 1.
TEST_F(IoTest, OutOfRangePortsAndChannelsAreIgnoredAndReadAsZero) {
  fwcore_SetPortByte(3, 0xFF, 1);
  fwcore_SetPortByte(-1, 0xFF, 1);
  fwcore_SetPortBit(3, 0, 1, 1);
  fwcore_SetADCValue(19, 500);
  fwcore_SetPwmDuty(2, 500);
  EXPECT_TRUE(portCalls.empty());
  EXPECT_TRUE(pwmCalls.empty());
  EXPECT_EQ(fwcore_GetPortByte(3), 0);
  EXPECT_EQ(fwcore_GetPortBit(3, 0), 0);
  EXPECT_EQ(fwcore_GetPortBit(0, 8), 0);
  EXPECT_EQ(fwcore_GetADCValue(19), 0);
  EXPECT_EQ(fwcore_GetADCValue(-1), 0);
  EXPECT_EQ(fwcore_GetPwmValue(2), 0);
}

// The input is cut to a signed 16-bit value first and clamped to 0..1023 after that. 40000 becomes
// -25536 and so 0, while 65836 becomes 300; clamping first would give 1023 for both.
TEST_F(IoTest, AnalogValuesAreClampedToTheConverterRange) {
  struct Case {
    const char *name;
    int in;
    int16_t stored;
  } const cases[] = {
      {"negative", -5, 0},
      {"in range", 777, 777},
      {"top", 1023, 1023},
      {"above range", 5000, 1023},
      {"negative as 16 bits", 40000, 0},
      {"only the low 16 bits count", 0x10000 + 300, 300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fwcore_SetADCValue(18, c.in);
    EXPECT_EQ(fwcore_GetADCValue(18), c.stored);
  }
}

TEST_F(IoTest, ConversionReadsTheSelectedChannelAndIgnoresABadSelection) {
  fwcore_SetADCValue(0, 100);
  fwcore_SetADCValue(4, 400);
  EXPECT_EQ(hal_ReadAdc(), 100);  // select is 0 after init
  hal_SelectAdcChannel(4);
  EXPECT_EQ(hal_ReadAdc(), 400);
  // The bad channel leaves 4 selected, hence 400 again.
  hal_SelectAdcChannel(25);
  EXPECT_EQ(hal_ReadAdc(), 400);
  fwcore_Init(0);  // keeps the values, resets the select
  EXPECT_EQ(hal_ReadAdc(), 100);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetADCValue(4), 0);
}

TEST_F(IoTest, PwmDutyNotifiesOnlyAChange) {
  fwcore_SetPwmDuty(0, 0x12345);  // low 16 bits
  fwcore_SetPwmDuty(0, 0x2345);
  hal_SetPwm1(0xFFFF);
  EXPECT_EQ(fwcore_GetPwmValue(0), 0x2345);
  // The second write to channel 0 is missing because 0x12345 had already been stored as 0x2345.
  EXPECT_EQ(pwmCalls, (std::vector<std::pair<int, int>>{{0, 0x2345}, {1, 0xFFFF}}));
  fwcore_Init(0);  // every init zeroes the duties silently
  EXPECT_EQ(fwcore_GetPwmValue(1), 0);
  EXPECT_EQ(pwmCalls.size(), 2u);
}

// Pin writes report a mask with just their bit, port writes the full 0xFF. Set and clear of the
// same pin each count as a change, so both appear.
TEST_F(IoTest, FirmwarePinAndPortWritesNotify) {
  hal_WritePin(PIN_BEEPER, 1);
  hal_SetPin(0x7C17);
  hal_ClearPin(0x7C17);
  hal_WriteSegmentPort(0xC3);
  // The pin clear above left port 2 at 0, so 0x10 is a change and is reported.
  hal_WriteSelectPort(0x10);
  EXPECT_EQ(portCalls, (std::vector<PortCall>{{77, 0, 0x20, 0x20},
                                              {77, 2, 0x80, 0x80},
                                              {77, 2, 0x00, 0x80},
                                              {77, 1, 0xC3, 0xFF},
                                              {77, 2, 0x10, 0xFF}}));
}

// The empty call list also shows that clearing a port during init is silent.
TEST_F(IoTest, InitClearsPortsOnlyWhenAsked) {
  fwcore_SetPortByte(2, 0x99, 0);
  fwcore_Init(0);
  EXPECT_EQ(fwcore_GetPortByte(2), 0x99);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetPortByte(2), 0);
  EXPECT_TRUE(portCalls.empty());
}

TEST_F(IoTest, MessagesReachTheHostWithItsContext) {
  // Static, so the lambdas can use them without a capture; a lambda that captures doesn't convert
  // to a function pointer.
  static intptr_t seenCtx;
  static int seen[2];
  fwcore_SetupInformerNotify(
      [](intptr_t ctx, int code, int value) {
        seenCtx = ctx;
        seen[0] = code;
        seen[1] = value;
      },
      5);
  // Sign extension would deliver -1 here instead of 65535.
  hal_Inform(0xFFFF, 3);  // zero-extended
  EXPECT_EQ(seenCtx, 5);
  EXPECT_EQ(seen[0], 0xFFFF);
  EXPECT_EQ(seen[1], 3);

  fwcore_SetupVrefNotify([](intptr_t ctx, int value) { seen[0] = static_cast<int>(ctx) + value; },
                         40);
  hal_NotifyVref(2);
  EXPECT_EQ(seen[0], 42);

  EXPECT_EQ(hal_Get(0, 0), 0);  // no getter yet
  fwcore_SetupGetter(
      [](intptr_t ctx, int request, int argument) {
        return static_cast<int>(ctx) * 1000 + request * 10 + argument - 100000;
      },
      123);
  // Context 123, request 10 and argument 7 each add their own share, giving 23107, so swapped or
  // lost arguments show up.
  EXPECT_EQ(hal_Get(10, 7), 123000 + 107 - 100000);
  fwcore_SetupGetter(nullptr, 0);
  EXPECT_EQ(hal_Get(10, 7), 0);
}

}  // namespace
