#ifndef QUIPSTER_ENGINE_MODE_H_
#define QUIPSTER_ENGINE_MODE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/message_sink.h"
#include "engine/mode_rule.h"
#include "engine/random_source.h"
#include "engine/rule_index.h"
#include "engine/text_encoding.h"

// What the rules of a mode do at one position of a text, decided without
// touching the text. First `dropped` bytes vanish (patterns that were replaced
// by an empty text, after which the later rules were tried on what followed);
// then `action` is carried out on the `patternLength` bytes that follow, with
// `text`, which points into the mode's storage. What each action does is
// told here once, for rule application at a position and for the pass alike.
struct CRuleOutcome {
  static constexpr int kNoAction = -1;

  std::size_t dropped = 0;
  int action = kNoAction;
  std::size_t patternLength = 0;
  std::string_view text;

  bool ChangesText() const { return dropped != 0 || action != kNoAction; }

  // How many bytes from the position on the change takes away.
  std::size_t Consumed() const { return dropped + patternLength; }

  // What the action leaves where its pattern stood, in order: the pattern
  // kept before the text, the text, the pattern kept after it; and whether
  // the walk looks at the same position again (after a deletion) rather
  // than past what was written and the byte after it.
  struct Effect {
    bool patternBeforeText;
    bool text;
    bool patternAfterText;
    bool samePositionAgain;
  };
  Effect GetEffect() const { return kEffects[action + 1]; }

  // Hands `append(bytes, count)` what stands in place of the consumed
  // bytes. `rest` is the text from the position on, as the rules saw it.
  template <typename Append>
  void WriteChange(std::string_view rest, Append&& append) const {
    const Effect effect = GetEffect();
    if (effect.patternBeforeText) append(rest.data() + dropped, patternLength);
    if (effect.text) append(text.data(), text.size());
    if (effect.patternAfterText) append(rest.data() + dropped, patternLength);
  }
  // How many bytes WriteChange hands on.
  std::size_t Written() const {
    const Effect effect = GetEffect();
    return (effect.text ? text.size() : 0) + (effect.patternBeforeText || effect.patternAfterText ? patternLength : 0);
  }

  // How far the walk moves on, less one: what was written in place (0 for
  // no action, the text's length for a replacement, text plus pattern for an
  // insertion), but -1 for a deletion, so that what followed is looked at
  // at once.
  int Result() const { return GetEffect().samePositionAgain ? -1 : static_cast<int>(Written()); }

 private:
  // By action code, from kNoAction (only dropped patterns) on.
  static constexpr Effect kEffects[] = {
      {false, false, false, false},  // no action: nothing written
      {false, true, false, false},   // replace: the text
      {false, true, true, false},    // insert before: the text, then the pattern
      {true, true, false, false},    // insert after: the pattern, then the text
      {false, false, false, true},   // delete: nothing, and the same position again
  };
};

// How loading a mode file went. True only when it was loaded completely.
struct CModeLoad {
  enum class Outcome {
    kLoaded,
    kCannotOpen,  // missing, unreadable, a folder: `error` says why
    kRefused,     // a device, or a FIFO nobody writes to (a CModeSourceRefusal)
    kReadFailed,  // opened, but reading failed: `error` says why
    kBadLine,     // `line` could not be parsed
  };
  Outcome outcome = Outcome::kLoaded;
  std::error_code error;
  int line = 0;

  explicit operator bool() const { return outcome == Outcome::kLoaded; }
};

// A mode: a display name, the path of the mode file it came from ("????" for
// the built-in mode), the encoding it was read in, and an ordered list of
// rules. Rule order is precedence: at a position the first rule whose
// pattern stands there applies. Names and patterns are bytes in the mode's
// encoding; the path is the platform's own file name.
//
// A new mode holds the built-in mode "変わらぬ笑顔", in CP932. Copies are
// deep.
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

  const std::vector<CModeRule>& GetRules() const { return m_rules; }
  // The index of the first rule whose pattern equals `pattern` byte for byte,
  // or -1. One hash look-up.
  int FindRule(std::string_view pattern) const;
  void AppendRule(const CModeRule& rule);
  void AppendRule(CModeRule&& rule);
  void ClearRules();

  // Replaces the whole mode by the built-in mode: six rules, path "????",
  // CP932.
  void LoadBuiltIn();

  // Loads the mode file at `path`, or the built-in mode for "????". The file
  // is read whole and its encoding detected: UTF-8 when it begins with the
  // UTF-8 byte-order mark (which is then passed over, so that line 1 is the
  // line after it) or is valid UTF-8 holding a byte of 0x80 or above, CP932
  // otherwise. A Ctrl-Z byte ends the file.
  // - Cannot be opened, or refused (a device, a FIFO nobody writes to): the
  //   mode is unchanged and nothing is shown.
  // - Reading fails part way: the mode holds no rules, the path and the
  //   name "権兵衛"; nothing is shown (the caller knows the file messages).
  // - Line n cannot be parsed: ReportLineError shows its message (with a
  //   hint when the file may be in another encoding); the mode keeps the
  //   path, the rules of lines 1 to n-1 and the last name read before line
  //   n (else "権兵衛").
  CModeLoad LoadFile(const std::string& path, CMessageSink& messages);

  // Adds what one line of a mode file (without its line end) defines, in
  // the mode's encoding; false when the line is not valid. `lineNumber` is
  // kept with the alternative for messages.
  bool ParseLine(std::string_view line, int lineNumber = 0);

  // Shows "第%d行で読み込みエラーが起きました。" for `lineNumber`, with the
  // hint that the file may be in another encoding when `otherEncoding`, and
  // on a second line the mode's path and the bad `line`, read in the mode's
  // encoding (BadLineMessage).
  void ReportLineError(int lineNumber, std::string_view line, CMessageSink& messages, bool otherEncoding) const;

  // Offers position `pos` of `text` to the rules: one draw decides, by its
  // value modulo 100 against `percentage`, whether the position is considered
  // at all; then the first matching rule draws its alternative, which changes
  // the text in place. Returns how far the caller moves on, less one (see
  // CRuleOutcome::Result). A position outside 0..text.size() matches nothing.
  int ApplyAt(std::string& text, int pos, int percentage, CRandomSource& random) const;

  // The rule part of ApplyAt, for the text `rest` that starts at the position,
  // after the percentage draw let the position through. Draws once for each
  // rule that applies. Tries only the rules `index` gives for a position (an
  // index of this mode as it stands), in their order. `Random` is any type
  // with `int Draw()`.
  template <typename Random>
  CRuleOutcome ApplyRules(std::string_view rest, Random& random, const CRuleIndex& index) const;

 private:
  void Touch();

  // Whether `rest` begins with `pattern`. Patterns are short: comparing byte
  // by byte beats calling memcmp, and the first byte rules out most.
  static bool StandsAt(const std::string& pattern, std::string_view rest) {
    if (pattern.size() > rest.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != rest[i]) return false;
    }
    return true;
  }

  std::string m_strPath;
  std::string m_strName;
  std::vector<CModeRule> m_rules;
  // The first rule of each pattern, for FindRule.
  std::unordered_map<std::string, std::uint32_t> m_firstRuleOf;
  CTextEncoding m_encoding = CTextEncoding::kCp932;
  std::uint64_t m_nRevision = 0;
};

template <typename Random>
CRuleOutcome CMode::ApplyRules(std::string_view rest, Random& random, const CRuleIndex& index) const {
  CRuleOutcome outcome;
  std::uint32_t untried = 0;  // rules before this one had their turn at this position
  for (;;) {
    bool replacedByEmpty = false;
    for (const std::uint32_t r : index.RulesAt(rest)) {
      if (r < untried) continue;
      const CModeRule& rule = m_rules[r];
      const std::string& pattern = rule.GetPattern();
      if (!StandsAt(pattern, rest)) continue;
      const std::vector<std::string>& texts = rule.GetTexts();
      if (texts.empty()) continue;  // no draw for a rule without alternatives
      // In 32 bits: a 64-bit division costs several times as much.
      const std::size_t k = static_cast<std::uint32_t>(random.Draw()) % static_cast<std::uint32_t>(texts.size());
      const int action = rule.GetActions()[k];
      if (action == CModeRule::actionReplace && texts[k].empty()) {
        // The pattern is gone and nothing moves the walk on, so the later
        // rules get their turn at the same position, on the bytes that
        // followed it: those whose pattern can stand there.
        outcome.dropped += pattern.size();
        rest.remove_prefix(pattern.size());
        untried = r + 1;
        replacedByEmpty = true;
        break;
      }
      outcome.action = action;
      outcome.patternLength = pattern.size();
      outcome.text = texts[k];
      return outcome;
    }
    if (!replacedByEmpty) return outcome;
  }
}

#endif  // QUIPSTER_ENGINE_MODE_H_
