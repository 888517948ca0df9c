/*
 * consumer.c - a host program of its own, built against the installed FwCore only
 * (find_package(FwCore) or pkg-config fwcore): opens a configuration file, initialises
 * the library, runs the firmware for one virtual second and reads the display port.
 * One second into power-up the start-up animation has lit every segment of the four
 * digits; the program prints what it saw and exits 0 when that is what the port showed.
 * (Asked to stop after that second, the firmware first plays the animation to its end:
 * a stop is seen only at the end of a main-loop pass.)
 *
 *   consumer CONFIG_FILE
 */
#include <fwcore.h>
#include <fwcore_params.h>
#include <stdio.h>

/* Port 2 bits 4..7 select digits 0..3: a raised select latches port 1's segment byte. */
struct Host {
  int port2;
  int digits[4];
  int at_one_second[4];
  int ticks;
};

static void OnPort(intptr_t ctx, int port, int value, int mask) {
  struct Host *host = (struct Host *)ctx;
  int raised, d;
  (void)mask;
  if (port != 2) return;
  raised = value & ~host->port2;
  host->port2 = value;
  for (d = 0; d < 4; ++d)
    if (raised & (0x10 << d)) host->digits[d] = fwcore_GetPortByte(1);
}

/* One timer tick per virtual millisecond, as a device's timer interrupt would come. */
static int OnStep(intptr_t ctx, int64_t elapsed_ms) {
  struct Host *host = (struct Host *)ctx;
  int d;
  fwcore_Timer1_ISR();
  ++host->ticks;
  if (elapsed_ms != 1000) return elapsed_ms > 1000;
  for (d = 0; d < 4; ++d) host->at_one_second[d] = host->digits[d];
  return 1;
}

/* The factory defaults, from the parameter list of fwcore_params.h. */
#define PARAM_DEFAULT(index, name, kind, min, max, def, step) def,
static const unsigned FACTORY_DEFAULT[FWCORE_PARAM_COUNT] = {FWCORE_PARAMS(PARAM_DEFAULT)};

int main(int argc, char **argv) {
  struct Host host = {0, {-1, -1, -1, -1}, {-1, -1, -1, -1}, 0};
  int d, lit = 1, version;
  if (argc != 2) {
    fprintf(stderr, "usage: %s CONFIG_FILE\n", argv[0]);
    return 2;
  }
  if (!fwcore_Open(argv[1]) || !fwcore_Init(1)) {
    fprintf(stderr, "consumer: the library did not open %s\n", argv[1]);
    return 1;
  }
  /* 2013-02-25 12:00:00 UTC: the virtual clock moves only while the firmware runs. */
  if (!fwcore_UseVirtualClock(1361793600u, 0)) {
    fprintf(stderr, "consumer: no virtual clock\n");
    return 1;
  }
  fwcore_SetupIoPortNotify(OnPort, (intptr_t)&host);
  if (!fwcore_RunVirtual(OnStep, (intptr_t)&host)) {
    fprintf(stderr, "consumer: the firmware did not run\n");
    return 1;
  }
  fwcore_SetupIoPortNotify(NULL, 0);
  fwcore_Stop();

  printf("display after 1000 virtual ms:");
  for (d = 0; d < 4; ++d) {
    printf(" 0x%02X", (unsigned)host.at_one_second[d]);
    if (host.at_one_second[d] != 0xFF) lit = 0;
  }
  /* Parameter 0, EE_ID_EE_VERSION, is the first word of the EEPROM image. */
  version = fwcore_GetEeByte(0) | fwcore_GetEeByte(1) << 8;
  printf("; ran %d ticks; EEPROM version %d (factory %u), %d EEPROM writes\n", host.ticks, version,
         FACTORY_DEFAULT[0], fwcore_GetEeWriteCounter());
  fwcore_Close();
  if (host.ticks < 1000 || !lit || version != (int)FACTORY_DEFAULT[0]) {
    fprintf(stderr, "consumer: the firmware's start-up is not what the device shows\n");
    return 1;
  }
  return 0;
}
