#ifndef QUIPSTER_ENGINE_UTF16_H_
#define QUIPSTER_ENGINE_UTF16_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-16 files, which the engine reads as UTF-8 and writes back: the text of
// a UTF-16 file is its UTF-8 form, the byte-order mark included (as U+FEFF),
// so that writing that form back in the same byte order gives the file's
// bytes again.

inline constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

// What reading UTF-16 bytes gave.
struct CUtf16Reading {
  // The UTF-8 form of the units; nothing when one of them is no character.
  std::optional<std::string> utf8;
  // Without a text, where the first unit that is no character begins: a
  // surrogate without its other half, or a last byte that makes no unit.
  std::size_t badAt = 0;
  // Where the first U+0000 begins, if there is one.
  std::optional<std::size_t> zeroAt;
};

// Reads `bytes` as UTF-16 in the byte order given.
CUtf16Reading ReadUtf16(std::string_view bytes, bool bigEndian);

// `utf8` as UTF-16 in the byte order given. A byte that begins no UTF-8
// character (which the engine's text of a UTF-16 file never holds) is
// written as U+FFFD.
std::string WriteUtf16(std::string_view utf8, bool bigEndian);

#endif  // QUIPSTER_ENGINE_UTF16_H_
