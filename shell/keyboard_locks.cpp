/*
 * Reads the keyboard's lock lamps in one query and picks each out of the returned bit mask by its
 * name; nullopt when the build lacks XKB or no X11 display is at hand.
 */
#include "shell/keyboard_locks.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#if QUIPSTER_WITH_XKB
#include <X11/XKBlib.h>
#endif

#if QUIPSTER_WITH_XKB
namespace {

// Whether the indicator named `name` is lit, in the indicator state `state`.
bool Lit(Display* display, unsigned int state, const char* name) {
  // True looks the name up without creating it, so an unknown name gives None and counts as unlit.
  const Atom atom = XInternAtom(display, name, True);
  if (atom == None) return false;
  int index = -1;
  if (!XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) || index < 0) return false;
  // The index is a bit number: with index 1, a state of 2 shifts to 1, lit.
  return (state >> index) & 1u;
}

}  // namespace
#endif

std::optional<CKeyboardLocks> CKeyboardLocks::Read() {
#if QUIPSTER_WITH_XKB
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return std::nullopt;
  unsigned int state = 0;
  if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  CKeyboardLocks locks;
  locks.kana = Lit(display, state, "Kana");
  locks.caps = Lit(display, state, "Caps Lock");
  locks.num = Lit(display, state, "Num Lock");
  locks.scroll = Lit(display, state, "Scroll Lock");
  return locks;
#else
  return std::nullopt;
#endif
}
