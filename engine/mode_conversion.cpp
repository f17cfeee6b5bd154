#include "engine/mode_conversion.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

// `text` written in `target`; in its own encoding it stays as it is, if it
// is whole characters, which is quicker to tell than to write it anew.
std::optional<std::string> Rewritten(const std::string& text, CTextEncoding from, CTextEncoding target) {
  if (from != target) return ConvertText(text, from, target);
  if (!IsValidText(text, from)) return std::nullopt;
  return text;
}

// The rule written in `target`, or nothing when it cannot be.
std::optional<CModeRule> ConvertRule(const CModeRule& rule, CTextEncoding from, CTextEncoding target) {
  std::optional<std::string> pattern = Rewritten(rule.GetPattern(), from, target);
  if (!pattern) return std::nullopt;
  CModeRule converted;
  converted.SetPattern(std::move(*pattern));
  const CRuleArray<std::string> texts = rule.GetTexts();
  converted.ReserveAlternatives(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const int action = rule.GetActions()[k];
    std::optional<std::string> text = Rewritten(texts[k], from, target);
    if (!text && action == CModeRule::actionDelete) text.emplace();
    if (!text) return std::nullopt;
    converted.AddAlternative(action, std::move(*text), rule.GetLines()[k]);
  }
  return converted;
}

// Whether every pattern and text of the rules is UTF-8. Checked many at a
// time, a line feed between each and the next, which costs far less than a
// check of each: a line feed is never part of a longer character, so that
// the whole is UTF-8 exactly when every part is.
bool AllUtf8(const std::vector<CModeRule>& rules) {
  constexpr std::size_t kBatch = std::size_t{64} << 10;  // stays in the caches
  std::string batch;
  batch.reserve(kBatch);
  const auto add = [&batch](const std::string& text) {
    if (batch.size() + text.size() >= kBatch && !batch.empty()) {
      if (!IsValidText(batch, CTextEncoding::kUtf8)) return false;
      batch.clear();
    }
    batch += text;
    batch += '\n';
    return true;
  };
  for (const CModeRule& rule : rules) {
    if (!add(rule.GetPattern())) return false;
    for (const std::string& text : rule.GetTexts()) {
      if (!add(text)) return false;
    }
  }
  return IsValidText(batch, CTextEncoding::kUtf8);
}

// Whether every pattern and text of the rules is whole characters of
// `encoding`.
bool AllWhole(const std::vector<CModeRule>& rules, CTextEncoding encoding) {
  if (encoding == CTextEncoding::kUtf8) return AllUtf8(rules);
  return std::all_of(rules.begin(), rules.end(), [encoding](const CModeRule& rule) {
    return IsValidText(rule.GetPattern(), encoding) &&
           std::all_of(rule.GetTexts().begin(), rule.GetTexts().end(),
                       [encoding](const std::string& text) { return IsValidText(text, encoding); });
  });
}

}  // namespace

CModeForEncoding ConvertMode(const CMode& mode, CTextEncoding target) {
  const CTextEncoding from = EncodingInfo(mode.GetEncoding()).textEncoding;
  target = EncodingInfo(target).textEncoding;
  // As it stands: a copy, which shares the rules.
  if (from == target && (!EncodingInfo(target).wholeCharactersOnly || AllWhole(mode.GetRules(), target))) {
    return {mode, {}};
  }

  // A fresh mode rather than a copy: the rules are written anew.
  CModeForEncoding result;
  CMode& converted = result.mode;
  converted.ClearRules();
  converted.SetPath(mode.GetPath());
  converted.SetName(from == target ? mode.GetName()
                                   : ConvertText(mode.GetName(), from, target).value_or(std::string()));
  converted.SetEncoding(target);
  converted.ReserveRules(mode.GetRules().size());
  for (const CModeRule& rule : mode.GetRules()) {
    if (std::optional<CModeRule> written = ConvertRule(rule, from, target)) {
      converted.AppendRule(std::move(*written));
    } else {
      result.leftOutLines.insert(result.leftOutLines.end(), rule.GetLines().begin(), rule.GetLines().end());
    }
  }
  std::sort(result.leftOutLines.begin(), result.leftOutLines.end());
  result.leftOutLines.erase(std::remove(result.leftOutLines.begin(), result.leftOutLines.end(), 0),
                            result.leftOutLines.end());
  return result;
}
