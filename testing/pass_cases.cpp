#include "testing/pass_cases.h"

namespace pass_model {

// The bytes one case draws its patterns, alternatives and texts from: a few
// of ASCII, CP932 lead and trail bytes, the strip delimiters and zero.
std::vector<char> PickByteSet(CCaseRandom& rng) {
  static const std::string pool = std::string("ab x", 4) + "\x81\x42\x41\x82\xA0" + "<>/*\r\n" +
                                  std::string(1, '\0');
  std::vector<char> bytes;
  const int count = rng.Between(2, 6);
  for (int i = 0; i < count; ++i) bytes.push_back(pool[static_cast<std::size_t>(rng.Below(static_cast<int>(pool.size())))]);
  return bytes;
}

std::string RandomBytes(CCaseRandom& rng, const std::vector<char>& bytes, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += rng.Pick(bytes);
  return s;
}

ModelRules RandomRules(CCaseRandom& rng, const std::vector<char>& bytes) {
  // Now and then more rules than the walk compares side by side, so that it
  // falls back to looking at positions one by one.
  const int count = rng.OneIn(10) ? rng.Between(7, 24) : rng.Between(0, 6);
  return RandomRules(rng, bytes, count);
}

ModelRules RandomRules(CCaseRandom& rng, const std::vector<char>& bytes, int count) {
  ModelRules rules;
  for (int r = 0; r < count; ++r) {
    ModelRule rule;
    const int shape = rng.Below(10);
    if (shape == 0) {
      rule.pattern = " ";
    } else if (shape <= 2 && !rules.empty()) {
      // A prefix of an earlier pattern, or an earlier pattern extended: the
      // shorter one shadows the longer one when it comes first.
      const std::string& earlier = rng.Pick(rules).pattern;
      if (rng.OneIn(2) && earlier.size() > 1)
        rule.pattern = earlier.substr(0, static_cast<std::size_t>(rng.Between(1, static_cast<int>(earlier.size()) - 1)));
      else
        rule.pattern = earlier.substr(0, 3) + RandomBytes(rng, bytes, 1);
    } else if (shape == 3 && !rules.empty()) {
      // Overlaps an earlier pattern: begins with its last byte.
      rule.pattern = rng.Pick(rules).pattern.back() + RandomBytes(rng, bytes, rng.Between(0, 2));
    } else if (shape == 4 && !rules.empty()) {
      rule.pattern = rng.Pick(rules).pattern;  // the same pattern twice
    } else {
      // Up to six bytes: longer than the prefix the walk looks for first.
      rule.pattern = RandomBytes(rng, bytes, rng.Between(1, 6));
    }
    if (!rng.OneIn(12)) {
      const int alternatives = rng.Between(1, 4);
      for (int k = 0; k < alternatives; ++k) {
        int action = rng.Below(4);
        if (rng.OneIn(40)) action = rng.OneIn(2) ? -rng.Between(1, 9) : rng.Between(4, 9);
        std::string text;
        const int kind = rng.Below(6);
        if (kind <= 1) {
          // empty: a replacement by it lets the later rules try the same position
        } else if (kind == 2 && !rules.empty()) {
          text = rng.Pick(rules).pattern;
        } else if (kind == 3) {
          text = rule.pattern + RandomBytes(rng, bytes, rng.Between(0, 2));
        } else {
          text = RandomBytes(rng, bytes, rng.Between(1, 6));
        }
        rule.alternatives.push_back({action, text});
      }
    }
    rules.push_back(rule);
  }
  return rules;
}

int RandomLength(CCaseRandom& rng) {
  const int kind = rng.Below(40);
  if (kind == 0) return 0;
  if (kind == 1) return rng.Between(1000, 6000);
  if (kind <= 8) return rng.Between(1, 12);
  return rng.Between(1, 300);
}

// A text of about `length` bytes, pieced together from the case's bytes, the
// mode's patterns and texts, CP932 characters, ASCII and delimiters.
std::string RandomText(CCaseRandom& rng, const std::vector<char>& bytes, const ModelRules& rules,
                       int length) {
  static const std::vector<std::string> common = {
      "\x81\x42", "\x81\x41", "\x82\xA0", "\x82\xDC", "\x82\xB7", "a", "b", " ", "<", ">", "/", "*",
      "\r\n", "\n", "\r", "/*", "*/", "//", "<b>", std::string(1, '\0')};
  std::vector<std::string> pieces;
  for (const ModelRule& rule : rules) {
    pieces.push_back(rule.pattern);
    for (const ModelAlternative& a : rule.alternatives)
      if (!a.text.empty()) pieces.push_back(a.text);
  }
  std::string text;
  while (static_cast<int>(text.size()) < length) {
    const int kind = rng.Below(10);
    if (kind < 4 && !pieces.empty())
      text += rng.Pick(pieces);
    else if (kind < 8)
      text += rng.Pick(bytes);
    else
      text += rng.Pick(common);
  }
  return text;
}

PassCase RandomPassCase(CCaseRandom& rng) {
  PassCase c;
  const std::vector<char> bytes = PickByteSet(rng);
  c.rules = RandomRules(rng, bytes);
  c.text = RandomText(rng, bytes, c.rules, RandomLength(rng));
  c.seed = static_cast<std::uint32_t>(rng.Next());
  c.level = rng.Between(-1, 5);
  c.stripTags = rng.OneIn(3);
  c.stripComments = rng.OneIn(3);
  return c;
}

}  // namespace pass_model
