#ifndef QUIPSTER_DOCUMENT_MESSAGE_SINK_H_
#define QUIPSTER_DOCUMENT_MESSAGE_SINK_H_

#include <string>

// Where a message for the person using the viewer goes: a message box that
// returns once it is closed; tests record it. Texts are UTF-8. What fails
// below the viewer's commands comes back as a status, which they word
// (StatusMessage, messages.h) and show here.
class CMessageSink {
 public:
  virtual ~CMessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

#endif  // QUIPSTER_DOCUMENT_MESSAGE_SINK_H_
