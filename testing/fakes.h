#ifndef QUIPSTER_TESTING_FAKES_H_
#define QUIPSTER_TESTING_FAKES_H_

// Recording and scripted stand-ins for the engine's and the document's
// interfaces.

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "document/progress_sink.h"
#include "document/settings_store.h"
#include "engine/message_sink.h"
#include "engine/random_source.h"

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

class CRecordedMessages final : public CMessageSink {
 public:
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

class CRecordedProgress final : public CProgressSink {
 public:
  void SetStep(int step) override { calls.push_back("SetStep " + std::to_string(step)); }
  void SetPos(int pos) override { calls.push_back("SetPos " + std::to_string(pos)); }
  void StepIt() override {
    calls.push_back("StepIt");
    ++steps;
  }
  std::vector<std::string> calls;
  int steps = 0;
};

// A profile in memory: sections of named strings and integers, open to the
// test for seeding and inspection. A read of the other type gives the
// fallback, as an absent value does.
class CMemorySettingsStore final : public CSettingsStore {
 public:
  using Value = std::variant<std::string, int>;
  using Section = std::map<std::string, Value>;

  std::string GetString(const std::string& section, const std::string& name,
                        const std::string& fallback) override {
    const Value* value = Find(section, name);
    const std::string* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : fallback;
  }
  int GetInt(const std::string& section, const std::string& name, int fallback) override {
    const Value* value = Find(section, name);
    const int* number = value != nullptr ? std::get_if<int>(value) : nullptr;
    return number != nullptr ? *number : fallback;
  }
  void WriteString(const std::string& section, const std::string& name, const std::string& value) override {
    sections[section][name] = value;
  }
  void WriteInt(const std::string& section, const std::string& name, int value) override {
    sections[section][name] = value;
  }
  void RemoveSection(const std::string& section) override { sections.erase(section); }

  std::map<std::string, Section> sections;

 private:
  const Value* Find(const std::string& section, const std::string& name) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return nullptr;
    const auto v = s->second.find(name);
    return v == s->second.end() ? nullptr : &v->second;
  }
};

#endif  // QUIPSTER_TESTING_FAKES_H_
