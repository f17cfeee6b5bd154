#ifndef QUIPSTER_ENGINE_MODE_H_
#define QUIPSTER_ENGINE_MODE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/first_rule_table.h"
#include "engine/mode_rule.h"
#include "engine/status.h"
#include "engine/text_encoding.h"

class CCompiledMode;
class CRandomSource;

// A mode: a display name, the path of the mode file it came from ("????" for
// the built-in mode), the encoding it was read in, and an ordered list of
// rules. Rule order is precedence: at a position the first rule whose
// pattern stands there applies. Names and patterns are bytes in the mode's
// encoding; the path is the platform's own file name.
//
// A new mode holds the built-in mode "変わらぬ笑顔", in CP932. Copies behave
// as deep ones, but share the rules and the compiled rules (Compiled) with
// their source until one of them changes, so that copying a mode of many
// rules costs little.
//
// Compiled fills its cache in a const mode, so even a const mode is for one
// thread at a time (as the program has it).
class CMode {
 public:
  static constexpr std::string_view kBuiltInPath = "????";

  CMode();

  const std::string& GetName() const { return m_strName; }
  void SetName(std::string_view name) {
    m_strName = name;
    Touch();
  }
  const std::string& GetPath() const { return m_strPath; }
  void SetPath(std::string_view path) {
    m_strPath = path;
    Touch();
  }
  CTextEncoding GetEncoding() const { return m_encoding; }
  void SetEncoding(CTextEncoding encoding) {
    m_encoding = encoding;
    Touch();
  }
  // A number that every change of the mode makes new (a copy keeps it), so
  // that what is made from a mode, such as its form in another encoding, can
  // tell when it is out of date.
  std::uint64_t GetRevision() const { return m_nRevision; }

  const std::vector<CModeRule>& GetRules() const { return m_rules ? *m_rules : NoRules(); }
  // The index of the first rule whose pattern equals `pattern` byte for byte,
  // or -1. One hash look-up (the first after the rules were cleared makes
  // the table, as Compiled does, so that it too is for one thread at a time).
  int FindRule(std::string_view pattern) const;
  void AppendRule(const CModeRule& rule);
  void AppendRule(CModeRule&& rule);
  // Adds an alternative to rule `rule` (an index below the number of
  // rules), as CModeRule::AddAlternative does.
  void AddAlternative(std::size_t rule, int action, std::string text, int line = 0);
  void ClearRules();
  // Makes room for `count` rules in all, so that appending up to that many
  // moves none.
  void ReserveRules(std::size_t count) { WritableRules().reserve(count); }

  // Replaces the whole mode by the built-in mode: six rules, path "????",
  // CP932.
  void LoadBuiltIn();

  // The mode file loader's LoadFile and ParseLine (CModeFileParser, in
  // mode_file.h) on this mode.
  CStatus LoadFile(const std::string& path);
  bool ParseLine(std::string_view line, int lineNumber = 0);

  // Offers position `pos` of `text` to the rules: one draw decides, by its
  // value modulo 100 against `percentage`, whether the position is considered
  // at all; then the first matching rule draws its alternative, which changes
  // the text in place. Returns how far the caller moves on, less one (see
  // CRuleOutcome::Result, rule_application.h). A position outside
  // 0..text.size() matches nothing, and so does one inside a character in
  // an encoding where a pattern could stand there (EUC-JP): a rule never
  // cuts a character in two.
  int ApplyAt(std::string& text, int pos, int percentage, CRandomSource& random) const;

  // The rules made ready for walking a long text (compiled_mode.h): built on
  // the first call after the mode last changed, then kept, and shared with
  // copies, so that every pass with the mode as it stands reuses them.
  const CCompiledMode& Compiled() const;

 private:
  // Whether `pos`, within the text, begins a character of its encoding.
  bool BeginsCharacter(std::string_view text, int pos) const;
  void Touch();
  static const std::vector<CModeRule>& NoRules();
  // The rules, no longer shared with a copy, for changing them.
  std::vector<CModeRule>& WritableRules();

  std::string m_strPath;
  std::string m_strName;
  std::shared_ptr<std::vector<CModeRule>> m_rules;  // none only once moved from
  // The first rule of each pattern, for FindRule, which fills it.
  mutable CFirstRuleTable m_firstRuleOf;
  CTextEncoding m_encoding = CTextEncoding::kCp932;
  std::uint64_t m_nRevision = 0;
  // Of the rules as they stand; none until Compiled is called.
  mutable std::shared_ptr<const CCompiledMode> m_compiled;
};

#endif  // QUIPSTER_ENGINE_MODE_H_
