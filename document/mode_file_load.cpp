/*
 * Reads into a second CMode and moves it over the caller's, unless the load ended as cannot open,
 * device or no writer; the status is returned either way.
 */
#include "document/mode_file_load.h"

#include <utility>

namespace {

// Whether CMode::LoadFile got as far as changing the mode.
bool ChangedTheMode(const CStatus& load) {
  switch (load.kind()) {
    case CStatus::Kind::kCannotOpen:
    case CStatus::Kind::kDevice:
    case CStatus::Kind::kNoWriter:
      return false;
    default:
      return true;
  }
}

}  // namespace

CStatus LoadModeFile(CMode& mode, const std::string& path) {
  CMode loading;
  CStatus load = loading.LoadFile(path);
  if (ChangedTheMode(load)) mode = std::move(loading);
  return load;
}
