// PanelStyle.h - one widget style for the program's dialogs on every desktop, with the
// device's gap between a check box and its text (so the texts fit their layout widths)
// and group boxes that are only a frame, their caption set into the top line.
#pragma once

namespace qtwin {

// Makes the program's style the application's style; call once after the application
// object exists.
void UsePanelStyle();

// Pixels from a group frame's left line to its caption's first letter.
int GroupCaptionIndent();

}  // namespace qtwin
