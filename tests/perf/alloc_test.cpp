// alloc_test.cpp - a powered-up device runs without touching the heap: this program
// replaces the global allocation functions with counting ones and runs a simulated hour
// of main-loop passes, ticks and host callbacks, with keys pressed, the water warming and
// cooling and a sensor input changing, first with plain callbacks and then with the front
// panel's own (event log file, lamp and digit decoding, sensor answers).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "CBFSimDlg.h"
#include "DayChart.h"
#include "DeviceFace.h"
#include "IPanelWidgets.h"
#include "PanelLayout.h"
#include "VirtualWidgets.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"
#include "time_split.h"

// ---------------------------------------------------------------- counting allocations

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};

void *Allocate(std::size_t size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

void *AllocateAligned(std::size_t size, std::align_val_t align) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}

}  // namespace

void *operator new(std::size_t size) {
  void *p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return Allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return Allocate(size); }
void *operator new(std::size_t size, std::align_val_t align) {
  void *p = AllocateAligned(size, align);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void *operator new(std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
  return AllocateAligned(size, align);
}
void *operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
  return AllocateAligned(size, align);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// ---------------------------------------------------------------- the simulated hour

constexpr int64_t WARMUP_MS = 12000;
constexpr int64_t HOUR_MS = 3600 * 1000;
constexpr int64_t MINUTE_MS = 60 * 1000;
constexpr int64_t KEY_HOLD_MS = 200;

// The device's key codes, as the panel's twelve buttons produce them.
enum Key : int {
  KEY_LIGHT = 1,
  KEY_HEATER = 3,
  KEY_FAN = 4,
  KEY_ENTER = 7,
  KEY_UP = 8,
  KEY_DOWN = 9,
  KEY_RETURN = 10,
  KEY_STOP = 11,
  KEY_PAUSE = 12,
};

// What a host does to the running device, at a time after the warm-up.
enum class Act { KEY, WATER, SENSOR1 };
struct Action {
  int64_t ms;
  Act act;
  int arg;  // key code, water in tenths of a degree, sensor input state
};

// Menus opened and walked, the heater overridden, pause and stop entered and left, the
// water taken across the thermostat's band both ways and the first sensor input
// switched on and off: the heater switches, parameters are written and every callback
// has changes to report.
constexpr Action HOUR[] = {
    {1 * MINUTE_MS, Act::WATER, 250},
    {3 * MINUTE_MS, Act::KEY, KEY_ENTER},
    {3 * MINUTE_MS + 2000, Act::KEY, KEY_DOWN},
    {3 * MINUTE_MS + 4000, Act::KEY, KEY_DOWN},
    {3 * MINUTE_MS + 6000, Act::KEY, KEY_ENTER},
    {3 * MINUTE_MS + 8000, Act::KEY, KEY_UP},
    {3 * MINUTE_MS + 10000, Act::KEY, KEY_RETURN},
    {3 * MINUTE_MS + 12000, Act::KEY, KEY_RETURN},
    {10 * MINUTE_MS, Act::WATER, 275},
    {15 * MINUTE_MS, Act::KEY, KEY_HEATER},
    {20 * MINUTE_MS, Act::KEY, KEY_PAUSE},
    {21 * MINUTE_MS, Act::KEY, KEY_PAUSE},
    {25 * MINUTE_MS, Act::SENSOR1, 1},
    {28 * MINUTE_MS, Act::SENSOR1, 0},
    {30 * MINUTE_MS, Act::KEY, KEY_FAN},
    {35 * MINUTE_MS, Act::KEY, KEY_STOP},
    {36 * MINUTE_MS, Act::KEY, KEY_LIGHT},
    {37 * MINUTE_MS, Act::KEY, KEY_STOP},
    {40 * MINUTE_MS, Act::WATER, 240},
    {45 * MINUTE_MS, Act::KEY, KEY_DOWN},
    {46 * MINUTE_MS, Act::KEY, KEY_RETURN},
    {50 * MINUTE_MS, Act::WATER, 262},
};

// The host side of a run: how each action reaches the device.
class Host {
 public:
  virtual ~Host() = default;
  virtual void Press(int key) = 0;
  virtual void Release() = 0;
  virtual void SetWater(int tenths) = 0;
  virtual void SetSensor1(int on) = 0;
};

// Runs the firmware from power-up for the warm-up and the hour, one tick per virtual
// millisecond; the host's actions run between passes with counting paused (they are the
// host's work, not the device's). Returns the allocations counted during the hour.
class HourRun {
 public:
  explicit HourRun(Host &host) : host_(host) {}

  long Run() {
    Allocations.store(0);
    EXPECT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(this)), 1);
    Counting.store(false);
    EXPECT_EQ(next_, std::size(HOUR)) << "not every action ran";
    return Allocations.load();
  }

 private:
  static int Step(intptr_t ctx, int64_t elapsed) {
    return reinterpret_cast<HourRun *>(ctx)->OnStep(elapsed);
  }

  int OnStep(int64_t elapsed) {
    fwcore_Timer1_ISR();
    const int64_t t = elapsed - WARMUP_MS;
    if (t == 0) Counting.store(true);
    if (t < 0) return 0;
    const bool act = t == releaseAt_ || (next_ < std::size(HOUR) && HOUR[next_].ms == t);
    if (act) {
      Counting.store(false);
      if (t == releaseAt_) host_.Release();
      while (next_ < std::size(HOUR) && HOUR[next_].ms == t) Do(HOUR[next_++], t);
      Counting.store(true);
    }
    return t >= HOUR_MS ? 1 : 0;
  }

  void Do(const Action &a, int64_t t) {
    switch (a.act) {
      case Act::KEY:
        host_.Press(a.arg);
        releaseAt_ = t + KEY_HOLD_MS;
        break;
      case Act::WATER: host_.SetWater(a.arg); break;
      case Act::SENSOR1: host_.SetSensor1(a.arg); break;
    }
  }

  Host &host_;
  size_t next_ = 0;
  int64_t releaseAt_ = -1;
};

// A private folder for the configuration file and the logs, and the library at its
// load-time state around each test, its clock virtual from 25 February 2013, 12:00.
class AllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwtest_ResetAll();
    fwtest::UseVirtualClock(fwtest::LocalSeconds(2013, 2, 25, 12, 0, 0));
  }
  void TearDown() override {
    fwcore_Close();
    fwtest_ResetAll();
  }
  fwtest::TempDir scratch_{"perftest"};
  const std::string dir_ = scratch_.Path();
};

// ---------------------------------------------------------------- plain callbacks

// Callbacks that keep what a host needs without allocating: the decoded face, counts, and
// the sensor answers.
struct PlainHost : Host {
  face::DeviceFace face;
  int water = 26 * 256;
  int air = 23 * 256;
  int inputs = 0;
  long informs = 0, eeWrites = 0, eeReads = 0, pwmChanges = 0;

  void Press(int key) override { fwcore_SetADCValue(0, fwtest::KeyLevel(key)); }
  void Release() override { fwcore_SetADCValue(0, 0); }
  void SetWater(int tenths) override { water = tenths * 256 / 10; }
  void SetSensor1(int on) override { inputs = on != 0 ? 1 : 0; }

  static PlainHost &Of(intptr_t ctx) { return *reinterpret_cast<PlainHost *>(ctx); }
  static void Port(intptr_t ctx, int port, int value, int mask) {
    Of(ctx).face.OnPortWrite(port, value, mask, fwcore_GetPortByte(1));
  }
  static void Pwm(intptr_t ctx, int, int) { ++Of(ctx).pwmChanges; }
  static void Inform(intptr_t ctx, int, int) { ++Of(ctx).informs; }
  static int Get(intptr_t ctx, int request, int) {
    PlainHost &h = Of(ctx);
    if (request == 0) return h.air;
    if (request == 1) return h.water;
    return h.inputs;
  }
  static void EeRead(intptr_t ctx, int, int) { ++Of(ctx).eeReads; }
  static void EeWrite(intptr_t ctx, int, int) { ++Of(ctx).eeWrites; }
};

TEST_F(AllocationTest, FirmwareRunsAnHourWithoutAllocating) {
  ASSERT_EQ(fwcore_Open((dir_ + "/fwcore_Vovororu.cfg").c_str()), 1);
  ASSERT_EQ(fwcore_Init(1), 1);
  const int64_t start = fwtest::LocalSeconds(2013, 2, 25, 12, 0, 0);
  fwcore_RtcInit(static_cast<uint32_t>(start), static_cast<int32_t>(start >> 32), 1);
  PlainHost host;
  const auto ctx = reinterpret_cast<intptr_t>(&host);
  fwcore_SetupIoPortNotify(&PlainHost::Port, ctx);
  fwcore_SetupPwmNotify(&PlainHost::Pwm, ctx);
  fwcore_SetupInformerNotify(&PlainHost::Inform, ctx);
  fwcore_SetupGetter(&PlainHost::Get, ctx);
  fwcore_SetupEeReadNotify(&PlainHost::EeRead, ctx);
  fwcore_SetupEeWriteNotify(&PlainHost::EeWrite, ctx);

  HourRun run(host);
  const long afterWarmUpWrites = host.eeWrites;
  EXPECT_EQ(run.Run(), 0);
  // The hour did what it was meant to: parameters were written, the mode and alarm
  // codes reported, and the display and lamps kept changing.
  EXPECT_GT(host.eeWrites, afterWarmUpWrites);
  EXPECT_GT(host.informs, 1000);
  EXPECT_NE(host.face.SeenOnA() & 0x04, 0) << "the heater never came on";
  EXPECT_NE(host.face.SeenOffA() & 0x04, 0) << "the heater never went off";
}

// ---------------------------------------------------------------- the panel's callbacks

// The user's side of the panel: its buttons, the water slider and the sensor box.
struct PanelHost : Host {
  vhost::VirtualWidgets widgets;  // every control is in its map from the start
  std::unique_ptr<CBFSimDlg> panel;

  void Press(int key) override { panel->OnCommand(KEY_BUTTONS[key - 1]); }
  void Release() override { panel->OnTimer(TIMER_KEY); }
  void SetWater(int tenths) override {
    widgets.SetTrackbarPos(IDC_AQUA_TEMP, tenths);
    panel->OnHScroll(IDC_AQUA_TEMP);
  }
  void SetSensor1(int on) override {
    widgets.SetCheck(IDC_SENSOR1, on != 0);
    panel->OnCommand(IDC_SENSOR1);
  }
};

// The panel's hour, with an observer of its log events when one is given.
void RunPanelHour(const std::string &dir, ILogObserver *observer) {
  PanelHost host;
  host.panel =
      std::make_unique<CBFSimDlg>(host.widgets, dir + "/fwcore_Vovororu.cfg", dir + "/log");
  host.panel->OnInitDialog();
  host.panel->History().SetObserver(observer);
  // Every lamp has shown a picture once, so the widgets' maps do not grow in the hour.
  for (const int lamp :
       {IDC_LAMP_LIGHT, IDC_LAMP_USER, IDC_LAMP_HEATER, IDC_LAMP_FAN, IDC_LAMP_FILTER, IDC_LAMP_AIR,
        IDC_LAMP_SENS1, IDC_LAMP_SENS2, IDC_LAMP_NIGHT, IDC_LAMP_MORNING, IDC_LAMP_DAY,
        IDC_LAMP_EVENING, IDC_LAMP_PAUSE, IDC_LAMP_STOP, IDC_LAMP_ALARM, IDC_LAMP_SERVICE}) {
    host.widgets.SetPicture(lamp, PIC_OFF);
  }
  host.panel->OnCommand(IDOK);  // power on: the thread is refused on the virtual clock
  ASSERT_TRUE(host.panel->Running());
  ASSERT_TRUE(host.panel->History().IsOpen());

  HourRun run(host);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(host.panel->History().ProblemCount(), 0u);
  host.panel->OnCommand(IDOK);
  host.panel.reset();

  // The log saw the hour's changes.
  std::string logs;
  for (const auto &e : std::filesystem::directory_iterator(dir + "/log")) {
    std::ifstream in(e.path());
    logs.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(logs.find("\tHeater\t0\t"), std::string::npos);
  EXPECT_NE(logs.find("\tSensor1\t1\t"), std::string::npos);
  EXPECT_NE(logs.find("\tState\t3\t"), std::string::npos);  // the pause was reported
}

TEST_F(AllocationTest, PanelCallbacksAllocateNothingEither) { RunPanelHour(dir_, nullptr); }

// The chart of the day keeps its changes in storage it allocated when it was made.
TEST_F(AllocationTest, DayChartBesideThePanelAllocatesNothing) {
  chart::DayChart chart;
  RunPanelHour(dir_, &chart);
  chart::ChartData d;
  chart.CopyTo(d, 0);
  EXPECT_GE(d.lamps[2].size(), 3u) << "the chart did not see the heater";
  EXPECT_FALSE(d.mode.empty());
  EXPECT_GT(chart.Offers(), 10u);
}

}  // namespace
