// fwpanel.cpp - the C interface of libfwpanel over PanelSession.
#include "fwpanel.h"

#include <cstring>
#include <ctime>
#include <string>

#include "DeviceFace.h"
#include "PanelSession.h"
#include "ParamTable.h"
#include "fwcore.h"

#ifndef FWPANEL_VERSION
#error "FWPANEL_VERSION is given by the build"
#endif

struct fwpanel_Device {
  std::unique_ptr<session::PanelSession> session;
  std::string message, display;
};

namespace {

void CopyOut(const std::string &text, char *out, int size) {
  if (out == nullptr || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

const char *Text(const char *s) { return s != nullptr ? s : ""; }

}  // namespace

extern "C" {

const char *fwpanel_GetVersion() { return FWPANEL_VERSION; }

fwpanel_Device *fwpanel_Open(const char *header, const char *config, char *error, int error_size) {
  std::string why;
  auto s = session::PanelSession::Open(Text(header), Text(config), &why);
  if (s == nullptr) {
    CopyOut(why, error, error_size);
    return nullptr;
  }
  CopyOut("", error, error_size);
  auto *d = new fwpanel_Device();
  d->session = std::move(s);
  return d;
}

void fwpanel_Close(fwpanel_Device *device) { delete device; }

int fwpanel_Step(fwpanel_Device *device, const char *step, const char *file, int line) {
  bool readable = true;
  const std::string where = file != nullptr && *file != '\0' ? file : "step";
  const bool held = device->session->Step(Text(step), where, line, &device->message, &readable);
  return held ? 1 : readable ? 0 : -1;
}

const char *fwpanel_GetMessage(const fwpanel_Device *device) { return device->message.c_str(); }

int64_t fwpanel_GetNow(const fwpanel_Device *device) { return device->session->VirtualNow(); }

int fwpanel_IsOn(const fwpanel_Device *device) { return device->session->On() ? 1 : 0; }

const char *fwpanel_GetDisplay(fwpanel_Device *device) {
  device->display = device->session->Display();
  return device->display.c_str();
}

int fwpanel_GetLampCount() { return vhost::LAMP_COUNT; }

const char *fwpanel_GetLampName(int lamp) {
  return lamp >= 0 && lamp < vhost::LAMP_COUNT ? face::LampNames[lamp] : "";
}

int fwpanel_GetLamp(const fwpanel_Device *device, int lamp) {
  if (lamp < 0 || lamp >= vhost::LAMP_COUNT) return -1;
  return static_cast<int>(device->session->Lamp(lamp));
}

int fwpanel_GetSetting(fwpanel_Device *device, const char *name, int *value) {
  return device->session->Setting(Text(name), value) ? 1 : 0;
}

// The library's clock in the time zone the header made the process's.
void fwpanel_GetClock(const fwpanel_Device *, int *fields) {
  const time_t t = static_cast<time_t>(fwcore_GetRtcTime());
  tm local{};
  localtime_r(&t, &local);
  const int values[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
  std::memcpy(fields, values, sizeof values);
}

const char *fwpanel_GetConfigPath(const fwpanel_Device *device) {
  return device->session->ConfigPath().c_str();
}

int fwpanel_ReadLog(const fwpanel_Device *device, fwpanel_LogCallback cb, intptr_t ctx) {
  const std::vector<session::LogRecord> lines = device->session->Log();
  if (cb != nullptr)
    for (const session::LogRecord &r : lines)
      cb(ctx, r.when, r.line.name.c_str(), r.line.column1.c_str(), r.line.column2.c_str());
  return static_cast<int>(lines.size());
}

const char *fwpanel_FormatParam(int index, int word) {
  thread_local std::string text;
  text = index >= 0 && index < vovsim::PARAM_COUNT
             ? vovsim::FormatParam(index, static_cast<uint16_t>(word))
             : std::string();
  return text.c_str();
}

}  // extern "C"
