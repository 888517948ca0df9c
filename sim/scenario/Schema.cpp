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
#include "steps/Steps.h"

namespace vovsim {
namespace {

std::string Json(const std::string &s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Enum(const std::string &list) { return "{\"enum\": [" + list + "]}"; }

std::string Names(const char *const *names, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i == 0 ? "" : ", ") + Json(names[i]);
  return list;
}

std::string Ref(const char *name) {
  return std::string("{\"$ref\": \"#/definitions/") + name + "\"}";
}

// An object of these properties and no others; `required` as a JSON list.
std::string Object(const std::string &properties, const std::string &required = "") {
  std::string s = "{\"type\": \"object\", \"additionalProperties\": false, \"properties\": {" +
                  properties + "}";
  if (!required.empty()) s += ", \"required\": [" + required + "]";
  return s + "}";
}

std::string Prop(const char *name, const std::string &schema) { return Json(name) + ": " + schema; }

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
    props += (props.empty() ? "" : ", ") + Prop(lamp, Ref("lampState"));
  if (within) props += ", " + Prop("within", Ref("duration"));
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         props + "}}";
}

std::string LogMatchSchema() {
  return Object(Prop("event", Enum(Names(LOG_EVENT_NAMES, LOG_EVENT_COUNT))) + ", " +
                    Prop("value", Ref("scalar")) + ", " + Prop("column2", Ref("scalar")),
                "\"event\"");
}

std::string PressesSchema(bool power) {
  std::string props = Prop("key", Ref("key")) + ", " + Prop("for", Ref("duration")) + ", " +
                      Prop("gap", "{\"anyOf\": [" + Ref("duration") + ", {\"enum\": [\"0\", 0]}]}");
  if (power) return Object(Prop("state", Enum("\"on\", \"off\"")) + ", " + props, "\"state\"");
  return Object(props + ", " +
                    Prop("times",
                         "{\"type\": [\"string\", \"integer\"], \"pattern\": "
                         "\"^[0-9]+$\", \"minimum\": 1, \"maximum\": 10000}"),
                "\"key\"");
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
  return Object(Prop("key", Ref("key")) + ", " + Prop("for", Ref("duration")), "\"key\", \"for\"");
}
template <>
std::string ArgSchema<SetStep>() {
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         Prop("water", Ref("temperature")) + ", " + Prop("air", Ref("temperature")) + ", " +
         Prop("sensor1", Ref("switch")) + ", " + Prop("sensor2", Ref("switch")) + ", " +
         Prop("autotemp", Ref("switch")) + ", " +
         Prop("speed",
              "{\"type\": [\"string\", \"integer\"], \"pattern\": \"^[0-9]+$\", "
              "\"minimum\": 1, \"maximum\": 200}") +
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
         Prop("water", Ref("temperature")) + ", " + Prop("air", Ref("temperature")) + ", " +
         Prop("over", Ref("duration")) + "}}";
}
template <>
std::string ArgSchema<ExpectDisplayStep>() {
  return "{\"anyOf\": [" + Ref("display") + ", " +
         Object(Prop("text", Ref("display")) + ", " + Prop("points", Enum("\"exact\", \"lit\"")) +
                    ", " + Prop("blinking", "{\"type\": \"string\", \"pattern\": \"^[x_?]{4}$\"}"),
                "\"text\"") +
         "]}";
}
template <>
std::string ArgSchema<WaitDisplayStep>() {
  return "{\"anyOf\": [" + Ref("display") + ", " +
         Object(Prop("text", Ref("display")) + ", " + Prop("within", Ref("duration")), "\"text\"") +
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
      Prop("min", Ref("scalar")) + ", " + Prop("max", Ref("scalar")) + "}}]}";
  for (int i = 0; i < PARAM_COUNT; ++i)
    props += std::string(i == 0 ? "" : ", ") + Prop(PARAMS[i].name, value);
  return "{\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": 1, "
         "\"properties\": {" +
         props + "}}";
}
template <>
std::string ArgSchema<ExpectLogStep>() {
  return LogMatchSchema();
}
template <>
std::string ArgSchema<ExpectNoLogStep>() {
  return LogMatchSchema();
}
template <>
std::string ArgSchema<ScreenshotStep>() {
  return Object(Prop("save", "{\"type\": \"string\", \"pattern\": \"\\\\.png$\"}") + ", " +
                Prop("compare-with", "{\"type\": \"string\"}") + ", " +
                Prop("within", Ref("duration")));
}

// One step: the name alone (for a kind without an argument) or a mapping of the one name.
template <class T>
std::string StepSchema() {
  std::string s =
      "    {\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": "
      "1, \"maxProperties\": 1, \"required\": [" +
      Json(T::NAME) + "], \"properties\": {" + Prop(T::NAME, ArgSchema<T>()) + "}}";
  if (!T::NEEDS_ARGUMENT) s += ",\n    {\"const\": " + Json(T::NAME) + "}";
  return s;
}

template <size_t... I>
std::string StepsSchema(std::index_sequence<I...>) {
  std::string s;
  ((s += (s.empty() ? "" : ",\n") + StepSchema<std::variant_alternative_t<I, StepAction>>()), ...);
  return s;
}

}  // namespace

std::string ScenarioSchema() {
  const std::string steps =
      StepsSchema(std::make_index_sequence<std::variant_size_v<StepAction>>{});
  std::string s;
  s += "{\n";
  s += "  \"$schema\": \"http://json-schema.org/draft-07/schema#\",\n";
  s += "  \"title\": \"vovsim scenario\",\n";
  s += "  \"description\": \"A scenario of the headless runner vovsim: a header and its steps. "
       "Generated by `vovsim schema`.\",\n";
  s += "  \"type\": \"object\",\n";
  s += "  \"additionalProperties\": false,\n";
  s += "  \"required\": [\"steps\"],\n";
  s += "  \"properties\": {\n";
  s += "    \"name\": " + Ref("scalar") + ",\n";
  s += "    \"config\": {\"type\": \"string\"},\n";
  s += "    \"clock\": " + Ref("clock") + ",\n";
  s += "    \"speed\": {\"type\": [\"string\", \"integer\"], \"pattern\": \"^[0-9]+$\", "
       "\"minimum\": 1, \"maximum\": 1000},\n";
  s += "    \"water\": " + Ref("temperature") + ",\n";
  s += "    \"air\": " + Ref("temperature") + ",\n";
  s += "    \"sensor1\": " + Ref("switch") + ",\n";
  s += "    \"sensor2\": " + Ref("switch") + ",\n";
  s += "    \"autotemp\": " + Ref("switch") + ",\n";
  s += "    \"timezone\": {\"type\": \"string\", \"pattern\": "
       "\"^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$\"},\n";
  s += "    \"steps\": {\"type\": [\"array\", \"null\"], \"items\": " + Ref("step") + "}\n";
  s += "  },\n";
  s += "  \"definitions\": {\n";
  s += "    \"scalar\": {\"type\": [\"string\", \"number\", \"integer\"]},\n";
  s += "    \"duration\": {\"type\": \"string\", \"pattern\": "
       "\"^ *[0-9]+(\\\\.[0-9]+)?(ms|s|min|h|d)( *[0-9]+(\\\\.[0-9]+)?(ms|s|min|h|d))* *$\"},\n";
  s += "    \"temperature\": {\"type\": [\"string\", \"number\"], \"pattern\": "
       "\"^[+-]?[0-9]+(\\\\.[0-9])?$\", \"minimum\": 15, \"maximum\": 45},\n";
  s += "    \"switch\": {\"enum\": [\"on\", \"off\", \"yes\", \"no\", \"true\", \"false\", true, "
       "false]},\n";
  s += "    \"key\": " + Enum(KeyList()) + ",\n";
  s += "    \"lampState\": {\"enum\": [\"on\", \"off\", \"blinking\", \"flashing\", "
       "\"blipping\"]},\n";
  s +=
      "    \"display\": {\"type\": \"string\", \"pattern\": " + Json(DisplayPatternText()) + "},\n";
  s += "    \"clock\": {\"type\": \"object\", \"additionalProperties\": false, \"minProperties\": "
       "1, "
       "\"properties\": {\"date\": {\"type\": \"string\", \"pattern\": "
       "\"^[0-9]{4}-[0-9]{2}-[0-9]{2}$\"}, \"time\": {\"type\": \"string\", \"pattern\": "
       "\"^[0-9]{1,2}:[0-9]{2}$\"}}},\n";
  s += "    \"step\": {\"anyOf\": [\n" + steps + "\n    ]}\n";
  s += "  }\n";
  s += "}\n";
  return s;
}

}  // namespace vovsim
