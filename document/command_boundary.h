#ifndef QUIPSTER_DOCUMENT_COMMAND_BOUNDARY_H_
#define QUIPSTER_DOCUMENT_COMMAND_BOUNDARY_H_

#include <new>
#include <utility>

#include "document/message_sink.h"
#include "document/messages.h"
#include "engine/status.h"

// Runs `command`, something the viewer does from its start to its end: a
// command of the menus, start-up, a dialog's button, the loading of the
// profile's mode. Running out of memory ends it: on its way here each
// operation puts back what it was to change, and here the user is told
// (through `messages`), and the program goes on. False when the command
// ended so.
//
// The one place where the viewer tells of running out of memory. (Drawing,
// and putting a text back while an exception is on its way, catch it too,
// and go on with less without telling.) A command must
// begin here wherever an exception could not otherwise be carried on: out
// of a handler that Qt's event loop called (a nested one too, as a modal
// dialog's), or where the viewer is to go on without what failed.
template <typename Command>
bool RunCommand(CMessageSink& messages, Command&& command) {
  try {
    std::forward<Command>(command)();
    return true;
  } catch (const std::bad_alloc&) {
    messages.ShowMessage(StatusMessage(CStatus::OutOfMemory()));
    return false;
  }
}

#endif  // QUIPSTER_DOCUMENT_COMMAND_BOUNDARY_H_
