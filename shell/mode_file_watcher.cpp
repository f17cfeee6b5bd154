/*
 * Turns bursts of file system signals into single Changed signals. Watch keeps a signature of the
 * file; the watcher's signals then go through Noticed, which restarts a single-shot timer, and
 * when that runs out Settled renews the watches, compares a fresh signature with the kept one and
 * emits.
 */
#include "shell/mode_file_watcher.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <string_view>

CModeFileWatcher::CModeFileWatcher(QObject* parent) : QObject(parent) {
  m_settle.setSingleShot(true);
  m_settle.setInterval(kSettleMs);
  connect(&m_settle, &QTimer::timeout, this, &CModeFileWatcher::Settled);
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { Noticed(true); });
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { Noticed(false); });
}

void CModeFileWatcher::Watch(const std::string& path) {
  if (path == m_strPath) return;
  if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
  if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
  // A burst still settling belongs to the old file and must not be reported for the new one.
  m_settle.stop();
  m_bFileSignalled = false;
  m_strPath = path;
  if (path.empty() || path == std::string_view("????")) {
    m_file.clear();
    m_folder.clear();
    return;
  }
  m_file = QFile::decodeName(QByteArray::fromStdString(path));
  m_folder = QFileInfo(m_file).absolutePath();
  m_signature = Read();
  WatchAgain();
}

CModeFileWatcher::CSignature CModeFileWatcher::Read() const {
  // By the bytes of the path, as the document reads the file.
  struct stat status {};
  if (::stat(m_strPath.c_str(), &status) != 0) return {};
  return {true, static_cast<qint64>(status.st_size),
          static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000,
          static_cast<quint64>(status.st_ino)};
}

void CModeFileWatcher::Noticed(bool fileItself) {
  if (fileItself) m_bFileSignalled = true;
  // Signals at 0, 150 and 300 ms end in one Settled, at about 500 ms.
  m_settle.start();  // again: the burst goes on
}

void CModeFileWatcher::Settled() {
  // Before Read, so that a write after the reading still raises a signal.
  WatchAgain();
  const CSignature now = Read();
  // While the file is missing, the old signature and the flag both stay, so a file deleted and
  // then written anew is reported once it is back.
  const bool changed = now.exists && (m_bFileSignalled || now != m_signature);
  if (now.exists) m_signature = now;
  if (!changed) return;
  m_bFileSignalled = false;
  emit Changed();
}

void CModeFileWatcher::WatchAgain() {
  // A file renamed over the watched one is not watched; nor is one that is
  // not there (yet).
  if (!m_watcher.directories().contains(m_folder) && QFileInfo::exists(m_folder)) m_watcher.addPath(m_folder);
  if (!m_watcher.files().contains(m_file) && QFileInfo::exists(m_file)) m_watcher.addPath(m_file);
}
