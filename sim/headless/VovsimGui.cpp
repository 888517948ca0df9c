// VovsimGui.cpp - the pictures module of vovsim (vovsim-gui.so): the face's camera and the
// timeline's PNG, drawn with QtGui on the offscreen platform. Only vovsim_gui_module is
// exported; the code it carries of the panel and the charts is its own copy.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include "FaceShot.h"
#include "GuiModule.h"
#include "ProgramInfo.h"
#include "TimelinePainter.h"

namespace {

// Fonts need the toolkit's application object; the offscreen platform opens no window.
bool TimelinePng(const timeline::Document &doc, int width, std::string *png) {
  if (QGuiApplication::instance() == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "vovsim";
  char *qtArgv[] = {name, nullptr};
  const QGuiApplication app(qtArgc, qtArgv);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!qtwin::TimelineImage(doc, width).save(&buffer, "PNG")) return false;
  png->assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const vovsim::GuiModule *vovsim_gui_module() {
  static const vovsim::GuiModule module{vovsim::GUI_MODULE_ABI, PackageVersion(),
                                        &qtwin::FaceShots(), &TimelinePng,
                                        &qtwin::ShutdownFaceShots};
  return &module;
}
