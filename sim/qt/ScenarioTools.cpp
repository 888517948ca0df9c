// ScenarioTools.cpp - recording and playing scenarios from the window's context menu.
#include "ScenarioTools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <cstdio>

#include "CBFSimDlg.h"
#include "EepromCopy.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "SafeFiles.h"
#include "ScenarioRecorder.h"
#include "SeenWidgets.h"
#include "VirtualWidgets.h"
#include "WindowPlaces.h"

namespace qtwin {

ScenarioTools::ScenarioTools(PanelWindow &window, CBFSimDlg &panel)
    : window_(window), panel_(panel) {
  auto make = [this](const char *text, const QKeySequence &keys, void (ScenarioTools::*slot)()) {
    auto *action = new QAction(QString::fromUtf8(text), &window_);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window_.addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  record_ = make("Record scenario...", QKeySequence(Qt::CTRL | Qt::Key_R),
                 &ScenarioTools::StartRecording);
  stop_ = make("Stop recording...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
               &ScenarioTools::StopAndAskToSave);
  save_ = make("Save recording...", QKeySequence(Qt::CTRL | Qt::Key_S), &ScenarioTools::SaveAsked);
  discard_ = make("Discard recording", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
                  &ScenarioTools::DiscardRecording);
  play_ = make("Play scenario...", QKeySequence(Qt::CTRL | Qt::Key_P), &ScenarioTools::AskToPlay);
  ShowMode();
}

ScenarioTools::~ScenarioTools() {
  // The window may outlive this object, so it must let go of the mirror first. The actions have
  // the window as parent and are therefore deleted here by hand.
  window_.SetTap(nullptr);
  recorder_.reset();
  for (QAction *action : {record_, stop_, save_, discard_, play_}) {
    window_.removeAction(action);
    delete action;
  }
}

std::vector<QAction *> ScenarioTools::MenuActions() const {
  // Recording is tested first because HasRecording() is also true while a recording runs.
  if (Recording()) return {stop_, discard_};
  if (HasRecording()) return {save_, discard_, record_, play_};
  return {record_, play_};
}

bool ScenarioTools::Recording() const { return recorder_ != nullptr && recorder_->Recording(); }

// The title says it in a word; the status line with the actions so far and the keys.
void ScenarioTools::ShowMode() {
  const bool wasShown = modeShown_;
  record_->setEnabled(!Recording());
  stop_->setEnabled(Recording());
  save_->setEnabled(HasRecording() && !Recording());
  discard_->setEnabled(HasRecording());
  modeShown_ = HasRecording();
  if (Recording()) {
    const int n = recorder_->Actions();
    window_.SetMode(QStringLiteral("Recording"),
                    QStringLiteral("Recording (Ctrl+Shift+R stops): %1 action%2")
                        .arg(n)
                        .arg(n == 1 ? "" : "s"));
  } else if (HasRecording()) {
    window_.SetMode(QStringLiteral("Recording not saved"),
                    QStringLiteral("Recording stopped, not saved: Ctrl+S saves it, Ctrl+Shift+D "
                                   "discards it"));
  } else if (wasShown) {
    window_.SetMode(QString(), QString());
  }
}

// The mirror starts from what the window shows now: every lamp's picture and the digits.
void ScenarioTools::StartRecording() {
  if (Recording() || window_.InputLocked()) return;
  recorder_.reset();
  seen_ = std::make_unique<play::SeenWidgets>();
  clock_.start();
  // The recording is timed by the device's own time (see play::DeviceClock).
  deviceClock_ = std::make_unique<play::DeviceClock>(panel_, [this] { return clock_.elapsed(); });
  seen_->clock = [this] { return deviceClock_->Now(); };
  seen_->Attach(&panel_);
  for (const int id : vhost::LAMP_CONTROLS) seen_->SetPicture(id, window_.PictureShown(id));
  seen_->RedrawDisplay();
  window_.SetTap(seen_.get());

  // Read as the runner reads its inputs: a FIFO at the name must not hang the window.
  std::string unread;
  hadConfig_ =
      !panel_.ConfigPath().empty() &&
      vovsim::ReadInputFile(panel_.ConfigPath(), vovsim::CONFIG_FILE, &configAtStart_, &unread);
  // A running device's EEPROM is the one in memory: the file holds it as last stopped.
  if (panel_.Running() || panel_.Stopping()) {
    uint8_t image[play::EEPROM_BYTES];
    play::ReadEepromImage(image);
    configAtStart_ = play::WithEepromImage(configAtStart_, image);
    hadConfig_ = true;
  }

  recorder_ = std::make_unique<play::ScenarioRecorder>(panel_, window_, *seen_);
  recorder_->Start();
  ShowMode();
}

void ScenarioTools::StopRecording() {
  if (!Recording()) return;
  recorder_->Stop();
  window_.SetTap(nullptr);
  ShowMode();
}

// The recording goes on while the file dialog is open; Cancel returns to it.
void ScenarioTools::StopAndAskToSave() { AskToSave(); }

std::string ScenarioTools::RecordingText(const std::string &config) const {
  return recorder_ != nullptr ? recorder_->Text(config) : std::string();
}

namespace {

// Whether `candidate` names `file`: the same file, or the same name where one is missing.
bool SameName(const vovsim::FileId &candidate, const vovsim::FileId &file) {
  return candidate == file || candidate.resolved == file.resolved;
}

}  // namespace

// The configuration copy goes first, so that the scenario never names a missing file; a
// scenario that cannot be written then takes its copy with it.
bool ScenarioTools::SaveRecording(const QString &path, bool fresh, QString *error,
                                  QString *configName) {
  if (recorder_ == nullptr) {
    *error = QStringLiteral("there is no recording");
    return false;
  }
  if (recorder_->Recording()) {
    recorder_->Stop();
    window_.SetTap(nullptr);
  }
  const std::string file = path.toStdString();
  std::string why;
  std::string config, configPath;
  if (!fresh && hadConfig_) {
    const QFileInfo info(path);
    const std::string folder = (info.path() + QLatin1Char('/')).toStdString();
    const std::string base = info.completeBaseName().toStdString();
    const vovsim::FileId own = vovsim::IdentifyFile(panel_.ConfigPath());
    const vovsim::FileId scenario = vovsim::IdentifyFile(file);
    constexpr int MOST_NAMES = 100;
    for (int n = 1; n <= MOST_NAMES && configPath.empty(); ++n) {
      const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".cfg";
      const std::string candidate = folder + name;
      struct stat st {};
      if (::lstat(candidate.c_str(), &st) == 0) continue;
      const vovsim::FileId id = vovsim::IdentifyFile(candidate);
      if ((!panel_.ConfigPath().empty() && SameName(id, own)) || SameName(id, scenario)) continue;
      bool taken = false;
      if (vovsim::WriteNewOutput(candidate, configAtStart_, &why, &taken,
                                 vovsim::PRIVATE_FILE_MODE)) {
        config = name;
        configPath = candidate;
      } else if (!taken) {
        *error = QString::fromStdString(why);
        return false;
      }
    }
    if (configPath.empty()) {
      *error = QStringLiteral(
                   "no free name for the configuration copy beside it (%1.cfg to %1-%2.cfg "
                   "are all taken)")
                   .arg(QString::fromStdString(base))
                   .arg(MOST_NAMES);
      return false;
    }
  }
  if (!vovsim::WriteOutput(file, recorder_->Text(config), &why)) {
    if (!configPath.empty()) ::unlink(configPath.c_str());
    *error = QString::fromStdString(why);
    return false;
  }
  if (configName != nullptr) *configName = QString::fromStdString(config);
  recorder_.reset();
  seen_.reset();
  ShowMode();
  return true;
}

void ScenarioTools::DiscardRecording() {
  window_.SetTap(nullptr);
  recorder_.reset();
  seen_.reset();
  ShowMode();
}

// The file dialog, with the choice of a fresh configuration; a failure is told in the
// dialog and the recording is kept, so that another name can be tried. A recording still
// going stops when it is saved, and goes on after Cancel.
bool ScenarioTools::AskToSave() {
  if (!HasRecording() || window_.ClosingBySignal()) return false;
  QFileDialog dialog(&window_, QStringLiteral("Save the recorded scenario"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("Scenarios (*.yaml)"));
  dialog.setDefaultSuffix(QStringLiteral("yaml"));
  auto *fresh = new QCheckBox(
      QStringLiteral("Start the replay from a fresh configuration (config: fresh)"), &dialog);
  if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
    grid->addWidget(fresh, grid->rowCount(), 0, 1, grid->columnCount());
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    QString error, config;
    const QString chosen = dialog.selectedFiles().front();
    if (SaveRecording(chosen, fresh->isChecked(), &error, &config)) {
      const QString usual = QFileInfo(chosen).completeBaseName() + QStringLiteral(".cfg");
      if (!config.isEmpty() && config != usual)
        QMessageBox::information(
            &window_, QStringLiteral("Save the recorded scenario"),
            QStringLiteral("%1 is taken, so the configuration the replay starts from was "
                           "saved beside the scenario as %2.")
                .arg(usual, config));
      return true;
    }
    if (window_.ClosingBySignal()) break;
    QMessageBox::warning(&dialog, QStringLiteral("Save the recorded scenario"),
                         QStringLiteral("The scenario was not saved: ") + error +
                             QStringLiteral("\nThe recording is kept; choose another place."));
  }
  ShowMode();
  return false;
}

void ScenarioTools::SaveAsked() { AskToSave(); }

// Save, Discard or Cancel, the choice of the user; without a recording to lose, yes.
bool ScenarioTools::MayClose() {
  if (!HasRecording()) return true;
  const int n = recorder_->Actions();
  QMessageBox box(QMessageBox::Question, QStringLiteral("Close the simulator"),
                  QStringLiteral("The recording (%1 action%2) has not been saved.")
                      .arg(n)
                      .arg(n == 1 ? "" : "s"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
  box.setObjectName(QStringLiteral("closeWhileRecording"));
  box.setInformativeText(QStringLiteral("Save it before the window closes?"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (window_.ClosingBySignal()) return true;
  if (answer == QMessageBox::Discard) {
    DiscardRecording();
    return true;
  }
  return answer == QMessageBox::Save && AskToSave();
}

void ScenarioTools::KeepForLater() {
  if (!HasRecording()) return;
  const std::string folder = panel_.History().Folder();
  if (folder.empty()) {
    std::fprintf(stderr, "RidivaruVov: the recording is lost: there is no log folder to keep it\n");
    return;
  }
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString path;
  for (int n = 1; path.isEmpty() || QFileInfo::exists(path); ++n)
    path = QString::fromStdString(folder) + QStringLiteral("/recording-") + stamp +
           (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".yaml");
  QString error;
  if (SaveRecording(path, false, &error))
    std::fprintf(stderr, "RidivaruVov: the recording was not saved; it is kept as %s\n",
                 path.toLocal8Bit().constData());
  else
    std::fprintf(stderr, "RidivaruVov: the recording is lost: %s\n",
                 error.toLocal8Bit().constData());
  std::fflush(stderr);
}

void ScenarioTools::AskToPlay() {
  const QString path =
      QFileDialog::getOpenFileName(&window_, QStringLiteral("Play scenario"), QString(),
                                   QStringLiteral("Scenarios (*.yaml *.yml);;All files (*)"));
  if (!path.isEmpty()) PlayInNewWindow(path);
}

QPoint ScenarioTools::PlayWindowPlace() const {
  const QRect frame = window_.frameGeometry().translated(PLAY_WINDOW_OFFSET, PLAY_WINDOW_OFFSET);
  return WithinArea(frame, ScreenAt(frame.center(), &window_)->availableGeometry()).topLeft();
}

void ScenarioTools::PlayInNewWindow(const QString &path) {
  QProcess player;
  player.setProgram(QCoreApplication::applicationFilePath());
  player.setArguments({QStringLiteral("--play"), path});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QPoint at = PlayWindowPlace();
  env.insert(QString::fromLatin1(PLAY_PLACE_VARIABLE),
             QStringLiteral("%1,%2").arg(at.x()).arg(at.y()));
  player.setProcessEnvironment(env);
  player.startDetached();
}

}  // namespace qtwin
