#ifndef QUIPSTER_DOCUMENT_QT_SETTINGS_STORE_H_
#define QUIPSTER_DOCUMENT_QT_SETTINGS_STORE_H_

#include <QSettings>
#include <QString>
#include <memory>

#include "document/settings_store.h"

// The profile on QSettings in the platform's native format, for organization
// "Papaya" and application "Quipster": the registry key
// Software\Papaya\Quipster on Windows, ~/.config/Papaya/Quipster.conf on
// Linux ($XDG_CONFIG_HOME moves it). Sections are groups. Strings are stored
// as the file names they are: as text, decoded the way Qt decodes local file
// names, when that gives their bytes back; otherwise as a byte array. Either
// reads back byte for byte. Integers are stored as numbers, and a stored
// value that is not a whole number within 32 bits reads as absent.
// QSettings keeps what it has read of the file (and every QSettings of one
// process on one file shares that): another process's writes are seen after
// Sync.
class CQtSettingsStore final : public CSettingsStore {
 public:
  CQtSettingsStore();
  // The same on a file of its own in the native format, for tests.
  explicit CQtSettingsStore(const QString& fileName);

  std::optional<std::string> FindString(const std::string& section, const std::string& name) override;
  std::optional<int> FindInt(const std::string& section, const std::string& name) override;
  void WriteString(const std::string& section, const std::string& name, const std::string& value) override;
  void WriteInt(const std::string& section, const std::string& name, int value) override;
  void RemoveSection(const std::string& section) override;
  // QSettings::sync: what was written here goes to the file, merged with
  // what another process wrote there meanwhile, which is read in. False
  // when the file could not be written (or read).
  bool Sync() override;
  // The settings file, when it cannot be read or written, or cannot be made
  // (its folder cannot be: "Papaya" is a file, say). Finding out makes the
  // folders that are missing on the way, as a write would.
  std::optional<std::string> UnwritablePlace() override;

  // Removes everything the program keeps there: the settings file, and the
  // "Papaya" folder when nothing else is left in it (the registry key
  // Software\Papaya\Quipster, and Software\Papaya when it is empty, on
  // Windows). Returns false when something could not be removed.
  static bool RemoveAll();

 private:
  std::unique_ptr<QSettings> m_settings;
};

#endif  // QUIPSTER_DOCUMENT_QT_SETTINGS_STORE_H_
