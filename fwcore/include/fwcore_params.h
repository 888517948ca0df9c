/*
 * fwcore_params.h - the device's 97 parameters as they lie in its EEPROM: parameter i is
 * the 16-bit value at bytes 2i (low byte) and 2i + 1 (high byte) of the image that
 * fwcore_GetEeByte reads and the [EEProm] section of the configuration file holds.
 *
 * FWCORE_PARAMS(X) expands X(index, name, kind, min, max, default, step) once per
 * parameter, in index order. Kinds: NUMBER, CHOICE (one value of a list), FLAGS (bits),
 * DATE (bits 12..15 year - 2010, 8..11 month, 0..7 day; 0 = no date), TIME (hours in the
 * high byte, minutes in the low byte; also durations), DAYS, HOURS, SECONDS, TEMPERATURE
 * (tenths of a degree Celsius, signed). A value is valid when min <= value <= max, or
 * always when max is 0xFFFF. Four dates (18, 33, 38, 48) have factory defaults below
 * their minimum. The firmware's own table is built from this list.
 */
#ifndef FWCORE_PARAMS_H
#define FWCORE_PARAMS_H

/* Describes the EEPROM layout as one X-macro list, so a user supplies its own X and gets a table,
   an enum or a check from the same rows. The count is a separate literal that must equal the
   number of rows: indices 0 to 96 give 97, filling bytes 0 to 193 of the 256-byte image. An index
   fixes a storage address, so inserting or reordering rows would make existing images read back
   under the wrong parameters. For example, row 25 defaults to 260 (26.0 degrees), or 0x0104,
   stored as 0x04 at byte 50 and 0x01 at byte 51. */
#define FWCORE_PARAM_COUNT 97

/* clang-format off */
#define FWCORE_PARAMS(X) \
  X(0, EE_ID_EE_VERSION, NUMBER, 5, 5, 5, 0)                                      \
  X(1, EE_ID_OPTIONS, FLAGS, 0x0000, 0x7FFF, 0x73D2, 1)                           \
  X(2, EE_ID_BEEPER_OPT, FLAGS, 0x0000, 0x7FFF, 0x0083, 1)                        \
  X(3, EE_ID_MORNING_TIME, TIME, 0x0500, 0x0932, 0x071E, 0x010A)                  \
  X(4, EE_ID_DAY_TIME, TIME, 0x0600, 0x0B32, 0x0900, 0x010A)                      \
  X(5, EE_ID_EVENING_TIME, TIME, 0x1000, 0x1632, 0x1200, 0x010A)                  \
  X(6, EE_ID_NIGHT_TIME, TIME, 0x1100, 0x1732, 0x1600, 0x010A)                    \
  X(7, EE_ID_LIGHT_PIN, NUMBER, 2, 7, 2, 1)                                       \
  X(8, EE_ID_MOON_DAY_LEVEL, NUMBER, 0, 100, 30, 10)                              \
  X(9, EE_ID_MOON_MORNING_LEVEL, NUMBER, 0, 100, 90, 10)                          \
  X(10, EE_ID_MOON_EVENING_LEVEL, NUMBER, 0, 100, 90, 10)                         \
  X(11, EE_ID_MOON_NIGHT_LEVEL, NUMBER, 0, 100, 30, 10)                           \
  X(12, EE_ID_MOON_MODE, FLAGS, 0x0000, 0x7FFF, 0x000F, 1)                        \
  X(13, EE_ID_MOON_LEVEL_STEP, NUMBER, 1, 50, 5, 1)                               \
  X(14, EE_ID_USER_PIN, NUMBER, 2, 7, 5, 1)                                       \
  X(15, EE_ID_USER_MODE, CHOICE, 0, 12, 0, 1)                                     \
  X(16, EE_ID_USER_PERIOD, TIME, 0x0000, 0x1732, 0x0200, 0x010A)                  \
  X(17, EE_ID_USER_WORK_TIME, SECONDS, 1, 999, 300, 1)                            \
  X(18, EE_ID_USER_DATE, DATE, 0x351F, 0xFC1F, 0x3217, 0x1101)                    \
  X(19, EE_ID_USER_TIME, TIME, 0x0000, 0x173B, 0x0B00, 0x010A)                    \
  X(20, EE_ID_USER_TIME_ON, TIME, 0x0000, 0x1732, 0x080A, 0x010A)                 \
  X(21, EE_ID_USER_TIME_OFF, TIME, 0x0000, 0x1732, 0x151E, 0x010A)                \
  X(22, EE_ID_USER_TEMP_ON, TEMPERATURE, 200, 400, 280, 1)                        \
  X(23, EE_ID_USER_TEMP_OFF, TEMPERATURE, 200, 400, 290, 1)                       \
  X(24, EE_ID_DELTA_AQUA_TEMP, TEMPERATURE, 1, 15, 2, 1)                          \
  X(25, EE_ID_TARGET_AQUA_TEMP, TEMPERATURE, 230, 320, 260, 1)                    \
  X(26, EE_ID_MIN_HEATER_TIME, SECONDS, 10, 600, 60, 10)                          \
  X(27, EE_ID_HEATER_PIN, NUMBER, 2, 7, 3, 1)                                     \
  X(28, EE_ID_MIN_AQUA_TEMP, TEMPERATURE, 200, 250, 235, 1)                       \
  X(29, EE_ID_MAX_AQUA_TEMP, TEMPERATURE, 260, 340, 285, 1)                       \
  X(30, EE_ID_FAN_ON_TEMP, TEMPERATURE, 250, 340, 280, 1)                         \
  X(31, EE_ID_FAN_PERIOD, TIME, 0x0000, 0x0C32, 0x0400, 0x010A)                   \
  X(32, EE_ID_FAN_WORK_TIME, SECONDS, 10, 990, 60, 10)                            \
  X(33, EE_ID_FAN_DATE, DATE, 0x351F, 0xFC1F, 0x3217, 0x1101)                     \
  X(34, EE_ID_FAN_TIME, TIME, 0x0000, 0x173B, 0x0B00, 0x010A)                     \
  X(35, EE_ID_FAN_PIN, NUMBER, 2, 7, 4, 1)                                        \
  X(36, EE_ID_AIR_PERIOD, TIME, 0x0000, 0x0C32, 0x0200, 0x010A)                   \
  X(37, EE_ID_AIR_WORK_TIME, SECONDS, 10, 990, 300, 10)                           \
  X(38, EE_ID_AIR_DATE, DATE, 0x351F, 0xFC1F, 0x3217, 0x1101)                     \
  X(39, EE_ID_AIR_TIME, TIME, 0x0000, 0x173B, 0x0900, 0x010A)                     \
  X(40, EE_ID_AIR_PIN, NUMBER, 2, 7, 7, 1)                                        \
  X(41, EE_ID_FILTER_RESTART_TIME, SECONDS, 30, 990, 600, 30)                     \
  X(42, EE_ID_FILTER_PIN, NUMBER, 2, 7, 6, 1)                                     \
  X(43, EE_ID_ADAPTATION, CHOICE, 0, 4, 0, 1)                                     \
  X(44, EE_ID_PAUSE_TIME, SECONDS, 30, 990, 600, 30)                              \
  X(45, EE_ID_BREAKFAST_TIME, TIME, 0x0000, 0x1732, 0x0800, 0x010A)               \
  X(46, EE_ID_LAUNCH_TIME, TIME, 0x0000, 0x1732, 0x0D00, 0x010A)                  \
  X(47, EE_ID_DINNER_TIME, TIME, 0x0000, 0x1732, 0x1300, 0x010A)                  \
  X(48, EE_ID_NEW_DATE, DATE, 0x351F, 0xFC1F, 0x330F, 0x1101)                     \
  X(49, EE_ID_NEW_TIME, TIME, 0x0000, 0x173B, 0x0900, 0x0101)                     \
  X(50, EE_ID_SHOW_STATUS, FLAGS, 0x0000, 0x7FFF, 0x00E5, 1)                      \
  X(51, EE_ID_PAUSE, FLAGS, 0x0000, 0x7FFF, 0x0038, 1)                            \
  X(52, EE_ID_NEW_FISH_ADAPTATION_TIME, HOURS, 1, 60, 12, 1)                      \
  X(53, EE_ID_ILL_FISH_ADAPTATION_TIME, HOURS, 8, 960, 168, 8)                    \
  X(54, EE_ID_NEW_WATER_ADAPTATION_TIME, HOURS, 1, 60, 8, 1)                      \
  X(55, EE_ID_ILL_ADAPTATION_TEMP, TEMPERATURE, 240, 340, 280, 1)                 \
  X(56, EE_ID_END_ADAPTATION_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)          \
  X(57, EE_ID_END_ADAPTATION_TIME, TIME, 0x0000, 0x173B, 0x0000, 0x0101)          \
  X(58, EE_ID_SERVICE_CODE, FLAGS, 0x0000, 0x7FFF, 0x0000, 0)                     \
  X(59, EE_ID_SERVICE_NOTIFY_TIME, TIME, 0x0000, 0x1732, 0x0800, 0x010A)          \
  X(60, EE_ID_SERVICE_CHECK_WATER_PERIOD, DAYS, 1, 20, 7, 1)                      \
  X(61, EE_ID_SERVICE_CHECK_WATER_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)     \
  X(62, EE_ID_SERVICE_CHANGE_WATER_PERIOD, DAYS, 5, 30, 14, 1)                    \
  X(63, EE_ID_SERVICE_CHANGE_WATER_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)    \
  X(64, EE_ID_SERVICE_CHANGE_LAMP_PERIOD, DAYS, 100, 990, 300, 30)                \
  X(65, EE_ID_SERVICE_CHANGE_LAMP_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)     \
  X(66, EE_ID_SERVICE_CHANGE_FILTER_PERIOD, DAYS, 5, 60, 7, 1)                    \
  X(67, EE_ID_SERVICE_CHANGE_FILTER_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)   \
  X(68, EE_ID_SERVICE_FULL_CLEANUP_PERIOD, DAYS, 60, 990, 180, 10)                \
  X(69, EE_ID_SERVICE_FULL_CLEANUP_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)    \
  X(70, EE_ID_SERVICE_CHECK_RTC_BATT_PERIOD, DAYS, 100, 990, 300, 30)             \
  X(71, EE_ID_SERVICE_CHECK_RTC_BATT_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)  \
  X(72, EE_ID_SERVICE_USER_PERIOD, DAYS, 0, 999, 0, 1)                            \
  X(73, EE_ID_SERVICE_USER_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)            \
  X(74, EE_ID_ALARM_CODE, FLAGS, 0x0000, 0x7FFF, 0x0000, 0)                       \
  X(75, EE_ID_LATCH_ALARM_CODE, FLAGS, 0x0000, 0x7FFF, 0x0000, 1)                 \
  X(76, EE_ID_ALARM_NOTIFY_TIME, TIME, 0x0000, 0x1732, 0x0800, 0x010A)            \
  X(77, EE_ID_DEVICE_STATE, FLAGS, 0x0000, 0x00FF, 0x0000, 0)                     \
  X(78, EE_ID_DEVICE_CPU, FLAGS, 0x0000, 0x00FF, 0x003D, 1)                       \
  X(79, EE_ID_ENGINE_BEEPER_PERIOD, SECONDS, 10, 600, 300, 10)                    \
  X(80, EE_ID_NIGHT_TEMP_DELTA, TEMPERATURE, 0, 20, 5, 1)                         \
  X(81, EE_ID_SHOW_STATUS_INDEX, NUMBER, 0, 7, 0, 1)                              \
  X(82, EE_ID_SERVICE_CHANGE_FILTER_2_PERIOD, DAYS, 1, 300, 60, 1)                \
  X(83, EE_ID_SERVICE_CHANGE_FILTER_2_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101) \
  X(84, EE_ID_TEMP_SENSOR_1_ADDR, NUMBER, 0, 0xFFFF, 0, 0)                        \
  X(85, EE_ID_TEMP_SENSOR_1_ADDR_1, NUMBER, 0, 0xFFFF, 0, 0)                      \
  X(86, EE_ID_TEMP_SENSOR_1_ADDR_2, NUMBER, 0, 0xFFFF, 0, 0)                      \
  X(87, EE_ID_TEMP_SENSOR_1_ADDR_3, NUMBER, 0, 0xFFFF, 0, 0)                      \
  X(88, EE_ID_TEMP_SENSOR_2_ADDR, NUMBER, 0, 0xFFFF, 0, 0)                        \
  X(89, EE_ID_TEMP_SENSOR_2_ADDR_1, NUMBER, 0, 0xFFFF, 0, 0)                      \
  X(90, EE_ID_TEMP_SENSOR_2_ADDR_2, NUMBER, 0, 0xFFFF, 0, 0)                      \
  X(91, EE_ID_TEMP_SENSOR_2_ADDR_3, NUMBER, 0, 0xFFFF, 0, 0)                      \
  X(92, EE_ID_CLOCK_RESET_COUNTER, NUMBER, 0, 0x7FFF, 0, 0)                       \
  X(93, EE_ID_CLOCK_STOP_COUNTER, NUMBER, 0, 0x7FFF, 0, 0)                        \
  X(94, EE_ID_OPTIONS_2, FLAGS, 0x0000, 0x7FFF, 0x0017, 1)                        \
  X(95, EE_ID_SERVICE_CHANGE_FILTER_3_PERIOD, DAYS, 1, 600, 180, 1)               \
  X(96, EE_ID_SERVICE_CHANGE_FILTER_3_DATE, DATE, 0x0000, 0xFC1F, 0x0000, 0x1101)
/* clang-format on */

#endif /* FWCORE_PARAMS_H */
