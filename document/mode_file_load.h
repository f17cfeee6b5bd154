#ifndef QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_
#define QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_

#include <string>

#include "engine/mode.h"
#include "engine/status.h"

// Loads the mode file at `path` into `mode` as CMode::LoadFile does, but
// beside it: the mode changes only once the file was opened and read to its
// end or to a bad line (a file that cannot be opened or is refused leaves it
// as it was), and running out of memory, which throws std::bad_alloc,
// leaves it as it was. Shows nothing; the status is CMode::LoadFile's.
CStatus LoadModeFile(CMode& mode, const std::string& path);

#endif  // QUIPSTER_DOCUMENT_MODE_FILE_LOAD_H_
