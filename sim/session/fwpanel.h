/*
 * fwpanel.h - the exported interface of libfwpanel, the front panel of the simulator in
 * virtual time for programs in other languages (the Python package fwcore).
 *
 * A device is the firmware of libFwCore.so.1 on the panel's logic, switched off at
 * first, driven by the steps of the scenario language ("power: on", "press: {key: Up,
 * for: 2s}", "wait: 10s", "expect-display: U120", ...) one at a time, and looked at
 * between them: the display as the runner reads it, the lamps as it judges them, the
 * settings, the event log. The steps, their judgements and their messages are those of
 * the headless runner vovsim, from the same sources. Virtual time passes only inside
 * fwpanel_Step.
 *
 * Conventions: calls that can fail return 1 on success and 0 otherwise; texts returned
 * stay valid until the next call on the same device (or, without a device, while the
 * library is loaded). One device at a time per process; its calls may come from any
 * thread, one at a time. No callback runs on another thread than the caller's.
 */
#ifndef FWPANEL_H
#define FWPANEL_H

#include <stdint.h>

#if defined(__GNUC__)
#define FWPANEL_API __attribute__((visibility("default")))
#else
#define FWPANEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fwpanel_Device fwpanel_Device;

/* One line of the event log: its stamp (year, month, day, hour, minute, second; all 0
 * when the line has none) and its fields: the event's name and its two columns. */
typedef void (*fwpanel_LogCallback)(intptr_t ctx, const int *when, const char *event,
                                    const char *column1, const char *column2);

/* The version of the package this library belongs to, "MAJOR.MINOR.PATCH". */
FWPANEL_API const char *fwpanel_GetVersion(void);

/* Opens a device, switched off. header: the YAML text of a scenario's header without its
 * steps (clock, water, air, sensor1, sensor2, autotemp, speed, timezone; the time zone
 * becomes the process's); null or "" for the runner's defaults. config: the
 * configuration file to run on, used in place and written as the window writes it; null
 * or "" for a fresh one in a private folder that fwpanel_Close removes. Null when it
 * cannot be opened; the reason, with the runner's words for a header that does not read,
 * is copied into error (error_size bytes, cut and terminated) unless error is null. */
FWPANEL_API fwpanel_Device *fwpanel_Open(const char *header, const char *config, char *error,
                                         int error_size);
/* Closes the device as the window closes: a running firmware is stopped (its EEPROM
 * saved into the configuration file, no "LogOFF" line), the library closed. Null is
 * ignored. */
FWPANEL_API void fwpanel_Close(fwpanel_Device *device);

/* Runs one step written as in a scenario, read as if it stood at line `line` of `file`
 * (null: "step"; relative file names resolve beside it), until it is complete. 1 = it
 * held; 0 = it failed (the runner's report in fwpanel_GetMessage, with the file, the line,
 * the step, what was expected and seen, and when); -1 = it does not read (the reader's
 * message). */
FWPANEL_API int fwpanel_Step(fwpanel_Device *device, const char *step, const char *file, int line);
/* The message of the last fwpanel_Step that did not hold; "" after one that held. */
FWPANEL_API const char *fwpanel_GetMessage(const fwpanel_Device *device);

/* Milliseconds of virtual time since the device was opened. */
FWPANEL_API int64_t fwpanel_GetNow(const fwpanel_Device *device);
/* 1 while the device is switched on, 0 while it is off. */
FWPANEL_API int fwpanel_IsOn(const fwpanel_Device *device);
/* What the display shows, as the runner reads it: four characters, each followed by '.'
 * when its point is lit ("25.3^", "U.1.2.0."); '~' for a picture that is no character. */
FWPANEL_API const char *fwpanel_GetDisplay(fwpanel_Device *device);
/* The number of lamps (16) and the legend of lamp 0..15 ("Light", ..., "Sens 1", ...,
 * "Service"); "" for any other. */
FWPANEL_API int fwpanel_GetLampCount(void);
FWPANEL_API const char *fwpanel_GetLampName(int lamp);
/* Lamp 0..15 over the runner's judging window that ends now (3.2 s), as its lamp steps
 * judge: 1 = lit and 0 = dark without a change, 2 = blinking (two changes or more),
 * 3 = changing (one change: too soon to tell); -1 for any other lamp. */
FWPANEL_API int fwpanel_GetLamp(const fwpanel_Device *device, int lamp);
/* The panel's control `name`: "water" and "air" in tenths of a degree, "sensor1",
 * "sensor2" and "autotemp" 0 or 1, "speed" the speed factor. 1 = *value written; 0 =
 * no such control. */
FWPANEL_API int fwpanel_GetSetting(fwpanel_Device *device, const char *name, int *value);
/* The device's clock in its local time: year, month, day, hour, minute, second. */
FWPANEL_API void fwpanel_GetClock(const fwpanel_Device *device, int *fields);
/* The configuration file the device runs on. */
FWPANEL_API const char *fwpanel_GetConfigPath(const fwpanel_Device *device);
/* Hands every line of the event log since the device was opened to cb, in order, on the
 * calling thread. The number of lines. */
FWPANEL_API int fwpanel_ReadLog(const fwpanel_Device *device, fwpanel_LogCallback cb, intptr_t ctx);
/* Parameter 0..96's 16-bit word in the kind's natural notation, as the runner's reports
 * and expect-param write it ("26.0", "07:30", "2013-02-25", "none", "0x73D2"); "" for
 * no such parameter. The text stays valid until the next call on the same thread. */
FWPANEL_API const char *fwpanel_FormatParam(int index, int word);

#ifdef __cplusplus
}
#endif

#endif /* FWPANEL_H */
