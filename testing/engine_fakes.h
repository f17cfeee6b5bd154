#ifndef QUIPSTER_TESTING_ENGINE_FAKES_H_
#define QUIPSTER_TESTING_ENGINE_FAKES_H_

// Recording and scripted stand-ins for the engine's interfaces.

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mode.h"
#include "engine/random_source.h"
#include "engine/text_encoding.h"

// Hands out the draws it was given, in order, and counts them. Running out
// of draws is a test failure, reported by throwing.
class CScriptedRandom final : public CRandomSource {
 public:
  CScriptedRandom(std::initializer_list<int> draws) : m_draws(draws) {}
  int Draw() override {
    if (m_draws.empty()) throw std::logic_error("more draws than scripted");
    const int draw = m_draws.front();
    m_draws.pop_front();
    ++m_nDrawn;
    return draw;
  }
  int Drawn() const { return m_nDrawn; }
  std::size_t Left() const { return m_draws.size(); }

 private:
  std::deque<int> m_draws;
  int m_nDrawn = 0;
};

// A mode in `encoding` made of these mode file lines, numbered from 1. A
// line the mode does not take is a test failure, reported by throwing.
inline CMode ModeOfLines(CTextEncoding encoding, const std::vector<std::string>& lines) {
  CMode mode;
  mode.ClearRules();
  mode.SetEncoding(encoding);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!mode.ParseLine(lines[i], static_cast<int>(i) + 1)) throw std::logic_error("a mode line not taken: " + lines[i]);
  }
  return mode;
}

#endif  // QUIPSTER_TESTING_ENGINE_FAKES_H_
