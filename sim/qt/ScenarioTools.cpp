// ScenarioTools.cpp - recording and playing scenarios from the window's context menu.
#include "ScenarioTools.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <fstream>
#include <iterator>

#include "CBFSimDlg.h"
#include "EepromCopy.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "SafeFiles.h"
#include "ScenarioRecorder.h"
#include "SeenWidgets.h"
#include "VirtualWidgets.h"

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
  save_ = make("Save recording...", QKeySequence(Qt::CTRL | Qt::Key_S), &ScenarioTools::AskToSave);
  discard_ = make("Discard recording", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
                  &ScenarioTools::DiscardRecording);
  play_ = make("Play scenario...", QKeySequence(Qt::CTRL | Qt::Key_P), &ScenarioTools::AskToPlay);
  ShowMode();
}

ScenarioTools::~ScenarioTools() {
  window_.SetTap(nullptr);
  recorder_.reset();
  for (QAction *action : {record_, stop_, save_, discard_, play_}) {
    window_.removeAction(action);
    delete action;
  }
}

std::vector<QAction *> ScenarioTools::MenuActions() const {
  if (Recording()) return {stop_, discard_};
  if (HasRecording()) return {save_, discard_, record_, play_};
  return {record_, play_};
}

bool ScenarioTools::Recording() const { return recorder_ != nullptr && recorder_->Recording(); }

void ScenarioTools::ShowMode() {
  record_->setEnabled(!Recording());
  stop_->setEnabled(Recording());
  save_->setEnabled(HasRecording() && !Recording());
  discard_->setEnabled(HasRecording());
  if (Recording())
    window_.SetMode(QStringLiteral("Recording a scenario (Ctrl+Shift+R stops)"));
  else if (HasRecording())
    window_.SetMode(QStringLiteral("Recording not saved"));
  else if (!window_.InputLocked())
    window_.SetMode(QString());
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

  configAtStart_.clear();
  std::ifstream in(panel_.ConfigPath(), std::ios::binary);
  hadConfig_ = static_cast<bool>(in);
  if (hadConfig_)
    configAtStart_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

void ScenarioTools::StopAndAskToSave() {
  StopRecording();
  AskToSave();
}

std::string ScenarioTools::RecordingText(const std::string &config) const {
  return recorder_ != nullptr ? recorder_->Text(config) : std::string();
}

bool ScenarioTools::SaveRecording(const QString &path, bool fresh, QString *error) {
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
  std::string config;
  if (!fresh && hadConfig_) {
    const QFileInfo info(path);
    config = (info.completeBaseName() + QStringLiteral(".cfg")).toStdString();
    const std::string configPath = (info.path() + QLatin1Char('/')).toStdString() + config;
    if (!vovsim::WriteOutput(configPath, configAtStart_, &why)) {
      *error = QString::fromStdString(why);
      return false;
    }
  }
  if (!vovsim::WriteOutput(file, recorder_->Text(config), &why)) {
    *error = QString::fromStdString(why);
    return false;
  }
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
// dialog and the recording is kept, so that another name can be tried.
void ScenarioTools::AskToSave() {
  if (!HasRecording() || Recording()) return;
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
    QString error;
    if (SaveRecording(dialog.selectedFiles().front(), fresh->isChecked(), &error)) return;
    QMessageBox::warning(&dialog, QStringLiteral("Save the recorded scenario"),
                         QStringLiteral("The scenario was not saved: ") + error +
                             QStringLiteral("\nThe recording is kept; choose another place."));
  }
  ShowMode();
}

void ScenarioTools::AskToPlay() {
  const QString path =
      QFileDialog::getOpenFileName(&window_, QStringLiteral("Play scenario"), QString(),
                                   QStringLiteral("Scenarios (*.yaml *.yml);;All files (*)"));
  if (!path.isEmpty()) PlayInNewWindow(path);
}

void ScenarioTools::PlayInNewWindow(const QString &path) {
  QProcess::startDetached(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--play"), path});
}

}  // namespace qtwin
