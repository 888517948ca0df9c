// SeenWidgets.cpp - the window's widget calls mirrored on the recorder's or player's clock.
#include "SeenWidgets.h"

#include "PanelLayout.h"

namespace play {

void SeenWidgets::SetText(int id, const char *text) {
  Tick();
  if (id == IDC_EE_WRITE && Text(id) != text) eeWrittenAt_ = Now();
  VirtualWidgets::SetText(id, text);
}

void SeenWidgets::SetPicture(int id, int picture) {
  Tick();
  VirtualWidgets::SetPicture(id, picture);
}

void SeenWidgets::Enable(int id, bool enabled) {
  Tick();
  if (id == IDOK && enabled && !IsEnabled(id)) powerReadyAt_ = Now();
  VirtualWidgets::Enable(id, enabled);
}

void SeenWidgets::SetTrackbarRange(int id, int min, int max) {
  Tick();
  VirtualWidgets::SetTrackbarRange(id, min, max);
}

void SeenWidgets::SetUpDownRange(int id, int min, int max) {
  Tick();
  VirtualWidgets::SetUpDownRange(id, min, max);
}

void SeenWidgets::RedrawDisplay() {
  Tick();
  VirtualWidgets::RedrawDisplay();
}

// The moves a step makes reach the window's controls, which show them and pass them back.
void SeenWidgets::SetCheck(int id, bool checked) {
  Tick();
  VirtualWidgets::SetCheck(id, checked);
  Echo([&](IPanelWidgets &w) { w.SetCheck(id, checked); });
}

void SeenWidgets::SetTrackbarPos(int id, int pos) {
  Tick();
  VirtualWidgets::SetTrackbarPos(id, pos);
  Echo([&](IPanelWidgets &w) { w.SetTrackbarPos(id, pos); });
}

void SeenWidgets::SetUpDownPos(int id, int pos) {
  Tick();
  VirtualWidgets::SetUpDownPos(id, pos);
  Echo([&](IPanelWidgets &w) { w.SetUpDownPos(id, pos); });
}

void SeenWidgets::SetDateTime(int id, const LocalDateTime &value) {
  Tick();
  VirtualWidgets::SetDateTime(id, value);
  Echo([&](IPanelWidgets &w) { w.SetDateTime(id, value); });
}

}  // namespace play
