#include "shell/dropped_files.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace {

// The path of a "file:" URI with no host or "localhost", percent-decoded to
// its bytes; empty for any other URI.
std::string LocalPath(const QByteArray& uri) {
  static const QByteArray kScheme = "file://";
  if (!uri.startsWith(kScheme)) return std::string();
  const QByteArray rest = uri.mid(kScheme.size());
  const qsizetype slash = rest.indexOf('/');
  if (slash < 0) return std::string();
  const QByteArray host = rest.left(slash);
  if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0) return std::string();
  return QByteArray::fromPercentEncoding(rest.mid(slash)).toStdString();
}

}  // namespace

std::vector<std::string> DroppedFiles(const QMimeData& data) {
  std::vector<std::string> files;
  static const QString kUriList = QStringLiteral("text/uri-list");
  if (data.hasFormat(kUriList)) {
    // One URI a line, CR LF between them; lines starting with "#" are comments.
    for (QByteArray line : data.data(kUriList).split('\n')) {
      line = line.trimmed();
      if (line.isEmpty() || line.startsWith('#')) continue;
      if (std::string path = LocalPath(line); !path.empty()) files.push_back(std::move(path));
    }
    return files;
  }
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return files;
}
