#ifndef QUIPSTER_DOCUMENT_MODE_FILE_LOADING_H_
#define QUIPSTER_DOCUMENT_MODE_FILE_LOADING_H_

#include <string>

#include "engine/message_sink.h"
#include "engine/mode.h"

// Loads a mode file as the viewer does: CMode::LoadFile (which tells of a bad
// line itself), and the file message when the file is refused (a device, a
// FIFO nobody writes to) or cannot be read to its end. A file that cannot be
// opened is not told of. True when the mode was loaded completely.
bool LoadModeFile(CMode& mode, const std::string& path, CMessageSink& messages);

#endif  // QUIPSTER_DOCUMENT_MODE_FILE_LOADING_H_
