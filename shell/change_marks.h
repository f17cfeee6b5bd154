#ifndef QUIPSTER_SHELL_CHANGE_MARKS_H_
#define QUIPSTER_SHELL_CHANGE_MARKS_H_

#include <QColor>
#include <QString>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text_encoding.h"
#include "pass/change_list.h"

class CMode;
class QPalette;

// Where the view marks one change of the roll it shows, in offsets of the
// text as shown (UTF-16 units). A change that wrote nothing (a deletion, an
// empty replacement, a text the strips removed) is a point: start == end.
struct CChangeMark {
  enum class Kind { kReplaced, kInserted, kDeleted };
  qsizetype start = 0;
  qsizetype end = 0;
  Kind kind = Kind::kReplaced;
  std::size_t change = 0;  // its index in the change list
  bool IsPoint() const { return start == end; }
};

// The marks of `changes`, made by a pass whose result is `bytes` in
// `encoding`, in the list's order: by start, none overlapping another.
std::vector<CChangeMark> ChangeMarks(std::string_view bytes, CTextEncoding encoding, const CChangeList& changes);

// The marks that show on the stretch from `start` to `end` (a point at
// either end too), found by binary search.
std::span<const CChangeMark> MarksAround(std::span<const CChangeMark> marks, qsizetype start, qsizetype end);
// The index of the first mark that starts after `offset`, or of the last
// that starts before it (backward); nothing where there is none.
std::optional<std::size_t> MarkAfter(std::span<const CChangeMark> marks, qsizetype offset);
std::optional<std::size_t> MarkBefore(std::span<const CChangeMark> marks, qsizetype offset);

// What a change did, for its tool tip: the rule's pattern and the action
// with its text, in the text's encoding, then where the alternative comes
// from (the mode file and its line, or the built-in mode). `mode` is the one
// the pass used.
QString ChangeDescription(const CChange& change, const CMode& mode, CTextEncoding encoding);

// The marks' colours, made from the palette so that they read in light and
// dark themes alike: a soft background for replaced and for inserted text,
// a stronger one for the thin mark of a point.
struct CChangeColours {
  QColor replaced;
  QColor inserted;
  QColor point;
};
CChangeColours ChangeColours(const QPalette& palette);

#endif  // QUIPSTER_SHELL_CHANGE_MARKS_H_
