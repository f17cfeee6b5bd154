#ifndef QUIPSTER_SHELL_KEYBOARD_LOCKS_H_
#define QUIPSTER_SHELL_KEYBOARD_LOCKS_H_

#include <optional>

// The keyboard's lock states, where the platform tells them: on X11 from the
// keyboard extension's indicators. Nothing where it does not (Wayland, the
// offscreen platform).
struct CKeyboardLocks {
  bool kana = false;
  bool caps = false;
  bool num = false;
  bool scroll = false;

  static std::optional<CKeyboardLocks> Read();
};

#endif  // QUIPSTER_SHELL_KEYBOARD_LOCKS_H_
