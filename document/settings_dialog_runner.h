#ifndef QUIPSTER_DOCUMENT_SETTINGS_DIALOG_RUNNER_H_
#define QUIPSTER_DOCUMENT_SETTINGS_DIALOG_RUNNER_H_

#include "engine/mode.h"

// The values the settings dialog shows and gives back, as its controls hold
// them: the frequency level (-1 when no level is chosen) and the two strip
// switches.
struct CSettingsValues {
  int frequency = -1;
  bool htmlCut = false;
  bool cppCut = false;
};

// Runs the settings dialog modally over the main window. The dialog may load
// another mode file into `mode` while it is open. True when it ended with OK,
// with `values` as the dialog gives them back; on Cancel `values` stays.
class CSettingsDialogRunner {
 public:
  virtual ~CSettingsDialogRunner() = default;
  virtual bool RunSettingsDialog(CMode& mode, CSettingsValues& values) = 0;
};

#endif  // QUIPSTER_DOCUMENT_SETTINGS_DIALOG_RUNNER_H_
