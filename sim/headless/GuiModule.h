// GuiModule.h - vovsim's pictures drawn with QtGui live in a module of their own
// (vovsim-gui.so in the package's private library folder), which vovsim loads when a run
// first needs a picture: a run without screenshots or PNG plots loads no toolkit.
#pragma once

#include <string>

#include "FaceCamera.h"

namespace timeline {
struct Document;
}

namespace vovsim {

// What the module lends; the module and vovsim pass C++ objects, so they must come from
// one build: GUI_MODULE_ABI and the package version are compared before anything is used.
struct GuiModule {
  int abi;
  const char *version;
  FaceCamera *camera;
  // The timeline as a PNG file's bytes, `width` pixels wide; false when it cannot be drawn.
  bool (*timelinePng)(const timeline::Document &doc, int width, std::string *png);
  // Ends the toolkit's use (its application object) before the process ends.
  void (*shutdown)();
};
constexpr int GUI_MODULE_ABI = 1;

// The module, loaded on the first call; nullptr with the reason in *why when this vovsim
// has none (built without QtGui, the module not installed or of another build).
const GuiModule *Gui(std::string *why);
// The module's camera for the screenshot steps, the pictures' files written by vovsim
// itself; nullptr with the reason as Gui.
FaceCamera *GuiCamera(std::string *why);
// Ends the toolkit's use when the module was loaded; loads nothing.
void ShutdownGui();

}  // namespace vovsim

// The module's one exported function.
extern "C" const vovsim::GuiModule *vovsim_gui_module();
