#include "document/qt/qt_settings_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QVariant>
#include <charconv>

namespace {

const char kOrganization[] = "Papaya";
const char kApplication[] = "Quipster";

QString Key(const std::string& section, const std::string& name) {
  return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(name);
}

// A whole decimal number within 32 bits, an optional "-" before its digits
// and nothing else around them.
bool ParseInt(const QString& text, int& number) {
  const QByteArray bytes = text.toUtf8();
  const char* const end = bytes.constData() + bytes.size();
  int parsed = 0;
  const auto [ptr, ec] = std::from_chars(bytes.constData(), end, parsed, 10);
  if (ec != std::errc() || ptr != end) return false;
  number = parsed;
  return true;
}

}  // namespace

CQtSettingsStore::CQtSettingsStore()
    : m_settings(std::make_unique<QSettings>(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication))) {}

CQtSettingsStore::CQtSettingsStore(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {}

std::optional<std::string> CQtSettingsStore::FindString(const std::string& section, const std::string& name) {
  const QVariant value = m_settings->value(Key(section, name));
  switch (value.typeId()) {
    case QMetaType::QString:
      return QFile::encodeName(value.toString()).toStdString();
    case QMetaType::QByteArray:  // bytes that are no text
      return value.toByteArray().toStdString();
    default:
      return std::nullopt;
  }
}

std::optional<int> CQtSettingsStore::FindInt(const std::string& section, const std::string& name) {
  const QVariant value = m_settings->value(Key(section, name));
  switch (value.typeId()) {
    case QMetaType::Int:
      return value.toInt();
    case QMetaType::UInt:  // wider numbers, as the registry may hold them
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString: {  // a number read back from a file
      int number = 0;
      if (!ParseInt(value.toString(), number)) return std::nullopt;
      return number;
    }
    default:
      return std::nullopt;
  }
}

void CQtSettingsStore::WriteString(const std::string& section, const std::string& name, const std::string& value) {
  // A file name is text when it decodes and encodes back to its bytes, and
  // is kept as text, readable in the file; any other (a Shift_JIS name from
  // an archive, say) as the bytes themselves, which QSettings writes as
  // "@ByteArray(...)".
  const QByteArray bytes = QByteArray::fromStdString(value);
  const QString text = QFile::decodeName(bytes);
  if (QFile::encodeName(text) == bytes) {
    m_settings->setValue(Key(section, name), text);
  } else {
    m_settings->setValue(Key(section, name), bytes);
  }
}

void CQtSettingsStore::WriteInt(const std::string& section, const std::string& name, int value) {
  m_settings->setValue(Key(section, name), QVariant(value));
}

void CQtSettingsStore::RemoveSection(const std::string& section) {
  // An empty key would remove every section.
  if (section.empty()) return;
  m_settings->remove(QString::fromStdString(section));
}

bool CQtSettingsStore::Sync() {
  m_settings->sync();
  return m_settings->status() == QSettings::NoError;
}

std::optional<std::string> CQtSettingsStore::UnwritablePlace() {
  if (m_settings->status() == QSettings::NoError && m_settings->isWritable()) return std::nullopt;
  return QFile::encodeName(m_settings->fileName()).toStdString();
}

bool CQtSettingsStore::RemoveAll() {
  QString fileName;
  {
    QSettings settings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    fileName = settings.fileName();
    settings.clear();
    settings.sync();
  }

#ifdef Q_OS_WIN
  // clear() has removed the key Software\Papaya\Quipster; Software\Papaya
  // goes too when nothing else is kept under it.
  bool organizationEmpty = false;
  {
    QSettings organization(QStringLiteral("HKEY_CURRENT_USER\\Software\\Papaya"), QSettings::NativeFormat);
    organizationEmpty = organization.childGroups().isEmpty() && organization.childKeys().isEmpty();
  }
  if (organizationEmpty) {
    QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    software.remove(QString::fromLatin1(kOrganization));
    software.sync();
  }
  QSettings check(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
  return check.allKeys().isEmpty();
#else
  if (QFile::exists(fileName)) QFile::remove(fileName);
  // The folder of the organization's settings, and only when it is empty;
  // rmdir refuses a folder with anything in it.
  const QFileInfo file(fileName);
  if (file.dir().dirName() == QLatin1String(kOrganization)) QDir().rmdir(file.absolutePath());
  return !QFile::exists(fileName);
#endif
}
