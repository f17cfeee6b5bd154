#ifndef QUIPSTER_SHELL_MODE_FILE_WATCHER_H_
#define QUIPSTER_SHELL_MODE_FILE_WATCHER_H_

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <string>

// Watches one file for being written anew, as editors save: in place, or as
// a new file renamed over it (then the watch goes on with the new file).
// Changed comes once a burst of changes has settled for kSettleMs, and only
// when the file changed: a change in its folder that leaves the file as it
// was says nothing.
class CModeFileWatcher final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 200;

  explicit CModeFileWatcher(QObject* parent = nullptr);

  // Watches `path` (absolute, in the platform's bytes) from now on, instead
  // of the file watched before; the built-in mode's "????" or an empty
  // path: nothing.
  void Watch(const std::string& path);
  const std::string& Watched() const { return m_strPath; }

 signals:
  void Changed();

 private:
  // What tells one version of the file from another without reading it.
  struct CSignature {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;  // milliseconds since the epoch
    quint64 inode = 0;
    bool operator==(const CSignature&) const = default;
  };
  CSignature Read() const;
  void Noticed(bool fileItself);
  void Settled();
  // The file (again, after a rename) and its folder under watch.
  void WatchAgain();

  QFileSystemWatcher m_watcher;
  QTimer m_settle;
  std::string m_strPath;
  QString m_file;
  QString m_folder;
  CSignature m_signature;
  bool m_bFileSignalled = false;  // since the last Changed
};

#endif  // QUIPSTER_SHELL_MODE_FILE_WATCHER_H_
