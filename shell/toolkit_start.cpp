/*
 * Collects the toolkit's messages while a guard lives, then either replays them or ends the
 * process with them as reasons. The constructor makes the list and installs Handle, which adds
 * messages to it; the destructor puts the former handler back and passes them on in order. A fatal
 * message never returns to the toolkit: Handle prints FailureText and exits. Handle is static and
 * finds the list through g_held, which g_mutex guards.
 */
#include "shell/toolkit_start.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct CHeldMessage {
  QtMsgType type;
  QString category;
  QString text;
};

// Messages of the toolkit while it starts, in order. One guard at a time.
std::mutex g_mutex;
std::vector<CHeldMessage>* g_held = nullptr;

QString Environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

}  // namespace

CToolkitStartGuard::CToolkitStartGuard() {
  const std::lock_guard lock(g_mutex);
  g_held = new std::vector<CHeldMessage>;
  m_previous = qInstallMessageHandler(&CToolkitStartGuard::Handle);
}

CToolkitStartGuard::~CToolkitStartGuard() {
  std::vector<CHeldMessage>* held = nullptr;
  {
    // Only the handover is done under the lock; the handlers called below run without it, so they
    // cannot hold up a Handle call that waits for it.
    const std::lock_guard lock(g_mutex);
    qInstallMessageHandler(m_previous);
    held = g_held;
    g_held = nullptr;
  }
  // Told now, as they would have been: through whatever handled them before.
  for (const CHeldMessage& message : *held) {
    // The context keeps only a pointer, so these bytes must outlive the calls below.
    const QByteArray category = message.category.toUtf8();
    const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
    if (m_previous != nullptr) {
      m_previous(message.type, context, message.text);
    } else {
      qt_message_output(message.type, context, message.text);
    }
  }
  delete held;
}

QString CToolkitStartGuard::FailureText(const QStringList& toolkitReasons) {
  const QString display = Environment("DISPLAY");
  const QString wayland = Environment("WAYLAND_DISPLAY");
  QString where;
  // With both variables set, only DISPLAY is named.
  if (display.isEmpty() && wayland.isEmpty()) {
    where = QStringLiteral("環境変数 DISPLAY も WAYLAND_DISPLAY も設定されていません");
  } else if (!display.isEmpty()) {
    where = QStringLiteral("DISPLAY=%1").arg(display);
  } else {
    where = QStringLiteral("WAYLAND_DISPLAY=%1").arg(wayland);
  }
  QString text = QStringLiteral("quipster: 画面に接続できないため、ウィンドウを開けません (%1)。\n"
                                "デスクトップの中で起動してください。--help は画面なしでも使えます。\n")
                     .arg(where);
  for (const QString& reason : toolkitReasons) {
    if (!reason.trimmed().isEmpty()) text += QStringLiteral("  %1\n").arg(reason.trimmed());
  }
  return text;
}

void CToolkitStartGuard::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    // The toolkit aborts once this returns: tell the user, and end first.
    // Its warnings before say why better than its last word, which offers
    // to reinstall the program.
    QStringList reasons;
    {
      const std::lock_guard lock(g_mutex);
      if (g_held != nullptr) {
        for (const CHeldMessage& held : *g_held) {
          reasons << (held.category.isEmpty() ? held.text : held.category + QStringLiteral(": ") + held.text);
        }
      }
    }
    // With nothing held, the first line of the fatal message is the only reason given.
    if (reasons.isEmpty()) reasons << message.section(QLatin1Char('\n'), 0, 0);
    const QByteArray text = FailureText(reasons).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    // Runs no exit handlers or static destructors and flushes no stdio buffers, hence the fflush
    // before it.
    _exit(1);
  }
  const std::lock_guard lock(g_mutex);
  if (g_held != nullptr) {
    // The category is copied, as the context holds no more than a pointer to it.
    g_held->push_back({type, context.category != nullptr ? QString::fromUtf8(context.category) : QString(), message});
  }
}
