// io.cpp - the simulated ports, analog converter and PWM outputs, and the host callbacks
// through which their changes and the firmware's messages reach the host.
#include "fwcore.h"
#include "host/host_state.h"
#include "runtime/hal.h"

namespace {

constexpr std::memory_order RELAXED = std::memory_order_relaxed;

// Sets or clears the mask's bits of a port in one atomic step; true when the byte changed.
bool StorePort(int port, uint8_t mask, bool set, uint8_t *result) {
  std::atomic<uint8_t> &byte = Host.io.ports[port];
  const uint8_t old =
      set ? byte.fetch_or(mask, RELAXED) : byte.fetch_and(static_cast<uint8_t>(~mask), RELAXED);
  *result = set ? static_cast<uint8_t>(old | mask) : static_cast<uint8_t>(old & ~mask);
  return *result != old;
}

// Stores a whole byte into a port; true when it changed.
bool StorePortByte(int port, uint8_t value) {
  std::atomic<uint8_t> &byte = Host.io.ports[port];
  if (byte.load(RELAXED) == value) return false;
  return byte.exchange(value, RELAXED) != value;
}

// Reports a port change to the host.
void NotifyPort(int port, int value, int mask) {
  const IoPortCallback cb = Host.io.port.fn.load(RELAXED);
  if (cb != nullptr) cb(Host.io.port.ctx.load(RELAXED), port, value, mask);
}

// A pin of port 0..2 set or cleared, notifying (the firmware's own writes).
void WritePortPin(int port, uint8_t mask, bool set) {
  uint8_t byte = 0;
  if (StorePort(port, mask, set, &byte)) NotifyPort(port, byte, mask);
}

// The context is stored first, so a call that sees the new function mostly gets its context.
template <typename Fn>
void Register(CallbackSlot<Fn> &slot, Fn cb, intptr_t ctx) {
  slot.ctx.store(ctx, RELAXED);
  slot.fn.store(cb, RELAXED);
}

}  // namespace

extern "C" {

// Ports outside 0..2 read as 0.
unsigned char fwcore_GetPortByte(int port) {
  if (port < 0 || port >= HOST_PORTS) return 0;
  return Host.io.ports[port].load(RELAXED);
}

// Bits outside 0..7 read as 0.
int fwcore_GetPortBit(int port, int bit) {
  if (port < 0 || port >= HOST_PORTS || bit < 0 || bit > 7) return 0;
  return (Host.io.ports[port].load(RELAXED) >> bit) & 1;
}

// Only a change made by a notifying write reaches the port callback.
void fwcore_SetPortByte(int port, int value, int notify) {
  if (port < 0 || port >= HOST_PORTS) return;
  const auto byte = static_cast<uint8_t>(value);
  if (StorePortByte(port, byte) && notify != 0) NotifyPort(port, byte, 0xFF);
}

// A bit above 7 gives an empty mask and changes nothing.
void fwcore_SetPortBit(int port, int bit, int level, int notify) {
  if (port < 0 || port >= HOST_PORTS) return;
  const auto mask = static_cast<uint8_t>(bit >= 0 && bit < 8 ? 1u << bit : 0u);
  uint8_t byte = 0;
  if (StorePort(port, mask, level != 0, &byte) && notify != 0) NotifyPort(port, byte, mask);
}

// The converter's range is 0..1023: the low 16 bits, signed, are clamped into it.
void fwcore_SetADCValue(int channel, int value) {
  if (channel < 0 || channel >= HOST_ADC_CHANNELS) return;
  int v = static_cast<int16_t>(static_cast<uint16_t>(value));
  if (v < 0) v = 0;
  if (v > 1023) v = 1023;
  std::lock_guard<SpinLock> lock(HostLock);
  Host.io.adc[channel] = static_cast<int16_t>(v);
}

// Channels outside 0..18 read as 0.
int16_t fwcore_GetADCValue(int channel) {
  if (channel < 0 || channel >= HOST_ADC_CHANNELS) return 0;
  std::lock_guard<SpinLock> lock(HostLock);
  return Host.io.adc[channel];
}

// Channels other than 0 and 1 read as 0.
uint16_t fwcore_GetPwmValue(int channel) {
  if (channel < 0 || channel >= HOST_PWM_CHANNELS) return 0;
  std::lock_guard<SpinLock> lock(HostLock);
  return Host.io.pwm[channel];
}

// Only a change of the duty reaches the PWM callback.
void fwcore_SetPwmDuty(int channel, int duty) {
  if (channel < 0 || channel >= HOST_PWM_CHANNELS) return;
  const auto d = static_cast<uint16_t>(duty);
  {
    std::lock_guard<SpinLock> lock(HostLock);
    if (Host.io.pwm[channel] == d) return;
    Host.io.pwm[channel] = d;
  }
  const PwmCallback cb = Host.io.pwmNotify.fn.load(RELAXED);
  if (cb != nullptr) cb(Host.io.pwmNotify.ctx.load(RELAXED), channel, d);
}

// Each registration replaces its slot; null unregisters.
void fwcore_SetupIoPortNotify(IoPortCallback cb, intptr_t ctx) { Register(Host.io.port, cb, ctx); }
void fwcore_SetupPwmNotify(PwmCallback cb, intptr_t ctx) { Register(Host.io.pwmNotify, cb, ctx); }
void fwcore_SetupInformerNotify(InformerCallback cb, intptr_t ctx) {
  Register(Host.io.informer, cb, ctx);
}
void fwcore_SetupGetter(GetterCallback cb, intptr_t ctx) { Register(Host.io.getter, cb, ctx); }
void fwcore_SetupVrefNotify(VrefCallback cb, intptr_t ctx) { Register(Host.io.vref, cb, ctx); }
void fwcore_SetupEeReadNotify(EeAccessCallback cb, intptr_t ctx) {
  Register(Host.io.eeRead, cb, ctx);
}
void fwcore_SetupEeWriteNotify(EeAccessCallback cb, intptr_t ctx) {
  Register(Host.io.eeWrite, cb, ctx);
}

}  // extern "C"

// A pin address names port (pin - 0x7C00) / 8, bit (pin - 0x7C00) % 8; an address
// beyond port 2 changes nothing.
void hal_WritePin(PinAddress pin, uint8_t level) {
  const int offset = static_cast<int>(pin) - PIN_BASE;
  if (offset < 0 || offset >= 8 * HOST_PORTS) return;
  WritePortPin(offset / 8, static_cast<uint8_t>(1u << (offset % 8)), level != 0);
}

// The firmware's pin, port and PWM writes all notify the host.
void hal_SetPin(PinAddress pin) { hal_WritePin(pin, 1); }
void hal_ClearPin(PinAddress pin) { hal_WritePin(pin, 0); }
void hal_WriteSegmentPort(uint8_t value) { fwcore_SetPortByte(1, value, 1); }
void hal_WriteSelectPort(uint8_t value) { fwcore_SetPortByte(2, value, 1); }
void hal_SetPwm0(uint16_t duty) { fwcore_SetPwmDuty(0, duty); }
void hal_SetPwm1(uint16_t duty) { fwcore_SetPwmDuty(1, duty); }

// A channel outside the multiplexer keeps the previous selection.
void hal_SelectAdcChannel(uint8_t channel) {
  if (channel >= HOST_ADC_CHANNELS) return;
  std::lock_guard<SpinLock> lock(HostLock);
  Host.io.adcSelect = channel;
}

// One conversion of the selected channel.
int16_t hal_ReadAdc() {
  std::lock_guard<SpinLock> lock(HostLock);
  return Host.io.adc[Host.io.adcSelect];
}

// The reference-voltage setting is only reported; nothing in the simulation depends on it.
void hal_NotifyVref(uint8_t value) {
  const VrefCallback cb = Host.io.vref.fn.load(RELAXED);
  if (cb != nullptr) cb(Host.io.vref.ctx.load(RELAXED), value);
}

// Codes and values pass to the host unchanged, zero-extended.
void hal_Inform(uint16_t code, uint16_t value) {
  const InformerCallback cb = Host.io.informer.fn.load(RELAXED);
  if (cb != nullptr) cb(Host.io.informer.ctx.load(RELAXED), code, value);
}

// Without a getter the firmware reads 0.
int hal_Get(uint16_t request, uint16_t argument) {
  const GetterCallback cb = Host.io.getter.fn.load(RELAXED);
  if (cb == nullptr) return 0;
  return cb(Host.io.getter.ctx.load(RELAXED), request, argument);
}
