#ifndef QUIPSTER_SHELL_MESSAGE_BOXES_H_
#define QUIPSTER_SHELL_MESSAGE_BOXES_H_

#include <QPointer>
#include <QWidget>

#include "document/message_sink.h"

// Messages as the user sees them: a modal box captioned "Quipster" with the
// warning icon and one OK button, owned by the main window once there is
// one. Returns when the box is closed.
class CMessageBoxes final : public CMessageSink {
 public:
  void SetOwner(QWidget* owner) { m_owner = owner; }
  void ShowMessage(const std::string& text) override;
  // A question over `owner` with the answers はい and いいえ, the warning
  // icon and the caption "Quipster"; いいえ is the default, and Esc and the
  // close box answer it too. True for はい.
  static bool Ask(QWidget* owner, const std::string& question);

 private:
  QPointer<QWidget> m_owner;
};

#endif  // QUIPSTER_SHELL_MESSAGE_BOXES_H_
