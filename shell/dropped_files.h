#ifndef QUIPSTER_SHELL_DROPPED_FILES_H_
#define QUIPSTER_SHELL_DROPPED_FILES_H_

#include <string>
#include <vector>

class QMimeData;

// The local files among what is dragged, in order, as the platform's file
// names: byte for byte, also names that are no UTF-8, taken from the URI list
// itself ("file:///tmp/%83e%83X%83g.txt" is /tmp/テスト.txt in Shift_JIS).
// Remote URLs and text are passed over.
std::vector<std::string> DroppedFiles(const QMimeData& data);

#endif  // QUIPSTER_SHELL_DROPPED_FILES_H_
