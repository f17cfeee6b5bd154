/*
 * Hands the sink on to CMode::LoadFile and adds a message of its own only for the refused and
 * read-failed outcomes.
 */
#include "document/mode_file_loading.h"

#include "document/file_messages.h"

bool LoadModeFile(CMode& mode, const std::string& path, CMessageSink& messages) {
  const CModeLoad load = mode.LoadFile(path, messages);
  if (load.outcome == CModeLoad::Outcome::kRefused || load.outcome == CModeLoad::Outcome::kReadFailed) {
    messages.ShowMessage(OpenErrorMessage(load.error, path));
  }
  return static_cast<bool>(load);
}
