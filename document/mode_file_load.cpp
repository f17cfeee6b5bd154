#include "document/mode_file_load.h"

#include <new>

CModeFileLoad LoadModeFile(CMode& mode, const std::string& path, CMessageSink& messages) {
  CModeFileLoad load;
  // Loaded beside the mode, which changes only once the load is over.
  CMode loading;
  std::error_code openError;
  try {
    try {
      load.loaded = loading.LoadFile(path, messages, &openError);
    } catch (const std::system_error& error) {
      load.readError = error.code();
    }
  } catch (const std::bad_alloc&) {
    load.outOfMemory = true;
    return load;
  }
  if (!openError) mode = std::move(loading);
  return load;
}
