#ifndef QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_
#define QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_

#include <string>

#include "engine/message_sink.h"
#include "engine/mode.h"

// How loading a mode file for the viewer went.
struct CModeFileLoad {
  bool loaded = false;       // loaded completely
  bool outOfMemory = false;  // the mode was left as it was before
};

// Loads the mode file at `path` into `mode` as CMode::LoadFile does, but
// beside it: the mode changes only once the file was opened and read to its
// end or to a bad line (a file that cannot be opened or is refused leaves it
// as it was), and running out of memory leaves it as it was. Tells the user,
// through `messages`, of a bad line (the loader's message), of a file
// refused (a device, a FIFO nobody writes to) or whose reading failed part
// way (the file message), and of running out of memory. A file that cannot
// be opened is not told of.
CModeFileLoad LoadModeFile(CMode& mode, const std::string& path, CMessageSink& messages);

#endif  // QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_
