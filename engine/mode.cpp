/*
 * Keeps a mode's rules, which copies share until one of them changes, and applies them at a single
 * position of a text. Changes to the rules go through WritableRules or ClearRules, which part this
 * mode from its copies, and end in Touch, which renews the revision and drops the compiled rules.
 * The pattern table and the compiled rules are made only when FindRule or Compiled first asks for
 * them. ApplyAt needs neither: it tries the rules in turn.
 */
#include "engine/mode.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <utility>

#include "engine/compiled_mode.h"
#include "engine/random_source.h"
#include "engine/rule_application.h"

namespace {

struct BuiltInAlternative {
  int action;
  std::string_view text;
};

// Owns nothing: the arrays behind the lists live as long as kBuiltInRules because they are written
// inside its initializer.
struct BuiltInRule {
  std::string_view pattern;
  std::initializer_list<BuiltInAlternative> alternatives;
};

constexpr int R = CModeRule::actionReplace;
constexpr int B = CModeRule::actionInsertBefore;
constexpr int A = CModeRule::actionInsertAfter;

// The built-in mode, as CP932 bytes. One literal per character, so that a hex
// escape never swallows the next byte.
constexpr std::string_view kBuiltInName =
    "\x95\xCF" "\x82\xED" "\x82\xE7" "\x82\xCA" "\x8F\xCE" "\x8A\xE7";  // 変わらぬ笑顔

// No pattern here is a prefix of another, so at most one of them matches at a position.
const BuiltInRule kBuiltInRules[] = {
    {"\x82\xDC" "\x82\xB7" "\x81\x42",  // ます。
     {{R, "\x82\xDC" "\x82\xB9" "\x82\xF1" "\x81\x42"}}},  // ません。
    {"\x82\xC5" "\x82\xB7" "\x81\x42",  // です。
     {{R, "\x82\xC5" "\x82\xCD" "\x82\xA0" "\x82\xE8" "\x82\xDC" "\x82\xB9" "\x82\xF1"
          "\x81\x42"}}},  // ではありません。
    {"\x81\x42",  // 。
     {{B, "\x81\x69" "\x8F\xCE" "\x81\x6A"},                        // （笑）
      {B, "\x81\x41" "\x82\xE2" "\x82\xC1" "\x82\xD9" "\x81\x5B"},  // 、やっほー
      {B, "......"},
      {R, "\x82\xCB" "\x81\x48"}}},  // ね？
    {"\x81\x41",  // 、
     {{B, "\x81\x69" "\x97\xDC" "\x81\x6A"},  // （涙）
      {B, "(^_^;)"},
      {A, "\x82\xC8" "\x82\xF1" "\x82\xC6"},  // なんと
      {B, "\x82\xBE" "\x82\xCB"}}},           // だね
    {"\x82\xC8" "\x82\xCC" "\x82\xC5" "\x81\x41",  // なので、
     {{B, "\x82\xC6" "\x82\xA2" "\x82\xA4" "\x82\xCC" "\x82\xCD" "\x89\x52"}}},  // というのは嘘
    {"\x82\xBE" "\x82\xA9" "\x82\xE7" "\x81\x41",  // だから、
     {{R, "\x82\xE4" "\x82\xA6" "\x82\xC9" "\x81\x41"}}},  // ゆえに、
};

}  // namespace

CMode::CMode() { LoadBuiltIn(); }

// One counter serves all modes, so two modes have equal revisions only when one is an unchanged
// copy of the other. The reset drops this mode's hold alone; a copy keeps its compiled rules.
void CMode::Touch() {
  static std::atomic<std::uint64_t> revisions{0};
  m_nRevision = ++revisions;
  m_compiled.reset();
}

const std::vector<CModeRule>& CMode::NoRules() {
  static const std::vector<CModeRule> none;
  return none;
}

std::vector<CModeRule>& CMode::WritableRules() {
  if (!m_rules) {
    m_rules = std::make_shared<std::vector<CModeRule>>();
  } else if (m_rules.use_count() > 1) {
    // The pattern table stays good across this copy, since it holds indices and no pointers.
    m_rules = std::make_shared<std::vector<CModeRule>>(*m_rules);
  }
  return *m_rules;
}

const CCompiledMode& CMode::Compiled() const {
  if (!m_compiled) m_compiled = std::make_shared<const CCompiledMode>(GetRules());
  return *m_compiled;
}

int CMode::FindRule(std::string_view pattern) const {
  const std::uint32_t found = m_firstRuleOf.Find(pattern, GetRules());
  return found == CFirstRuleTable::kNone ? -1 : static_cast<int>(found);
}

// The copy is made before the list grows, so `rule` may be one of this mode's own rules.
void CMode::AppendRule(const CModeRule& rule) { AppendRule(CModeRule(rule)); }

void CMode::AppendRule(CModeRule&& rule) {
  std::vector<CModeRule>& rules = WritableRules();
  m_firstRuleOf.MakeRoomForOneMore();  // so that the rule is found once it is in
  rules.push_back(std::move(rule));
  m_firstRuleOf.Appended(static_cast<std::uint32_t>(rules.size() - 1), rules);
  Touch();
}

void CMode::AddAlternative(std::size_t rule, int action, std::string text, int line) {
  WritableRules()[rule].AddAlternative(action, std::move(text), line);
  Touch();
}

// A fresh list leaves the copies their rules, without first copying rules that are about to go.
void CMode::ClearRules() {
  m_rules = std::make_shared<std::vector<CModeRule>>();
  m_firstRuleOf.Clear();
  Touch();
}

void CMode::LoadBuiltIn() {
  std::vector<CModeRule> rules;
  for (const BuiltInRule& builtIn : kBuiltInRules) {
    CModeRule rule;
    rule.SetPattern(std::string(builtIn.pattern));
    for (const BuiltInAlternative& alternative : builtIn.alternatives) {
      rule.AddAlternative(alternative.action, std::string(alternative.text));
    }
    rules.push_back(std::move(rule));
  }
  // Only now does the mode change: running out of memory while building the list above leaves it
  // as it was.
  ClearRules();
  for (CModeRule& rule : rules) AppendRule(std::move(rule));
  m_strPath = kBuiltInPath;
  m_strName = kBuiltInName;
  m_encoding = CTextEncoding::kCp932;
  Touch();
}

// In EUC-JP both bytes of a pair share one range: in A4 A2 A4 A4, position 1 reads A2 A4, a pair
// that is not in the text.
bool CMode::BeginsCharacter(std::string_view text, int pos) const {
  if (!EncodingInfo(m_encoding).patternsCanStartInside) return true;
  return CCharacterStarts(text, m_encoding).IsStart(static_cast<std::size_t>(pos));
}

int CMode::ApplyAt(std::string& text, int pos, int percentage, CRandomSource& random) const {
  // Drawn before the position is looked at, so a bad position uses up a draw too. With 30,
  // remainders up to 29 go on.
  if (random.Draw() % 100 >= percentage) return 0;
  const bool inside = pos >= 0 && static_cast<std::size_t>(pos) <= text.size() && BeginsCharacter(text, pos);
  const std::string_view rest =
      inside ? std::string_view(text).substr(static_cast<std::size_t>(pos)) : std::string_view();
  // One position: every rule in order, without building an index.
  const CRuleOutcome outcome = ApplyRules(GetRules(), CRuleIndex::EveryRuleInTurn(), rest, random);
  if (!outcome.ChangesText()) return 0;

  // Build the new text whole before it replaces the old one, so that running
  // out of memory leaves the text as it was.
  const std::size_t start = static_cast<std::size_t>(pos);
  std::string changed;
  // Enough without counting the bytes dropped, so the appends below do not reallocate.
  changed.reserve(text.size() + outcome.Written());
  changed.append(text, 0, start);
  // `rest` views `text`, which must therefore stay untouched until the swap.
  outcome.WriteChange(rest, [&changed](const char* bytes, std::size_t count) { changed.append(bytes, count); });
  changed.append(text, start + outcome.Consumed(), std::string::npos);
  text.swap(changed);
  return outcome.Result();
}
