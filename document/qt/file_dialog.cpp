#include "document/qt/file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// While it lives, the settings files of the user's scope (the toolkit's
// "QtProject" among them) are looked for in a temporary folder. Settings
// objects made before keep the files they have.
class CUserSettingsAside {
 public:
  CUserSettingsAside() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (m_folder.isValid()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
#endif
  }
  ~CUserSettingsAside() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where QSettings looks by default: $XDG_CONFIG_HOME, or ~/.config.
    if (m_folder.isValid()) {
      QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
#endif
  }
  CUserSettingsAside(const CUserSettingsAside&) = delete;
  CUserSettingsAside& operator=(const CUserSettingsAside&) = delete;

 private:
  QTemporaryDir m_folder;
};

// A file dialog that asks its own question before it replaces a file.
class CConfirmingFileDialog final : public QFileDialog {
 public:
  CConfirmingFileDialog(QWidget* owner, const QString& title, const QString& folder,
                        std::function<bool(const std::string&, QWidget*)> confirm)
      : QFileDialog(owner, title, folder), m_confirm(std::move(confirm)) {
    if (m_confirm) setOption(QFileDialog::DontConfirmOverwrite);
  }

  // The Save button, Enter, a double click: an existing file is asked
  // about first. A folder is entered, as always.
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (m_confirm && acceptMode() == AcceptSave && !chosen.isEmpty()) {
      const QFileInfo file(chosen.constFirst());
      if (file.exists() && !file.isDir() && !m_confirm(QFile::encodeName(chosen.constFirst()).toStdString(), this)) {
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  std::function<bool(const std::string&, QWidget*)> m_confirm;
};

QString StartFolder(const std::string& folder) {
  const QString decoded = QFile::decodeName(QByteArray::fromStdString(folder));
  if (!folder.empty() && QFileInfo(decoded).isDir()) return QFileInfo(decoded).absoluteFilePath();
  return QDir::currentPath();
}

}  // namespace

std::optional<std::string> AskForFileName(QWidget* owner, const CFileDialogRequest& request) {
  const CUserSettingsAside aside;  // outlives the dialog, which saves its history as it goes
  CConfirmingFileDialog dialog(owner, request.title, StartFolder(request.folder), request.confirmReplace);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.filter.isEmpty()) {
    dialog.setNameFilter(request.filter);
    // The filter's name may promise more than its patterns say ("*.*" for
    // all files, also those without a dot): it shows everything.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
  }
  if (!request.fileName.empty()) dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.fileName)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : path.substr(0, slash);
}
