// GuiModule.cpp - finding and loading vovsim's pictures module. The module lies at a path
// relative to the program's own folder (VOVSIM_GUI_MODULE_PATH), in the build tree as
// where the program is installed.
#include "GuiModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "ProgramInfo.h"
#include "SafeFiles.h"

namespace vovsim {
namespace {

struct Loaded {
  bool tried = false;
  const GuiModule *module = nullptr;
  std::string why;
};

Loaded &State() {
  static Loaded loaded;
  return loaded;
}

#ifdef VOVSIM_GUI_MODULE_PATH
// The module's path beside the running program, as the loader's $ORIGIN finds it.
std::string ModulePath() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  const std::filesystem::path program(std::string(self, static_cast<size_t>(n)));
  return (program.parent_path() / VOVSIM_GUI_MODULE_PATH).lexically_normal().string();
}

// Loads the module; its table, or nullptr with the reason.
const GuiModule *Load(std::string *why) {
  const std::string path = ModulePath();
  if (path.empty()) {
    *why = "vovsim cannot find its own folder, where its pictures module lies";
    return nullptr;
  }
  void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *error = dlerror();
    *why =
        "vovsim cannot load its pictures module: " + std::string(error != nullptr ? error : path);
    return nullptr;
  }
  using Entry = const GuiModule *(*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "vovsim_gui_module"));
  const GuiModule *module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->abi != GUI_MODULE_ABI || module->version == nullptr ||
      std::strcmp(module->version, PackageVersion()) != 0) {
    *why = path + " is not the pictures module of this vovsim's build";
    dlclose(handle);
    return nullptr;
  }
  return module;
}
#else
const GuiModule *Load(std::string *why) {
  *why = "vovsim was built without QtGui";
  return nullptr;
}
#endif

// The module's camera, its pictures written by vovsim itself: an output's temporary file
// is then one that vovsim removes when it is interrupted.
class WritingCamera final : public FaceCamera {
 public:
  explicit WritingCamera(FaceCamera &drawing) : drawing_(drawing) {}
  bool Save(const FacePicture &face, const std::string &path, std::string *error) override {
    std::string png;
    if (!drawing_.Draw(face, &png, error)) return false;
    return WriteOutput(path, png, error);
  }
  long Compare(const FacePicture &face, const std::string &reference, std::string *error) override {
    return drawing_.Compare(face, reference, error);
  }
  bool Draw(const FacePicture &face, std::string *png, std::string *error) override {
    return drawing_.Draw(face, png, error);
  }
  bool Difference(const FacePicture &face, const std::string &reference, std::string *referencePng,
                  std::string *differencePng, std::string *error) override {
    return drawing_.Difference(face, reference, referencePng, differencePng, error);
  }

 private:
  FaceCamera &drawing_;
};

}  // namespace

FaceCamera *GuiCamera(std::string *why) {
  const GuiModule *gui = Gui(why);
  if (gui == nullptr) return nullptr;
  static WritingCamera camera(*gui->camera);
  return &camera;
}

const GuiModule *Gui(std::string *why) {
  Loaded &s = State();
  if (!s.tried) {
    s.tried = true;
    s.module = Load(&s.why);
  }
  if (s.module == nullptr && why != nullptr) *why = s.why;
  return s.module;
}

void ShutdownGui() {
  const Loaded &s = State();
  if (s.module != nullptr) s.module->shutdown();
}

}  // namespace vovsim
