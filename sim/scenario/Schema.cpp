// Schema.cpp - the scenario language as a JSON Schema. Every step kind of the StepAction
// variant has its ArgSchema specialization here; a kind without one does not link.
#include "Schema.h"

#include <cstdint>
#include <string>
#include <variant>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "ParamTable.h"
#include "Scenario.h"
#include "TextEscape.h"
#include "steps/Steps.h"

namespace vovsim {
namespace {

// Where the schema says it is: its identity for validators and editors (nothing fetches it).
constexpr const char *SCHEMA_ID = "https://ridivaruvov.example/schemas/vovsim-scenario.schema.json";

std::string Json(const std::string &s) { return JsonText(s); }

std::string Enum(const std::string &list) { return "{\"enum\": [" + list + "]}"; }

std::string Names(const char *const *names, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i == 0 ? "" : ", ") + Json(names[i]);
  return list;
}

std::string Ref(const char *name) {
  return std::string("{\"$ref\": \"#/definitions/") + name + "\"}";
}

// The schema with a description (and examples, the items of a JSON list) for the editors'
// hover. Beside a $ref draft-07 ignores every other keyword, so a reference is wrapped.
std::string Described(const std::string &schema, const std::string &description,
                      const std::string &examples = "") {
  std::string words = "\"description\": " + Json(description);
  if (!examples.empty()) words += ", \"examples\": [" + examples + "]";
  if (schema.rfind("{\"$ref\"", 0) == 0) return "{" + words + ", \"allOf\": [" + schema + "]}";
  return "{" + words + (schema.size() > 2 ? ", " : "") + schema.substr(1);
}

// An object of these properties and no others; `required` as a JSON list.
std::string Object(const std::string &properties, const std::string &required = "") {
  std::string s = "{\"type\": \"object\", \"additionalProperties\": false, \"properties\": {" +
                  properties + "}";
  if (!required.empty()) s += ", \"required\": [" + required + "]";
  return s + "}";
}

std::string Prop(const char *name, const std::string &schema) { return Json(name) + ": " + schema; }
std::string Prop(const char *name, const std::string &schema, const std::string &description,
                 const std::string &examples = "") {
  return Prop(name, Described(schema, description, examples));
}

// The characters the display shows, for the text's pattern.
std::string DisplayPatternText() {
  std::string chars;
  for (int c = 0x20; c < 0x7F; ++c) {
    if (c == '.' || face::SegmentsOf(static_cast<char>(c)) == 0xFF) continue;
    if (c == '\\' || c == ']' || c == '[' || c == '^' || c == '-') chars += '\\';
    chars += static_cast<char>(c);
  }
  return "^(?:[" + chars + "]\\.?){4}$";
}

std::string KeyList() {
  std::string list;
  for (int k = 1; k <= 12; ++k) list += (k == 1 ? "" : ", ") + Json(KeyName(k));
  return list;
}

std::string LampMap(bool within) {
  std::string props;
  for (const char *lamp : face::LampNames)
    props += (props.empty() ? "" : ", ") +
             Prop(lamp, Ref("lampState"),
                  std::string("the ") + lamp +
                      " lamp: on, off, blinking (two changes or more), flashing (blinking, "
                      "mostly dark) or blipping (blinking, mostly lit)");
  if (within)
    props += ", " + Prop("within", Ref("duration"), "how long to wait at most (default 10s)");
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         props + "}}";
}

std::string KeyPressFields() {
  return Prop("key", Ref("key"), "the key, by its button's caption") + ", " +
         Prop("for", Ref("duration"),
              "how long the key is held (default 200ms); from 1ms on in vovsim, and a touch "
              "shorter than the keypad needs (six main-loop passes) gives no key event, as on "
              "the device") +
         ", " +
         Prop("gap", "{\"anyOf\": [" + Ref("duration") + ", {\"enum\": [\"0\", 0]}]}",
              "the time without a key after it (default 50ms; 0: the next key follows at once)");
}

// ---- Looking back, counting lines, whole lines ----

std::string SinceSchema() {
  return Described(
      "{\"type\": \"string\", \"pattern\": \"^(start|last-action|now|line [1-9][0-9]*)$\", "
      "\"patternErrorMessage\": \"start, last-action, now or line N (the line of an earlier "
      "step)\"}",
      "where the check's window starts: the scenario's start, the last action step (the "
      "default), this step, or the start of the step at line N",
      "\"start\", \"line 12\"");
}

std::string CountSchema(const char *what) {
  return Described(
      "{\"type\": [\"string\", \"integer\"], \"pattern\": \"^[0-9]+$\", "
      "\"minimum\": 0, \"maximum\": 1000000}",
      what);
}

// {event, value, column2} or {line}, with since and, for expect-log, the counts.
std::string LogMatchSchema(bool counts) {
  std::string props =
      Prop("event", Enum(Names(LOG_EVENT_NAMES, LOG_EVENT_COUNT)), "the event of the log line") +
      ", " +
      Prop("value", Ref("scalar"), "column 1 as the log writes it",
           "\"26.2\", \"EE_ID_DEVICE_STATE_L\", 3") +
      ", " + Prop("column2", Ref("scalar"), "column 2: the byte of EERD and EEWR lines") + ", " +
      Prop("line", "{\"type\": \"string\"}",
           "a whole line as the log writes it, its fields separated by tabs; ? in the date and "
           "the time stands for any digit") +
      ", " + Prop("since", SinceSchema());
  if (counts)
    props += ", " + Prop("count", CountSchema("exactly this many such lines")) + ", " +
             Prop("at-least", CountSchema("at least this many such lines")) + ", " +
             Prop("at-most", CountSchema("at most this many such lines"));
  return "{\"type\": \"object\", \"additionalProperties\": false, \"properties\": {" + props +
         "}, \"anyOf\": [{\"required\": [\"event\"]}, {\"required\": [\"line\"]}]}";
}

std::string PressesSchema(bool power) {
  if (power)
    return Object(Prop("state", Enum("\"on\", \"off\""), "on: power on with the key held") + ", " +
                      KeyPressFields(),
                  "\"state\"");
  return Object(KeyPressFields() + ", " +
                    Prop("times",
                         "{\"type\": [\"string\", \"integer\"], \"pattern\": "
                         "\"^[0-9]+$\", \"minimum\": 1, \"maximum\": 10000}",
                         "how many such presses, 1 to 10000 (default 1)"),
                "\"key\"");
}

constexpr const char *DISPLAY_WORDS =
    "four display characters, each perhaps followed by . for its point";

std::string Temperature(const char *what) {
  return Described(Ref("temperature"), std::string("the ") + what + " slider in degrees Celsius");
}

template <class T>
std::string ArgSchema();

template <>
std::string ArgSchema<PowerStep>() {
  return "{\"anyOf\": [" + Enum("\"on\", \"off\"") + ", " + PressesSchema(true) + "]}";
}
template <>
std::string ArgSchema<ResetStep>() {
  return "{\"type\": \"null\"}";
}
template <>
std::string ArgSchema<PressStep>() {
  return "{\"anyOf\": [" + Ref("key") + ", " + PressesSchema(false) + "]}";
}
template <>
std::string ArgSchema<HoldStep>() {
  return Object(Prop("key", Ref("key"), "the key, by its button's caption") + ", " +
                    Prop("for", Ref("duration"), "how long the key is held, at least 200ms"),
                "\"key\", \"for\"");
}
template <>
std::string ArgSchema<SetStep>() {
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         Prop("water", Temperature("Aqua Temp")) + ", " + Prop("air", Temperature("Air Temp")) +
         ", " + Prop("sensor1", Ref("switch"), "the Sensor 1 check box") + ", " +
         Prop("sensor2", Ref("switch"), "the Sensor 2 check box") + ", " +
         Prop("autotemp", Ref("switch"), "the Auto Temp check box (the model moves the water)") +
         ", " +
         Prop("speed",
              "{\"type\": [\"string\", \"integer\"], \"pattern\": \"^[0-9]+$\", "
              "\"minimum\": 1, \"maximum\": 200}",
              "the Speed control: the clock's speed, 1 to 200") +
         "}}";
}
template <>
std::string ArgSchema<ClockStep>() {
  return Ref("clock");
}
template <>
std::string ArgSchema<SelectLogStep>() {
  const std::string events = Names(LOG_EVENT_NAMES + LOG_LIGHT, LOG_EVENT_COUNT - LOG_LIGHT);
  return "{\"anyOf\": [" + Enum(events + ", \"all\", \"none\"") +
         ", {\"type\": \"array\", \"uniqueItems\": true, \"items\": " + Enum(events) + "}]}";
}
template <>
std::string ArgSchema<WaitStep>() {
  return Ref("duration");
}
template <>
std::string ArgSchema<RampStep>() {
  return "{\"type\": \"object\", \"additionalProperties\": false, \"required\": [\"over\"], "
         "\"minProperties\": 2, \"maxProperties\": 2, \"properties\": {" +
         Prop("water", Described(Ref("temperature"), "where the water slider ends, in degrees")) +
         ", " +
         Prop("air", Described(Ref("temperature"), "where the air slider ends, in degrees")) +
         ", " + Prop("over", Ref("duration"), "how long the ramp takes") + "}}";
}
template <>
std::string ArgSchema<ExpectDisplayStep>() {
  return "{\"anyOf\": [" + Ref("display") + ", " +
         Object(Prop("text", Ref("display"), DISPLAY_WORDS, "\"26.0^\"") + ", " +
                    Prop("points", Enum("\"exact\", \"lit\""),
                         "exact: every point as written (no . means dark); lit (the default): "
                         "only the points written must be lit") +
                    ", " +
                    Prop("blinking",
                         "{\"type\": \"string\", \"pattern\": \"^([x_?](\\\\.[x_?])?){4}$\"}",
                         "one mark per position, each with an optional point mark after a .: x "
                         "blinks, _ is steady, ? either",
                         "\"___x\", \"_._x__\""),
                "\"text\"") +
         "]}";
}
template <>
std::string ArgSchema<WaitDisplayStep>() {
  return "{\"anyOf\": [" + Ref("display") + ", " +
         Object(Prop("text", Ref("display"), DISPLAY_WORDS, "\"SErV\"") + ", " +
                    Prop("within", Ref("duration"), "how long to wait at most (default 10s)"),
                "\"text\"") +
         "]}";
}
template <>
std::string ArgSchema<ExpectLampStep>() {
  return LampMap(false);
}
template <>
std::string ArgSchema<WaitLampStep>() {
  return LampMap(true);
}
template <>
std::string ArgSchema<ExpectParamStep>() {
  std::string props;
  const std::string value =
      "{\"anyOf\": [" + Ref("scalar") + ", " +
      "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
      "\"properties\": {" +
      Prop("min", Ref("scalar"), "the lowest value allowed") + ", " +
      Prop("max", Ref("scalar"), "the highest value allowed") + "}}]}";
  for (int i = 0; i < PARAM_COUNT; ++i)
    props += std::string(i == 0 ? "" : ", ") +
             Prop(PARAMS[i].name, value,
                  std::string(ParamNotation(i)) + ", " + ParamRangeText(i) +
                      "; or a range such as \">= 1\" or {min, max}");
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         props + "}}";
}
template <>
std::string ArgSchema<ExpectLogStep>() {
  return LogMatchSchema(true);
}
template <>
std::string ArgSchema<ExpectNoLogStep>() {
  return LogMatchSchema(false);
}
template <>
std::string ArgSchema<ScreenshotStep>() {
  return Object(Prop("save", "{\"type\": \"string\", \"pattern\": \"\\\\.png$\"}",
                     "a file name ending in .png, written into the --shots folder",
                     "\"power-up.png\"") +
                ", " +
                Prop("compare-with", "{\"type\": \"string\"}",
                     "a reference picture (relative to the scenario), compared pixel for pixel") +
                ", " +
                Prop("within", Ref("duration"),
                     "how long the face may take to match the reference: it is compared again "
                     "whenever the digits or the lamps change (default: it must match at once)",
                     "\"2s\""));
}

// ---- A parameter set from outside; the beeper ----

template <>
std::string ArgSchema<ParamStep>() {
  std::string props;
  for (int i = 0; i < PARAM_COUNT; ++i)
    props +=
        std::string(i == 0 ? "" : ", ") +
        Prop(PARAMS[i].name, Ref("scalar"),
             "the value in the parameter's own notation, within its range " + ParamRangeText(i));
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         props + "}}";
}
template <>
std::string ArgSchema<ExpectBeepStep>() {
  return "{\"anyOf\": [{\"type\": \"null\"}, " + Ref("duration") + ", " +
         Object(Prop("length", Ref("duration"), "the beep's length, as the beeper sounds it") +
                ", " + Prop("since", SinceSchema())) +
         "]}";
}
template <>
std::string ArgSchema<WaitBeepStep>() {
  return "{\"anyOf\": [{\"type\": \"null\"}, " + Ref("duration") + ", " +
         Object(Prop("length", Ref("duration"), "the beep's length, as the beeper sounds it") +
                ", " + Prop("within", Ref("duration"), "how long to wait for it (default 10s)")) +
         "]}";
}
template <>
std::string ArgSchema<ExpectNoBeepStep>() {
  return "{\"anyOf\": [{\"type\": \"null\"}, " +
         Object(Prop("for", Ref("duration"), "how long no beep may start (a wait)") + ", " +
                Prop("since", SinceSchema())) +
         "]}";
}

// One step as a mapping of its one name to its argument.
template <class T>
std::string StepSchema() {
  static_assert(
      requires {
        T::DESCRIPTION;
        T::EXAMPLES;
      },
      "every step kind has a DESCRIPTION and EXAMPLES for the schema (Steps.h)");
  return "    {\"type\": \"object\", \"description\": " + Json(T::DESCRIPTION) +
         ", \"additionalProperties\": false, \"minProperties\": 1, \"maxProperties\": 1, "
         "\"required\": [" +
         Json(T::NAME) + "], \"properties\": {" +
         Prop(T::NAME, ArgSchema<T>(), T::DESCRIPTION, T::EXAMPLES) + "}}";
}

// A kind without an argument may stand as its name alone.
template <class T>
std::string BareStepSchema() {
  if constexpr (T::NEEDS_ARGUMENT)
    return "";
  else
    return "    {\"const\": " + Json(T::NAME) + ", \"description\": " + Json(T::DESCRIPTION) + "}";
}

// The names alone first: yaml-language-server leaves out of its completion a mapping step
// that comes first (or right after another such order), and offers every kind this way.
template <size_t... I>
std::string StepsSchema(std::index_sequence<I...>) {
  std::string s;
  auto add = [&s](const std::string &one) {
    if (!one.empty()) s += (s.empty() ? "" : ",\n") + one;
  };
  (add(BareStepSchema<std::variant_alternative_t<I, StepAction>>()), ...);
  (add(StepSchema<std::variant_alternative_t<I, StepAction>>()), ...);
  return s;
}

constexpr const char *DURATION_WORDS =
    "a duration is a number with ms, s, min, h or d, several terms allowed: 200ms, 1.5min, "
    "2h 30min, 1d";

}  // namespace

std::string ScenarioSchema() {
  const std::string steps =
      StepsSchema(std::make_index_sequence<std::variant_size_v<StepAction>>{});
  auto def = [](const char *name, const std::string &schema) {
    return std::string("    ") + Json(name) + ": " + schema;
  };
  std::string s;
  s += "{\n";
  s += "  \"$schema\": \"http://json-schema.org/draft-07/schema#\",\n";
  s += std::string("  \"$id\": ") + Json(SCHEMA_ID) + ",\n";
  s += "  \"title\": \"vovsim scenario\",\n";
  s += "  \"description\": \"A scenario of the headless runner vovsim: a header and its steps. "
       "Generated by `vovsim schema`.\",\n";
  s += "  \"type\": \"object\",\n";
  s += "  \"additionalProperties\": false,\n";
  s += "  \"required\": [\"steps\"],\n";
  s += "  \"properties\": {\n";
  s += "    " +
       Prop("name", Ref("scalar"), "the scenario's name in reports (default: the file's)") + ",\n";
  s += "    " +
       Prop("config", "{\"type\": \"string\"}",
            "fresh, or a configuration file to start from, relative to the scenario (copied)",
            "\"fresh\"") +
       ",\n";
  s += "    " + Prop("clock", Ref("clock"), "the date and time in the clock pickers at the start") +
       ",\n";
  s += "    " +
       Prop("speed",
            "{\"type\": [\"string\", \"integer\"], \"pattern\": \"^[0-9]+$\", \"minimum\": 1, "
            "\"maximum\": 1000}",
            "the clock's speed, 1 to 1000 (default 1)", "1000") +
       ",\n";
  s += "    " + Prop("water", Temperature("Aqua Temp")) + ",\n";
  s += "    " + Prop("air", Temperature("Air Temp")) + ",\n";
  s += "    " + Prop("sensor1", Ref("switch"), "the Sensor 1 check box (default off)") + ",\n";
  s += "    " + Prop("sensor2", Ref("switch"), "the Sensor 2 check box (default off)") + ",\n";
  s += "    " + Prop("autotemp", Ref("switch"), "the Auto Temp check box (default off)") + ",\n";
  s += "    " +
       Prop("timezone",
            "{\"type\": \"string\", \"pattern\": \"^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$\", "
            "\"patternErrorMessage\": \"a time zone is a name of the system's zone folder, such "
            "as Europe/Berlin\"}",
            "the time zone of the device's clock (default UTC)", "\"Europe/Berlin\"") +
       ",\n";
  s += "    " +
       Prop("steps", "{\"type\": [\"array\", \"null\"], \"items\": " + Ref("step") + "}",
            "the steps, in order: each one name with its arguments") +
       "\n";
  s += "  },\n";
  s += "  \"definitions\": {\n";
  s += def("scalar", "{\"type\": [\"string\", \"number\", \"integer\"]}") + ",\n";
  s += def("duration",
           "{\"type\": \"string\", \"pattern\": "
           "\"^ *[0-9]+(\\\\.[0-9]+)?(ms|s|min|h|d)( *[0-9]+(\\\\.[0-9]+)?(ms|s|min|h|d))* "
           "*$\", \"patternErrorMessage\": " +
               Json(DURATION_WORDS) + "}") +
       ",\n";
  s += def("temperature",
           "{\"type\": [\"string\", \"number\"], \"pattern\": "
           "\"^[+-]?[0-9]+(\\\\.[0-9])?$\", \"patternErrorMessage\": \"a temperature is degrees "
           "Celsius with at most one decimal, like 25.0\", \"minimum\": 15, \"maximum\": 45}") +
       ",\n";
  s += def("switch",
           "{\"enum\": [\"on\", \"off\", \"yes\", "
           "\"no\", \"true\", \"false\", true, false]}") +
       ",\n";
  s += def("key", Enum(KeyList())) + ",\n";
  s += def("lampState",
           "{\"enum\": [\"on\", \"off\", "
           "\"blinking\", \"flashing\", \"blipping\"]}") +
       ",\n";
  s += def("display",
           "{\"type\": \"string\", \"pattern\": " + Json(DisplayPatternText()) +
               ", \"patternErrorMessage\": \"the display shows four characters of 0-9 b c d h n o "
               "q r t u A C E F G H I J L O P S U V X Y Z - _ ? ^ [ ] and blank, each perhaps "
               "followed by . for its point\"}") +
       ",\n";
  s += def("clock",
           "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
           "\"properties\": {\"date\": "
           "{\"description\": \"yyyy-mm-dd\", \"examples\": [\"2013-02-25\"], \"type\": "
           "\"string\", \"pattern\": \"^[0-9]{4}-[0-9]{2}-[0-9]{2}$\", \"patternErrorMessage\": "
           "\"a date is yyyy-mm-dd, like 2013-02-25\"}, \"time\": {\"description\": \"hh:mm, "
           "quoted\", \"examples\": [\"12:00\"], \"type\": \"string\", \"pattern\": "
           "\"^[0-9]{1,2}:[0-9]{2}$\", \"patternErrorMessage\": \"a time is hh:mm in quotes, like "
           "\\\"12:00\\\"\"}}}") +
       ",\n";
  s += def("step", "{\"description\": \"one step: its name with its arguments\", \"anyOf\": [\n" +
                       steps + "\n    ]}") +
       "\n";
  s += "  }\n";
  s += "}\n";
  return s;
}

}  // namespace vovsim
