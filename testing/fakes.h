#ifndef QUIPSTER_TESTING_FAKES_H_
#define QUIPSTER_TESTING_FAKES_H_

// Recording and scripted stand-ins for the document's interfaces, beside
// the engine's and the pass's (engine_fakes.h, pass_fakes.h).

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/message_sink.h"
#include "document/settings_store.h"
#include "testing/engine_fakes.h"
#include "testing/pass_fakes.h"

class CRecordedMessages final : public CMessageSink {
 public:
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// A profile in memory: sections of named strings and integers, open to the
// test for seeding and inspection. A read of the other type gives the
// fallback, as an absent value does.
class CMemorySettingsStore final : public CSettingsStore {
 public:
  using Value = std::variant<std::string, int>;
  using Section = std::map<std::string, Value>;

  std::optional<std::string> FindString(const std::string& section, const std::string& name) override {
    const Value* value = Find(section, name);
    const std::string* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    if (text == nullptr) return std::nullopt;
    return *text;
  }
  std::optional<int> FindInt(const std::string& section, const std::string& name) override {
    const Value* value = Find(section, name);
    const int* number = value != nullptr ? std::get_if<int>(value) : nullptr;
    if (number == nullptr) return std::nullopt;
    return *number;
  }
  void WriteString(const std::string& section, const std::string& name, const std::string& value) override {
    sections[section][name] = value;
  }
  void WriteInt(const std::string& section, const std::string& name, int value) override {
    sections[section][name] = value;
  }
  void RemoveSection(const std::string& section) override { sections.erase(section); }
  // Nothing kept apart: every write is seen at once.
  bool Sync() override { return !unwritable; }
  std::optional<std::string> UnwritablePlace() override { return unwritable; }

  std::map<std::string, Section> sections;
  // Where the profile cannot be written, when it is to look so (its writes
  // are kept all the same).
  std::optional<std::string> unwritable;

 private:
  const Value* Find(const std::string& section, const std::string& name) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return nullptr;
    const auto v = s->second.find(name);
    return v == s->second.end() ? nullptr : &v->second;
  }
};

#endif  // QUIPSTER_TESTING_FAKES_H_
