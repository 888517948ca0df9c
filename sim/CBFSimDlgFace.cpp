// CBFSimDlgFace.cpp - the panel's decoding of the multiplexed display port: digits into
// the seven-segment display, indicator groups into lamp pictures and lamp log events.
#include "CBFSimDlg.h"
#include "DeviceFace.h"
#include "PanelLayout.h"
#include "fwcore.h"

namespace {

struct LampBit {
  int control;
  int litPicture;
  int event;  // -1: not logged
};

// IndicatorGroupA bits 0..7: the six channels, then the two sensor inputs.
constexpr LampBit GROUP_A[8] = {
    {IDC_LAMP_LIGHT, PIC_YELLOW, LOG_LIGHT},
    {IDC_LAMP_USER, PIC_YELLOW, LOG_USER},
    {IDC_LAMP_HEATER, PIC_YELLOW, LOG_HEATER},
    {IDC_LAMP_FAN, PIC_YELLOW, LOG_FAN},
    {IDC_LAMP_FILTER, PIC_YELLOW, LOG_FILTER},
    {IDC_LAMP_AIR, PIC_YELLOW, LOG_AIR},
    {IDC_LAMP_SENS1, PIC_RED, -1},
    {IDC_LAMP_SENS2, PIC_RED, -1},
};

// IndicatorGroupB bits 0..7: the four day phases, pause, stop, alarm, service.
constexpr LampBit GROUP_B[8] = {
    {IDC_LAMP_NIGHT, PIC_GREEN, -1},  {IDC_LAMP_MORNING, PIC_GREEN, -1},
    {IDC_LAMP_DAY, PIC_GREEN, -1},    {IDC_LAMP_EVENING, PIC_GREEN, -1},
    {IDC_LAMP_PAUSE, PIC_YELLOW, -1}, {IDC_LAMP_STOP, PIC_RED, -1},
    {IDC_LAMP_ALARM, PIC_RED, -1},    {IDC_LAMP_SERVICE, PIC_BLUE, -1},
};

}  // namespace

// Only a select pin of port 2 being raised latches port 1's byte, and every other write
// (port 1 itself, a pin cleared, the start-up's zero bytes) costs a comparison or two. A
// latched digit byte is kept for the next look at the display; a latched lamp group goes
// to the lamps and the log at once. Inline: the firmware calls it for every port write of
// every tick, and only a latch sets up a stack frame.
void CBFSimDlg::OnIoPort(intptr_t ctx, int port, int value, int mask) {
  const auto raised = static_cast<uint8_t>(value & mask & face::SELECT_ANY);
  if (ctx == 0 || port != 2 || raised == 0) return;
  reinterpret_cast<CBFSimDlg *>(ctx)->LatchPort1(raised);
}

void CBFSimDlg::LatchPort1(uint8_t raised) {
  const uint8_t latched = fwcore_GetPortByte(1);
  if (raised >= face::SELECT_DIGIT[0] && (raised & (raised - 1)) == 0) {  // one digit: the usual
    const int d = __builtin_ctz(raised) - 4;
    latchedDigits_[d] = latched;
    latchedSeen_[d] |= latched;
    return;
  }
  for (int d = 0; d < 4; ++d) {
    if (raised & face::SELECT_DIGIT[d]) {
      latchedDigits_[d] = latched;
      latchedSeen_[d] |= latched;
    }
  }
  const auto groups = static_cast<uint8_t>(raised & (face::SELECT_GROUP_A | face::SELECT_GROUP_B));
  if (groups == 0) return;
  face_.Latch(groups, latched);
  if (groups & face::SELECT_GROUP_A) ApplyGroupA(face_.GroupA());
  if (groups & face::SELECT_GROUP_B) ApplyGroupB(face_.GroupB());
}

void CBFSimDlg::ShowLatchedDigits() const {
  face_.ShowDigits(latchedDigits_, latchedSeen_);
  for (int d = 0; d < 4; ++d) display_.SetDigit(d, latchedDigits_[d]);
}

// A changed group A byte repaints its eight lamps, hands the heater and fan states to
// the Auto Temp model and offers the six channel lamps to the log.
void CBFSimDlg::ApplyGroupA(uint8_t b) {
  if (b == latchA_) return;
  latchA_ = b;
  for (int bit = 0; bit < 8; ++bit) {
    const int on = (b >> bit) & 1;
    if (bit == 2) heaterLamp_ = on;
    if (bit == 3) fanLamp_ = on;
    w_.SetPicture(GROUP_A[bit].control, on ? GROUP_A[bit].litPicture : PIC_OFF);
    if (GROUP_A[bit].event >= 0) history_.Write(GROUP_A[bit].event, static_cast<uint16_t>(on), 0);
  }
}

// A changed group B byte repaints the phase, mode, alarm and service lamps.
void CBFSimDlg::ApplyGroupB(uint8_t b) {
  if (b == latchB_) return;
  latchB_ = b;
  for (int bit = 0; bit < 8; ++bit)
    w_.SetPicture(GROUP_B[bit].control, ((b >> bit) & 1) ? GROUP_B[bit].litPicture : PIC_OFF);
}
