#include "engine/rule_index.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

// Up to this many rules, trying them all in turn costs less than looking up
// the few that may stand, as for the built-in mode.
constexpr std::size_t kRulesTriedInTurn = 8;

constexpr std::uint32_t kBlock = 256;
// A node's children are looked for room among the free cells of the last
// this many blocks; older blocks are left as they are, so that the search
// stays short however full they are.
constexpr std::uint32_t kOpenBlocks = 16;
// Bases tried for a node's children before they go to a fresh block: more
// cost more time, fewer more cells.
constexpr std::size_t kMostTries = 256;
constexpr std::uint32_t kNone = UINT32_MAX;

// A pattern with the rule it belongs to: where its record is, and its first
// eight bytes as a number that orders as they do (zeros after a shorter
// pattern), which decides most comparisons without reading the pattern.
struct Key {
  std::uint64_t head;
  std::uint32_t rule;
  std::uint32_t record;
  const char* bytes;  // in the record
  std::uint32_t length;

  std::string_view Pattern() const { return {bytes, length}; }
};

Key KeyOf(std::string_view pattern, std::uint32_t rule, std::uint32_t record) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    head = head << 8 | (i < pattern.size() ? static_cast<unsigned char>(pattern[i]) : 0u);
  }
  return {head, rule, record, pattern.data(), static_cast<std::uint32_t>(pattern.size())};
}

// Whether key `a` goes before key `b` of the same head: by the bytes after
// those the heads show to be the same, then by rule.
bool BeforeInRun(const Key& a, const Key& b) {
  const std::size_t same = std::min<std::size_t>({8, a.length, b.length});
  const int order = a.Pattern().substr(same).compare(b.Pattern().substr(same));
  return order != 0 ? order < 0 : a.rule < b.rule;
}

// Sorts keys by their patterns, then rules: by their heads, a digit at a time from
// the lowest (a stable radix sort, so that keys of one pattern stay in rule
// order), then each run of one head by the whole pattern, which few runs
// need.
void SortKeys(std::vector<Key>& keys) {
  constexpr int kDigitBits = 11;
  constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
  std::vector<Key> sorted(keys.size());
  std::vector<std::size_t> starts(kDigits + 1);
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    const auto digit = [shift](const Key& key) { return static_cast<std::size_t>(key.head >> shift) & (kDigits - 1); };
    std::fill(starts.begin(), starts.end(), 0);
    for (const Key& key : keys) ++starts[digit(key) + 1];
    if (std::find(starts.begin(), starts.end(), keys.size()) != starts.end()) continue;  // one digit for all
    for (std::size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
    for (const Key& key : keys) sorted[starts[digit(key)]++] = key;
    keys.swap(sorted);
  }
  for (auto run = keys.begin(); run != keys.end();) {
    const auto end = std::find_if(run, keys.end(), [&](const Key& key) { return key.head != run->head; });
    if (end - run > 1) std::sort(run, end, BeforeInRun);
    run = end;
  }
}

bool SamePattern(const Key& a, const Key& b) { return a.head == b.head && a.Pattern() == b.Pattern(); }

// The byte at `depth` of a key longer than that, from its head where it can.
unsigned ByteAt(const Key& key, std::size_t depth) {
  return depth < 8 ? static_cast<unsigned>(key.head >> (56 - 8 * depth)) & 0xFF
                   : static_cast<unsigned char>(key.bytes[depth]);
}

}  // namespace

// Lays the trie out in cells: the keys sorted, so that the keys under a node
// are a run of them; each node's children placed at the first base that
// leaves them all on free cells, depth first, so that the cells of a
// pattern's bytes lie close together.
class CRuleTrieBuilder {
 public:
  explicit CRuleTrieBuilder(CRuleIndex& index)
      : m_index(index), m_cells(index.m_cells), m_laterRules(index.m_laterRules) {}

  void Build(std::vector<Key>& keys) {
    SortKeys(keys);
    m_cells.reserve(2 * keys.size() + kBlock);  // what modes of words take, about
    // As many as the cells will likely be, so that growing it with them
    // seldom moves it.
    m_index.m_recordOfNode.reserve(m_cells.capacity());
    AddBlock();
    Claim(CRuleIndex::kRoot, CRuleIndex::kNoParent);
    m_stack.push_back({0, keys.size(), 0, CRuleIndex::kRoot});
    while (!m_stack.empty()) {
      const Node node = m_stack.back();
      m_stack.pop_back();
      Place(keys, node);
    }
    std::sort(m_laterRules.begin(), m_laterRules.end());
  }

 private:
  // The node of the keys [lo, hi), which share their first `depth` bytes.
  struct Node {
    std::size_t lo;
    std::size_t hi;
    std::size_t depth;
    std::uint32_t state;
  };

  // Marks the keys that end at the node and places its children; or, where
  // one pattern is left, makes the node its leaf.
  void Place(const std::vector<Key>& keys, const Node& node) {
    if (node.lo == node.hi) return;  // a mode without patterns
    if (node.hi - node.lo == 1 || SamePattern(keys[node.lo], keys[node.hi - 1])) {
      MarkRules(keys, node.lo, node.hi, node.state);
      m_cells[node.state].base = keys[node.lo].record | CRuleIndex::kLeaf;
      return;
    }
    std::size_t i = node.lo;
    while (i < node.hi && keys[i].length == node.depth) ++i;
    if (i > node.lo) {
      MarkRules(keys, node.lo, i, node.state);
      const std::uint32_t rule = keys[node.lo].rule;
      const bool first = std::all_of(keys.begin() + static_cast<std::ptrdiff_t>(i),
                                     keys.begin() + static_cast<std::ptrdiff_t>(node.hi),
                                     [rule](const Key& key) { return rule < key.rule; });
      m_cells[node.state].base = CRuleIndex::kEnds | (first ? CRuleIndex::kComesFirst : 0);
      if (m_index.m_recordOfNode.size() <= node.state) m_index.m_recordOfNode.resize(m_cells.size());
      m_index.m_recordOfNode[node.state] = keys[node.lo].record;
    }
    m_labels.clear();
    m_starts.clear();
    // The keys from i on, sorted, are grouped by their byte at the depth.
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(node.hi);
    while (i < node.hi) {
      const unsigned label = ByteAt(keys[i], node.depth);
      m_labels.push_back(static_cast<unsigned char>(label));
      m_starts.push_back(i);
      i = static_cast<std::size_t>(std::partition_point(keys.begin() + static_cast<std::ptrdiff_t>(i), end,
                                                        [&](const Key& key) { return ByteAt(key, node.depth) <= label; }) -
                                   keys.begin());
    }
    m_starts.push_back(node.hi);
    const std::uint32_t base = FindBase();
    m_cells[node.state].base |= base;
    for (std::size_t k = m_labels.size(); k-- > 0;) {
      const std::uint32_t child = base ^ m_labels[k];
      Claim(child, node.state);
      m_stack.push_back({m_starts[k], m_starts[k + 1], node.depth + 1, child});
    }
  }

  // The later rules of keys [lo, hi), which have one pattern, are node
  // `state`'s.
  void MarkRules(const std::vector<Key>& keys, std::size_t lo, std::size_t hi, std::uint32_t state) {
    for (std::size_t i = lo + 1; i < hi; ++i) m_laterRules.emplace_back(state, keys[i].rule);
  }

  // A base at which every label of m_labels falls on a free cell. One label
  // takes the first free cell, which fills the oldest open block; more are
  // looked for from the newest block back, where most cells are free, and
  // in a fresh block when kMostTries bases did not do.
  std::uint32_t FindBase() {
    if (m_nFree != kNone) {
      const bool one = m_labels.size() == 1;
      const std::uint32_t first = one ? m_nFree : Previous(m_nFree);
      std::uint32_t cell = first;
      for (std::size_t tries = 0; tries < kMostTries; ++tries) {
        const std::uint32_t base = cell ^ m_labels[0];
        const bool fits = std::all_of(m_labels.begin() + 1, m_labels.end(), [&](unsigned char label) {
          return m_cells[base ^ label].parent == CRuleIndex::kFree;
        });
        if (fits) return base;
        cell = one ? Next(cell) : Previous(cell);
        if (cell == first) break;
      }
    }
    const std::uint32_t base = static_cast<std::uint32_t>(m_cells.size());
    AddBlock();
    return base;
  }

  void AddBlock() {
    const std::uint32_t start = static_cast<std::uint32_t>(m_cells.size());
    if (start >= CRuleIndex::kValueBits - kBlock) throw std::bad_alloc();  // more cells than a base can number
    m_cells.resize(start + kBlock, CRuleIndex::Cell{0, CRuleIndex::kFree});
    if (start / kBlock == m_nFirstOpenBlock + kOpenBlocks) {
      for (std::uint32_t cell = m_nFirstOpenBlock * kBlock; cell < (m_nFirstOpenBlock + 1) * kBlock; ++cell) {
        if (m_cells[cell].parent == CRuleIndex::kFree) Unlink(cell);
      }
      ++m_nFirstOpenBlock;
    }
    for (std::uint32_t cell = start; cell < start + kBlock; ++cell) Link(cell);
  }

  void Claim(std::uint32_t cell, std::uint32_t parent) {
    Unlink(cell);
    m_cells[cell].parent = parent;
  }

  // The free cells of the open blocks, in a ring. The open blocks follow
  // each other, so that a cell's links go by its index modulo theirs.
  std::uint32_t& Next(std::uint32_t cell) { return m_next[cell % kRingCells]; }
  std::uint32_t& Previous(std::uint32_t cell) { return m_previous[cell % kRingCells]; }
  void Link(std::uint32_t cell) {
    if (m_nFree == kNone) {
      Next(cell) = Previous(cell) = m_nFree = cell;
      return;
    }
    const std::uint32_t last = Previous(m_nFree);
    Next(last) = cell;
    Previous(cell) = last;
    Next(cell) = m_nFree;
    Previous(m_nFree) = cell;
  }
  void Unlink(std::uint32_t cell) {
    if (Next(cell) == cell) {
      m_nFree = kNone;
      return;
    }
    Next(Previous(cell)) = Next(cell);
    Previous(Next(cell)) = Previous(cell);
    if (m_nFree == cell) m_nFree = Next(cell);
  }

  CRuleIndex& m_index;
  std::vector<CRuleIndex::Cell>& m_cells;
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& m_laterRules;
  // Of a fixed size, a power of two, so that a cell's place is a mask.
  static constexpr std::uint32_t kRingCells = kOpenBlocks * kBlock;
  std::array<std::uint32_t, kRingCells> m_next;
  std::array<std::uint32_t, kRingCells> m_previous;
  std::uint32_t m_nFree = kNone;  // a free cell of the open blocks, or kNone
  std::uint32_t m_nFirstOpenBlock = 0;
  std::vector<Node> m_stack;
  std::vector<unsigned char> m_labels;  // of the node being placed, ascending
  std::vector<std::size_t> m_starts;    // the first key under each label, and the node's end
};

CRuleIndex::CRuleIndex(const std::vector<CModeRule>& rules) {
  if (rules.size() <= kRulesTriedInTurn) return;
  const std::size_t records = WriteRecords(rules);
  // The patterns as the records have them, close together, read in one
  // sweep of the records rather than another of the rules.
  std::vector<Key> keys;
  keys.reserve(records);
  const std::size_t units = m_records.size() / kRecordUnit;
  for (std::size_t record = 0; record < units;) {
    const RecordHead head = Head(static_cast<std::uint32_t>(record));
    keys.push_back(KeyOf(std::string_view(Pattern(static_cast<std::uint32_t>(record)), head.patternLength), head.rule,
                         static_cast<std::uint32_t>(record)));
    record += RecordUnits(head.patternLength, head.firstLength);
  }
  CRuleTrieBuilder(*this).Build(keys);
}

std::size_t CRuleIndex::RecordUnits(std::size_t patternLength, std::size_t firstLength) {
  return (sizeof(RecordHead) + patternLength + firstLength + kRecordUnit - 1) / kRecordUnit;
}

std::size_t CRuleIndex::WriteRecords(const std::vector<CModeRule>& rules) {
  // More than the index can number, or a text longer than it can measure:
  // as much as memory could not hold.
  const auto check = [](bool fits) {
    if (!fits) throw std::bad_alloc();
  };
  std::size_t units = 0;
  std::size_t records = 0;
  std::size_t later = 0;
  std::size_t laterBytes = 0;
  for (const CModeRule& rule : rules) {
    const CRuleArray<std::string> texts = rule.GetTexts();
    if (texts.empty()) continue;
    check(texts[0].size() <= UINT32_MAX && rule.GetPattern().size() <= UINT32_MAX);
    units += RecordUnits(rule.GetPattern().size(), texts[0].size());
    ++records;
    later += texts.size() - 1;
    for (std::size_t k = 1; k < texts.size(); ++k) laterBytes += texts[k].size();
  }
  check(units <= kValueBits && later < UINT32_MAX);
  m_records.reserve(units * kRecordUnit);
  m_laterAlternatives.reserve(later);
  m_laterTexts.reserve(laterBytes);
  m_recordOfRule.assign(rules.size(), 0);
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const CRuleArray<std::string> texts = rules[r].GetTexts();
    if (texts.empty()) continue;
    const CRuleArray<std::int32_t> actions = rules[r].GetActions();
    const std::string& pattern = rules[r].GetPattern();
    m_recordOfRule[r] = static_cast<std::uint32_t>(m_records.size() / kRecordUnit);
    const RecordHead head{static_cast<std::uint32_t>(r),
                          static_cast<std::uint32_t>(texts.size()),
                          static_cast<std::uint32_t>(pattern.size()),
                          actions[0],
                          static_cast<std::uint32_t>(texts[0].size()),
                          static_cast<std::uint32_t>(m_laterAlternatives.size())};
    m_records.append(reinterpret_cast<const char*>(&head), sizeof head);
    m_records += pattern;
    m_records += texts[0];
    m_records.resize((m_records.size() + kRecordUnit - 1) / kRecordUnit * kRecordUnit);
    for (std::size_t k = 1; k < texts.size(); ++k) {
      check(texts[k].size() <= UINT32_MAX);
      m_laterAlternatives.push_back({m_laterTexts.size(), static_cast<std::uint32_t>(texts[k].size()), actions[k]});
      m_laterTexts += texts[k];
    }
  }
  return records;
}

std::uint32_t CRuleIndex::LaterRule(std::uint32_t state, std::uint32_t untried) const {
  const auto found = std::lower_bound(m_laterRules.begin(), m_laterRules.end(), std::make_pair(state, untried));
  return found != m_laterRules.end() && found->first == state ? found->second : kNoRule;
}
