#ifndef QUIPSTER_DOCUMENT_ROLL_HISTORY_H_
#define QUIPSTER_DOCUMENT_ROLL_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/mode.h"
#include "engine/text_encoding.h"
#include "pass/change_list.h"

// What tells one version of a file from another without reading it: its
// device and inode, its size and the time it was last written.
struct CFileSignature {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const CFileSignature&) const = default;
};

// How one pass over the document's file went: all that the filter needs to
// give the same text again from the same file.
struct CRollRecipe {
  // Why the filter could not give the same text from the file: it can.
  enum class Obstacle {
    kNone,
    kNoFile,       // the text came from a pipe or a device, read once, or
                   // through a name that stands for what was open then
    kCutAtZero,    // the view ended the text at a zero byte; the filter reads on
    kPartialMode,  // the mode stopped at a bad line, which the filter refuses
  };

  std::uint32_t seed = 0;
  int level = 2;
  std::string modePath;  // absolute, or CMode::kBuiltInPath
  CMode mode;            // as it was loaded (a copy shares its rules)
  bool stripTags = false;
  bool stripComments = false;
  CTextEncoding encoding = CTextEncoding::kCp932;
  // The encoding was the user's choice rather than the one detected.
  bool encodingChosen = false;
  std::string sourcePath;  // absolute
  CFileSignature source;   // the file as it was read
  Obstacle obstacle = Obstacle::kNone;
};

// The changes one pass made, none when they were not listed, and the mode
// they name rules of (the mode as the pass used it, in the text's encoding).
// Copies share the list, as they share the mode's rules: the view marks the
// changes of the roll shown without a list of its own.
struct CRollChanges {
  std::shared_ptr<const CChangeList> list;
  CMode mode;
  bool Listed() const { return list != nullptr; }
};

// The last rolls of one document, oldest first, and which of them the view
// shows (the current roll). The current roll's text is the view's; the
// others' are kept here, and the changes of all. At most `maxRolls` rolls,
// and at most `maxBytes` of text and changes counting the current roll's:
// the oldest go first, the current
// roll never, even when it alone is longer. A roll added while an earlier
// one is current drops the rolls after it, as a browser's history does.
class CRollHistory {
 public:
  static constexpr std::size_t kMaxRolls = 20;
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  explicit CRollHistory(std::size_t maxRolls = kMaxRolls, std::size_t maxBytes = kMaxBytes);

  void Clear();
  bool IsEmpty() const { return m_rolls.empty(); }
  // The rolls held, and the current one's number among them, from 1 (0
  // while there is none).
  std::size_t Count() const { return m_rolls.size(); }
  std::size_t Number() const { return m_rolls.empty() ? 0 : m_nCurrent + 1; }
  std::size_t Bytes() const { return m_nBytes; }
  // Of the current roll; there must be one.
  const CRollRecipe& Current() const { return m_rolls[m_nCurrent].recipe; }
  const CRollChanges& CurrentChanges() const { return m_rolls[m_nCurrent].changes; }

  // A new roll, made current, whose text of `length` bytes the view now
  // shows, in place of the previous current roll's `shownBefore` (the text
  // the view gave back for it).
  void Add(CRollRecipe recipe, CRollChanges changes, std::size_t length, std::string shownBefore);

  // Whether there is a roll `step` rolls from the current one (-1 the one
  // before, 1 the one after).
  bool CanMove(int step) const;
  // How that roll was made, and its text, for the view to show.
  const CRollRecipe& RecipeAt(int step) const;
  const std::string& TextAt(int step) const;
  // That roll becomes the current one; `shown` is the text the view gave
  // back for the one that was, and the new current roll's text is let go.
  void Move(int step, std::string shown);

 private:
  struct CRoll {
    CRollRecipe recipe;
    CRollChanges changes;
    std::size_t length = 0;  // of the text and the changes
    std::string text;        // empty while the roll is current
  };
  void DropOverBounds();
  const CRoll& At(int step) const;

  std::size_t m_nMaxRolls;
  std::size_t m_nMaxBytes;
  std::vector<CRoll> m_rolls;
  std::size_t m_nCurrent = 0;
  std::size_t m_nBytes = 0;
};

#endif  // QUIPSTER_DOCUMENT_ROLL_HISTORY_H_
