// The tag and comment strips. Both compact the text in place in one pass from
// left to right: bytes before the read position that survive are moved down
// to the write position. Every delimiter lies below 0x40, so none can be the
// second byte of a CP932 character and a byte-wise scan finds only real ones.

#include "pass/strip_text.h"

#include <cstring>

namespace {

// Compacts a text in place: Keep copies bytes down, Skip drops them.
class CCompactor {
 public:
  explicit CCompactor(std::string& text)
      : m_text(text), m_pRead(text.data()), m_pWrite(text.data()), m_pEnd(text.data() + text.size()) {}

  const char* Read() const { return m_pRead; }
  const char* End() const { return m_pEnd; }
  std::size_t Left() const { return static_cast<std::size_t>(m_pEnd - m_pRead); }

  void KeepUpTo(const char* until) {
    const std::size_t count = static_cast<std::size_t>(until - m_pRead);
    if (m_pWrite != m_pRead) std::memmove(m_pWrite, m_pRead, count);
    m_pWrite += count;
    m_pRead += count;
  }
  void SkipUpTo(const char* until) { m_pRead += until - m_pRead; }

  void Finish() {
    KeepUpTo(m_pEnd);
    m_text.resize(static_cast<std::size_t>(m_pWrite - m_text.data()));
  }

 private:
  std::string& m_text;
  char* m_pRead;
  char* m_pWrite;
  char* const m_pEnd;
};

const char* Find(const char* from, const char* end, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

// The first "*/" in [from, end), or null.
const char* FindBlockCloser(const char* from, const char* end) {
  while (from < end) {
    const char* star = Find(from, end, '*');
    if (star == nullptr || star + 1 >= end) return nullptr;
    if (star[1] == '/') return star;
    from = star + 1;
  }
  return nullptr;
}

bool StartsWith(const CCompactor& text, char first, char second) {
  return text.Left() >= 2 && text.Read()[0] == first && text.Read()[1] == second;
}

}  // namespace

void StripTags(std::string& text) {
  CCompactor compactor(text);
  for (;;) {
    const char* open = Find(compactor.Read(), compactor.End(), '<');
    if (open == nullptr) break;
    const char* close = Find(open, compactor.End(), '>');
    // Without a ">" after this "<", no later "<" has one either.
    if (close == nullptr) break;
    compactor.KeepUpTo(open);
    compactor.SkipUpTo(close + 1);
  }
  compactor.Finish();
}

void StripComments(std::string& text) {
  CCompactor compactor(text);
  // Once an opener finds no closer, no later opener of its kind can.
  bool blockCloserAhead = true;
  bool lineEndAhead = true;
  for (;;) {
    const char* slash = Find(compactor.Read(), compactor.End(), '/');
    if (slash == nullptr) break;
    compactor.KeepUpTo(slash);

    while (blockCloserAhead && StartsWith(compactor, '/', '*')) {
      const char* closer = FindBlockCloser(compactor.Read() + 2, compactor.End());
      if (closer == nullptr) {
        blockCloserAhead = false;
        break;
      }
      compactor.SkipUpTo(closer + 2);
    }
    while (lineEndAhead && StartsWith(compactor, '/', '/')) {
      const char* lineFeed = Find(compactor.Read() + 2, compactor.End(), '\n');
      if (lineFeed == nullptr) {
        lineEndAhead = false;
        break;
      }
      // The line end stays whole: a CR LF from its CR, a bare LF.
      compactor.SkipUpTo(lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed);
    }
    // The byte now at the position is not removed here; the scan goes on after it.
    if (compactor.Left() == 0) break;
    compactor.KeepUpTo(compactor.Read() + 1);
  }
  compactor.Finish();
}
