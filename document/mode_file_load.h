#ifndef QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_
#define QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_

#include <string>
#include <system_error>

#include "engine/message_sink.h"
#include "engine/mode.h"

// How loading a mode file for the viewer went.
struct CModeFileLoad {
  bool loaded = false;        // CMode::LoadFile's result
  std::error_code readError;  // reading failed part way; the mode keeps what was read
  bool outOfMemory = false;   // the mode was left as it was before
};

// Loads the mode file at `path` into `mode` as CMode::LoadFile does (a file
// that cannot be opened leaves the mode as it was; a bad line has shown its
// message through `messages`), except that a read error is reported in the
// result, and that running out of memory leaves the mode as it was before.
CModeFileLoad LoadModeFile(CMode& mode, const std::string& path, CMessageSink& messages);

#endif  // QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_
