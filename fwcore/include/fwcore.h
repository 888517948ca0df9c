/*
 * fwcore.h - the exported interface of FwCore, the library that runs the
 * aquarium controller's firmware on a PC.
 *
 * The library stands in for the device's microcontroller: three 8-bit ports,
 * a 19-channel analog converter, two PWM outputs, a 256-byte EEPROM kept in an
 * INI-style configuration file, a timer interrupt and a real-time clock.  A
 * host (the front panel, the headless runner, a test) drives it only through
 * the calls below and hears from it only through the seven callbacks.
 *
 * Conventions: calls that can be refused return 1 on success and 0 on
 * refusal; setters ignore ports, channels and addresses out of range and
 * getters return 0 for them.  Every callback receives the host's context value
 * first.  Unless a call says otherwise it may be made from any host thread, but
 * the host makes the port, analog, PWM and tick calls from one thread at a time.
 *
 * Threads: the firmware's main program runs on a thread of the library's own
 * (fwcore_Start) or on the host's thread inside fwcore_RunVirtual.  Getter,
 * informer, PWM, EEPROM and start-up port callbacks arrive on that thread; the
 * display multiplexer's and beeper's port callbacks arrive on the thread that
 * calls fwcore_Timer1_ISR.  No library lock is held while a callback runs; a
 * callback may call any export except fwcore_Stop, fwcore_Close, fwcore_Start
 * and fwcore_RunVirtual.
 */
#ifndef FWCORE_H
#define FWCORE_H

#include <stdint.h>

#if defined(_WIN32)
#define FWCORE_API __declspec(dllexport)
#elif defined(__GNUC__)
#define FWCORE_API __attribute__((visibility("default")))
#else
#define FWCORE_API
#endif

#ifdef __cplusplus
#define FWCORE_BEGIN_DECLS extern "C" {
#define FWCORE_END_DECLS }
#else
#define FWCORE_BEGIN_DECLS
#define FWCORE_END_DECLS
#endif

FWCORE_BEGIN_DECLS

/* ---- Callback types (each is called with the registered context first) ---- */

/* A port byte changed: port 0..2, its new byte, the bits written (0xFF for a byte write). */
typedef void (*IoPortCallback)(intptr_t ctx, int port, int value, int mask);
/* A PWM duty changed: channel 0 or 1, duty 0..65535. */
typedef void (*PwmCallback)(intptr_t ctx, int channel, int duty);
/* The firmware reports an event: code 0 mode, 1 service code, 2 alarm code. */
typedef void (*InformerCallback)(intptr_t ctx, int code, int value);
/* The firmware asks the host: requests 0/1 sensor bus positions, 10 sensor inputs. */
typedef int (*GetterCallback)(intptr_t ctx, int request, int argument);
/* The firmware set its reference voltage. */
typedef void (*VrefCallback)(intptr_t ctx, int value);
/* One EEPROM byte was read or written by the firmware: address 0..255, byte. */
typedef void (*EeAccessCallback)(intptr_t ctx, int address, int value);
/* Virtual time: called once per virtual millisecond inside fwcore_RunVirtual with the
 * milliseconds elapsed since that call began; nonzero asks the firmware to stop. */
typedef int (*VirtualStepCallback)(intptr_t ctx, int64_t elapsed_ms);

/* ---- Lifecycle ---- */

/* Opens the library with the configuration file at path (null keeps the earlier path,
 * empty means no file). 1 = opened; 0 = already open, or path longer than the platform
 * allows (the library then stays closed). */
FWCORE_API int fwcore_Open(const char *path);
/* Loads the EEPROM image (an image whose last save failed is kept instead, to be saved
 * by the next stop), zeroes the traffic counters (also when closed), resets PWM and,
 * with clear_io nonzero, the ports and analog values; speed back to 1.
 * 1 = done, 0 = not open. */
FWCORE_API int fwcore_Init(int clear_io);
/* Starts the firmware thread. 1 = start requested (also when the thread could not be
 * created: a later call may retry); 0 = not open, already running, the virtual clock is
 * on, or called from the firmware thread or inside fwcore_RunVirtual. fwcore_Start,
 * fwcore_Stop and fwcore_Close run one at a time: of two threads starting at once, one
 * starts the firmware and the other finds it running. */
FWCORE_API int fwcore_Start(void);
/* Ends the firmware thread (at most 15 s, then forcibly) and saves the EEPROM image if
 * the firmware changed it (a failed save keeps it marked changed for the next stop).
 * 1 = done; 0 = not open (a thread is still ended), or called from the firmware thread or
 * inside fwcore_RunVirtual, where it does nothing. */
FWCORE_API int fwcore_Stop(void);
/* Ends the library's use: ends the thread without saving the EEPROM image. Does nothing
 * when called from the firmware thread or inside fwcore_RunVirtual. A stop or close on
 * another thread at the same time is waited for, and a second close returns at once. */
FWCORE_API void fwcore_Close(void);
/* Asks the firmware to restart its main program (seen at the end of the current pass). */
FWCORE_API void fwcore_ResetCPU(void);
/* One timer tick of the firmware (beeper, display multiplexing, dividers), run on the
 * calling thread. The firmware expects one call per millisecond of device time. */
FWCORE_API void fwcore_Timer1_ISR(void);
/* Does nothing. */
FWCORE_API void fwcore_Timer2_ISR(void);
/* Always null: the device has no LCD buffer. */
FWCORE_API void *fwcore_GetLCDBuffer(void);

/* ---- Ports, analog inputs, PWM ---- */

/* The byte of port 0..2; 0 for any other port. */
FWCORE_API unsigned char fwcore_GetPortByte(int port);
/* 1 if the bit is set; 0 otherwise or when port or bit is out of range. */
FWCORE_API int fwcore_GetPortBit(int port, int bit);
/* Stores the low 8 bits into port 0..2; with notify nonzero a change calls the port callback. */
FWCORE_API void fwcore_SetPortByte(int port, int value, int notify);
/* Sets (level nonzero) or clears one bit of port 0..2; notifies like fwcore_SetPortByte. */
FWCORE_API void fwcore_SetPortBit(int port, int bit, int level, int notify);
/* Stores the low 16 bits (signed, clamped to 0..1023) into analog channel 0..18. */
FWCORE_API void fwcore_SetADCValue(int channel, int value);
/* The value of analog channel 0..18; 0 for any other channel. */
FWCORE_API int16_t fwcore_GetADCValue(int channel);
/* The duty of PWM channel 0 or 1; 0 for any other channel. */
FWCORE_API uint16_t fwcore_GetPwmValue(int channel);
/* Stores the low 16 bits as the duty of PWM channel 0 or 1; a change calls the PWM callback. */
FWCORE_API void fwcore_SetPwmDuty(int channel, int duty);

/* ---- Callback registration (null unregisters; register before fwcore_Start) ---- */

FWCORE_API void fwcore_SetupIoPortNotify(IoPortCallback cb, intptr_t ctx);
FWCORE_API void fwcore_SetupPwmNotify(PwmCallback cb, intptr_t ctx);
FWCORE_API void fwcore_SetupInformerNotify(InformerCallback cb, intptr_t ctx);
FWCORE_API void fwcore_SetupGetter(GetterCallback cb, intptr_t ctx);
FWCORE_API void fwcore_SetupVrefNotify(VrefCallback cb, intptr_t ctx);
FWCORE_API void fwcore_SetupEeReadNotify(EeAccessCallback cb, intptr_t ctx);
FWCORE_API void fwcore_SetupEeWriteNotify(EeAccessCallback cb, intptr_t ctx);

/* ---- EEPROM names, traffic counters, host settings ---- */

/* Name of EEPROM byte 0..255 ("Addr<n>" or the parameter's name); "" otherwise. The
 * pointer stays valid while the library is loaded. */
FWCORE_API const char *fwcore_GetEeName(int address);
/* Firmware EEPROM byte reads and writes since the last fwcore_Init. */
FWCORE_API int fwcore_GetEeReadCounter(void);
FWCORE_API int fwcore_GetEeWriteCounter(void);
/* Integer key of the [UserData] section (names match without regard to case and are
 * trimmed of blanks); def when there is no file, no key, or the key is not a valid name
 * (empty, or containing '=', '[', ']', ';', CR or LF). A value that is no number reads 0. */
FWCORE_API int fwcore_GetConfigInt(const char *key, int def);
/* Writes an integer key of [UserData], replacing the file atomically and keeping every
 * other line. 1 = written; 0 = no file, bad key or write failed (the old file stays whole;
 * fwcore_GetConfigProblem tells why). Writers in other processes take turns through an
 * advisory lock on the file's name plus ".lock" (created 0600 beside it; a link, no
 * regular file or another user's file there refuses the write; waited for at most 5 s, or
 * as fwcore_BeginConfigSave says), as does the EEPROM save of fwcore_Stop, so none loses
 * another's keys. */
FWCORE_API int fwcore_SetConfigInt(const char *key, int value);
/* 64-bit key stored as key_l (low 32 bits, unsigned) and key_h (high 32 bits, signed). */
FWCORE_API int64_t fwcore_GetConfigInt64(const char *key, uint32_t def_low, int32_t def_high);
/* Writes both halves in one atomic replacement. 1 = written; 0 otherwise. */
FWCORE_API int fwcore_SetConfigInt64(const char *key, uint32_t low, int32_t high);
/* The EEPROM image byte at 0..255 (no callback, not counted); 0 for any other address. */
FWCORE_API int fwcore_GetEeByte(int address);

/* ---- Configuration file: flushing ---- */

/* flush nonzero (the default): every replacement of the configuration file (settings
 * and EEPROM saves) reaches the disk, file and folder, before it counts as written; 0:
 * the old file is removed and the new one renamed into its place without waiting for the
 * disk, for a scratch file that nobody else reads and nobody keeps across a crash (a
 * headless run's own). */
FWCORE_API void fwcore_SetConfigFlush(int flush);

/* ---- Configuration saves: one wait for the writers' lock, the cause of a failure ---- */

/* What fwcore_GetConfigProblem tells of the last write of the configuration file. */
#define FWCORE_CONFIG_OK 0            /* written, or nothing written yet */
#define FWCORE_CONFIG_LOCKED 1        /* another process held the writers' lock */
#define FWCORE_CONFIG_LOCK_UNUSABLE 2 /* the lock file is a link, no file, another's */
#define FWCORE_CONFIG_WRITE_FAILED 3  /* the file could not be read or replaced */

/* Begins a save of several writes: until fwcore_EndConfigSave, the configuration file's
 * writes of this process (fwcore_SetConfigInt, fwcore_SetConfigInt64 and the EEPROM save
 * of fwcore_Stop), on any thread, wait for the writers' lock at most wait_ms in all
 * instead of 5 s each; once that time is spent each write tries the lock once and fails
 * at once. 1 = begun; 0 = a save is already on (it keeps its own time). */
FWCORE_API int fwcore_BeginConfigSave(int wait_ms);
/* Ends the save: each write waits up to 5 s for the lock again. */
FWCORE_API void fwcore_EndConfigSave(void);
/* Why the last write of the configuration file in this process failed: one of the
 * FWCORE_CONFIG_ values, with a line of text copied into text (size bytes at most, the
 * terminating zero included; text may be null): "the configuration is locked by process
 * 1234" ("... by another process" where the system does not tell which), "the lock file
 * is not usable: PATH is a symbolic link"; empty for FWCORE_CONFIG_OK and
 * FWCORE_CONFIG_WRITE_FAILED. */
FWCORE_API int fwcore_GetConfigProblem(char *text, int size);

/* ---- Simulated clock ---- */

/* Speed > 0 sets the speed factor; base > 0 (seconds since 1970 UTC) sets the clock. */
FWCORE_API void fwcore_RtcInit(uint32_t base_low, int32_t base_high, int speed);
/* The simulated time now, seconds since 1970-01-01 00:00 UTC. */
FWCORE_API int64_t fwcore_GetRtcTime(void);

/* ---- Deterministic virtual time ---- */

/* t > 0: every wall-clock reading of the library comes from a virtual clock standing at
 * t seconds since 1970 UTC, which moves only inside fwcore_RunVirtual (a call while it is
 * on moves it to t) and stops at the last millisecond a signed 64-bit count holds; t <= 0
 * returns to the host's wall clock. 1 = done; 0 = a firmware thread runs, t <= 0 inside
 * fwcore_RunVirtual, or t above 9223372036854775 (its milliseconds do not fit in 64
 * bits); a refused call leaves the virtual clock as it was. */
FWCORE_API int fwcore_UseVirtualClock(uint32_t seconds_low, int32_t seconds_high);
/* Runs the firmware's main program (with restarts) on the calling thread in virtual
 * time until step returns nonzero; each paused millisecond moves the clock 1 ms and then
 * calls step. After a nonzero step the pause in progress still passes (calling step) and
 * the main program returns at the end of its pass. 1 = ran and stopped; 0 = not open, a
 * thread runs, the virtual clock is off, step is null, or a run is already active. */
FWCORE_API int fwcore_RunVirtual(VirtualStepCallback step, intptr_t ctx);

/* ---- Version and parameter table (for hosts that cannot read fwcore_params.h) ---- */

/* The library's version, "MAJOR.MINOR.PATCH" (libFwCore.so.MAJOR changes only when this
 * interface breaks). The pointer stays valid while the library is loaded. */
FWCORE_API const char *fwcore_GetVersion(void);
/* The same version as one number, MAJOR * 10000 + MINOR * 100 + PATCH. */
FWCORE_API int fwcore_GetVersionNumber(void);
/* The number of parameters in the EEPROM image, FWCORE_PARAM_COUNT (97). */
FWCORE_API int fwcore_GetParamCount(void);
/* Row index of fwcore_params.h: its name ("EE_ID_TARGET_AQUA_TEMP"), kind ("NUMBER",
 * "CHOICE", "FLAGS", "DATE", "TIME", "DAYS", "HOURS", "SECONDS", "TEMPERATURE"), minimum,
 * maximum (0xFFFF: any value is valid), factory value and editing step, each through its
 * pointer unless that is null. The texts stay valid while the library is loaded.
 * 1 = done; 0 = no such parameter (nothing written). */
FWCORE_API int fwcore_GetParamInfo(int index, const char **name, const char **kind, int *min,
                                   int *max, int *def, int *step);
/* The 16-bit value of parameter index in the EEPROM image (bytes 2 * index and
 * 2 * index + 1; no callback, not counted); -1 for no such parameter. */
FWCORE_API int fwcore_GetParamValue(int index);

/* ---- Service and test tools: a parameter written from outside, the firmware's state ---- */

/* Writes parameter 0..96 (EEPROM bytes 2 * index and 2 * index + 1, the low byte first)
 * while the firmware is stopped, as a service tool programs the device's EEPROM: the
 * value goes through the parameter store's own check of its range and is saved into the
 * configuration file's [EEProm] section as fwcore_Stop saves the image. Neither the EEPROM
 * callbacks nor the traffic counters see it. 1 = written (and saved, when there is a
 * file); 0 = a firmware thread or a virtual run is going, no such parameter, a value
 * outside 0..65535 or outside the parameter's range, or the save failed (the image keeps
 * the value and the next stop saves it). */
FWCORE_API int fwcore_SetEeParam(int index, int value);

/* What the firmware is doing, as a debugger reads it from the device's memory:
 * FWCORE_STATE_SCREEN the user interface's current screen (0 none, before power-up has
 * finished; 2 status; 3 menu; 4 value editor; 5 time editor; 6 date editor; 8 notice);
 * FWCORE_STATE_MENU_ITEM the number of the menu item at the menu's position (1 "LIGh"
 * ... 98 "dEFA"); FWCORE_STATE_DAY_PHASE the day phase (0 night, 1 morning, 2 day, 3
 * evening); FWCORE_STATE_KEY the key code 1..12 whose press the keypad has given and that
 * is not yet released, 0 for none; FWCORE_STATE_MODE the operating mode (0 startup, 1
 * automatic, 2 stop, 3 pause); FWCORE_STATE_POWER_UPS how often the firmware's main program
 * has started since the library was loaded (each power-on and each restart), counting on
 * past 2^31 as an unsigned number. Any other `what` reads 0. Read without a lock: exact on
 * the firmware's thread (in a callback, in the step of fwcore_RunVirtual) or while it is
 * stopped; from another thread a value may be a pass old. */
#define FWCORE_STATE_SCREEN 0
#define FWCORE_STATE_MENU_ITEM 1
#define FWCORE_STATE_DAY_PHASE 2
#define FWCORE_STATE_KEY 3
#define FWCORE_STATE_MODE 4
#define FWCORE_STATE_POWER_UPS 5
FWCORE_API int fwcore_GetFirmwareState(int what);

/* Row 0..208 of the settings menus' table, in the firmware's order: returns the item's
 * number (the digits are its path: 613 is the fourth child of 61); when label is not
 * null, puts the four characters of its label and a terminating 0 at label[0..4] (digits,
 * "bcdhnoqrtu", "ACEFGHIJLOPSUVXYZ", '-', '_', ' ', '?', '[' and ']', one for each glyph;
 * capital O and S are their own glyphs although they look like 0 and 5); when edits is not
 * null, sets *edits to 1 when Enter on the item opens an editor (the item edits a
 * parameter or runs an action) and to 0 for a heading. -1 for any other row. */
FWCORE_API int fwcore_GetMenuItem(int row, char *label, int *edits);

FWCORE_END_DECLS

#endif /* FWCORE_H */
