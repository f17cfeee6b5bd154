#include "document/mode_file_load.h"

#include <new>

#include "document/messages.h"
#include "engine/mode_file.h"

CModeFileLoad LoadModeFile(CMode& mode, const std::string& path, CMessageSink& messages) {
  CModeFileLoad result;
  CModeLoad load;
  CMode loading;
  try {
    load = loading.LoadFile(path, messages);
  } catch (const std::bad_alloc&) {
    messages.ShowMessage(kOutOfMemoryMessage);
    result.outOfMemory = true;
    return result;
  }
  switch (load.outcome) {
    case CModeLoad::Outcome::kCannotOpen:
      return result;
    case CModeLoad::Outcome::kRefused:
      messages.ShowMessage(OpenErrorMessage(load.error, path));
      return result;
    case CModeLoad::Outcome::kReadFailed:
      messages.ShowMessage(OpenErrorMessage(load.error, path));
      break;
    case CModeLoad::Outcome::kBadLine:  // the loader has told which
    case CModeLoad::Outcome::kLoaded:
      break;
  }
  mode = std::move(loading);
  result.loaded = static_cast<bool>(load);
  return result;
}
