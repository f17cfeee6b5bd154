#ifndef QUIPSTER_ENGINE_MESSAGE_SINK_H_
#define QUIPSTER_ENGINE_MESSAGE_SINK_H_

#include <string>

// Where a message for the person using the program goes: the viewer shows it
// in a message box and returns once it is closed, the filter prints it to
// standard error, tests record it. Texts are UTF-8.
class CMessageSink {
 public:
  virtual ~CMessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

#endif  // QUIPSTER_ENGINE_MESSAGE_SINK_H_
