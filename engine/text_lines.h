#ifndef QUIPSTER_ENGINE_TEXT_LINES_H_
#define QUIPSTER_ENGINE_TEXT_LINES_H_

#include <cstddef>
#include <string_view>

// The lines of a text, the way mode files are read:
// - a line ends at LF; a CR right before the LF belongs to the line end, so
//   CR LF and LF both end a line; a CR anywhere else stays in the line;
// - the last line needs no line end, and a text ending in a line end has no
//   empty line after it;
// - lines may be of any length. Bytes are never converted.
// (A Ctrl-Z ends a mode file; that is cut off before, see EndAtCtrlZ.)
class CTextLines {
 public:
  explicit CTextLines(std::string_view text) : m_rest(text) {}

  // The next line without its line end; false when none is left.
  bool Next(std::string_view& line) {
    if (m_rest.empty()) return false;
    const std::size_t lineFeed = m_rest.find('\n');
    line = m_rest.substr(0, lineFeed);
    m_rest.remove_prefix(lineFeed == std::string_view::npos ? m_rest.size() : lineFeed + 1);
    if (lineFeed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view m_rest;
};

// A text up to its first Ctrl-Z byte (0x1A), which ends a text file.
inline std::string_view EndAtCtrlZ(std::string_view text) { return text.substr(0, text.find('\x1A')); }

#endif  // QUIPSTER_ENGINE_TEXT_LINES_H_
