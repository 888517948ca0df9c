// notice.cpp - the notice screen, on which the user acknowledges latched alarms and
// pending service reminders with a yes/no answer, and the labels of both lists.
#include "control/control.h"
#include "data/data.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

NoticeState Notice;

// Rows 0..14 name service reminders 0..14, rows 15..29 alarms 0..14.
const Label NoticeLabels[NOTICE_LABEL_COUNT] = {
    fw_Label("LEVE"), fw_Label("AquA"), fw_Label("LAnP"), fw_Label("FILt"), fw_Label("CLEA"),
    fw_Label("bAtt"), fw_Label("USEr"), fw_Label("[ 8]"), fw_Label("[ 9]"), fw_Label("[10]"),
    fw_Label("[11]"), fw_Label("[12]"), fw_Label("[13]"), fw_Label("[14]"), fw_Label("[15]"),
    fw_Label("LoAt"), fw_Label("HIAt"), fw_Label("CLOC"), fw_Label("dEUA"), fw_Label("HIOt"),
    fw_Label("SEn1"), fw_Label("SEn2"), fw_Label("AtES"), fw_Label("CLrE"), fw_Label("drSt"),
    fw_Label("SrSt"), fw_Label("CLIn"), fw_Label("[13]"), fw_Label("[14]"), fw_Label("[15]"),
};

namespace {

constexpr uint16_t NOTICE_TIMEOUT = 500;
constexpr uint8_t NOTICE_IDLE_LIMIT = 20;  // the 21st time-out without a key gives up
constexpr Label QUESTION_ALARMS = fw_Label("ALAr");
constexpr Label QUESTION_SERVICES = fw_Label("SErV");
constexpr Label ANSWER_YES = fw_Label("YES?");
constexpr Label ANSWER_NO = fw_Label(" nO?");
constexpr Label DASHES = fw_Label("----");

// The question and the current answer take turns; the last glyph blinks.
int DrawNotice() {
  const Label *shown;
  if (Notice.showAnswer) {
    Notice.showAnswer = false;
    shown = Notice.answer ? &ANSWER_YES : &ANSWER_NO;
  } else {
    Notice.showAnswer = true;
    shown = Notice.alarmsPending ? &QUESTION_ALARMS : &QUESTION_SERVICES;
  }
  fw_ShowGlyphs(shown->glyph);
  fw_DisplaySetBlink(0x08);
  UiTimeout = NOTICE_TIMEOUT;
  return SCR_NONE;
}

}  // namespace

// Return on the status screen: the notices when something is pending, else dashes.
int fw_UiOpenNotice() {
  Notice.alarmsPending = ParamMirror[EE_ID_LATCH_ALARM_CODE] != 0;
  Notice.servicesPending = ParamMirror[EE_ID_SERVICE_CODE] != 0;
  if (Notice.alarmsPending || Notice.servicesPending) return SCR_NOTICE;
  fw_ShowGlyphs(DASHES.glyph);
  UiTimeout = NOTICE_TIMEOUT;
  return SCR_NONE;
}

// Asks about the alarms first and then the reminders; yes clears them, no keeps them.
int fw_UiNoticeScreen(int event) {
  switch (event) {
    case EVT_OPEN:
      Notice.answer = false;
      Notice.showAnswer = false;
      Notice.idle = 0;
      fw_UiBeep(UI_BEEP_NOTICE);
      break;
    case EVT_DOWN:
    case EVT_UP:
      Notice.answer = !Notice.answer;
      Notice.showAnswer = true;
      Notice.idle = 0;
      fw_UiBeep(UI_BEEP_KEY);
      break;
    case EVT_ENTER:
      Notice.idle = 0;
      fw_UiBeep(UI_BEEP_KEY);
      if (Notice.alarmsPending) {
        Notice.alarmsPending = false;
        Notice.showAnswer = false;
        if (Notice.answer) {
          fw_UiBeep(UI_BEEP_CONFIRM);
          fw_AlarmReset(ALARM_RESET_ALL);
        }
        if (Notice.servicesPending) {
          Notice.answer = false;
          return DrawNotice();
        }
      }
      if (Notice.servicesPending && Notice.answer) {
        // Acknowledges every reminder; their due dates stay as they are.
        fw_ParamSet(EE_ID_SERVICE_CODE, 0, 0);
        fw_UiBeep(UI_BEEP_CONFIRM);
      }
      return SCR_STATUS;
    case EVT_RETURN: fw_UiBeep(UI_BEEP_KEY); return SCR_STATUS;
    case EVT_TIMEOUT:
      ++Notice.idle;
      if (Notice.idle > NOTICE_IDLE_LIMIT) {
        fw_UiBeep(UI_BEEP_KEY);
        return SCR_STATUS;
      }
      break;
    default: break;
  }
  return DrawNotice();
}
