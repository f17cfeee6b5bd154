/*
 * Turns the byte ranges recorded for a pass's changes into marks on the decoded text, finds marks
 * by position, and makes their tool tips and colours. ChangeMarks() puts the marks in ascending
 * order, and the three searches rely on that order because they are binary. A mark keeps the index
 * of its change, which leads back to the change ChangeDescription() explains. Nothing is kept
 * between calls.
 */
#include "shell/change_marks.h"

#include <QFile>
#include <QPalette>
#include <algorithm>

#include "document/qt/text_display.h"
#include "engine/mode.h"
#include "engine/mode_rule.h"
#include "resources/ui_texts.h"

namespace {

CChangeMark::Kind KindOf(const CChange& change) {
  switch (change.action) {
    case CModeRule::actionInsertBefore:
    case CModeRule::actionInsertAfter: return CChangeMark::Kind::kInserted;
    case CModeRule::actionDelete: return CChangeMark::Kind::kDeleted;
    default: return CChangeMark::Kind::kReplaced;
  }
}

QString Shown(std::string_view bytes, CTextEncoding encoding) { return DecodeText(bytes, encoding); }

// `share` of the way from `from` to `to`.
QColor Mixed(const QColor& from, const QColor& to, double share) {
  // The cast cuts off the fraction, so adding 0.5 rounds to the nearest: 0.3 of the way from 255
  // to 176 is 231.3, which gives 231.
  const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

}  // namespace

std::vector<CChangeMark> ChangeMarks(std::string_view bytes, CTextEncoding encoding, const CChangeList& changes) {
  // Every change's start and end, ascending: the list never goes back.
  std::vector<std::size_t> offsets;
  offsets.reserve(changes.size() * 2);
  for (const CChange& change : changes) {
    // A change that starts before the last end is moved up to it: after one from 0 to 4, one at 2
    // with length 5 becomes 4 to 7. One that lies wholly before that end becomes a point there.
    const std::size_t start = std::max(change.outputOffset, offsets.empty() ? 0 : offsets.back());
    offsets.push_back(start);
    offsets.push_back(std::max(start, change.outputOffset + change.outputLength));
  }
  // Gives two units for each change, the start at 2 * i and the end at 2 * i + 1, so the loop
  // above must not leave out a change.
  const std::vector<qsizetype> units = DecodedOffsets(bytes, encoding, offsets);
  std::vector<CChangeMark> marks;
  marks.reserve(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // An empty output counts as deleted whatever the action was, for example an insertion whose
    // text the strips removed.
    const CChangeMark::Kind kind = changes[i].outputLength == 0 ? CChangeMark::Kind::kDeleted : KindOf(changes[i]);
    marks.push_back({units[2 * i], units[2 * i + 1], kind, i});
  }
  return marks;
}

std::span<const CChangeMark> MarksAround(std::span<const CChangeMark> marks, qsizetype start, qsizetype end) {
  // Ends ascend as starts do, so both can be searched. With marks 0-4, 4-7 and 9-9, the stretch
  // from 7 to 9 gives the last two, as touching is enough.
  const auto first = std::lower_bound(marks.begin(), marks.end(), start,
                                      [](const CChangeMark& mark, qsizetype at) { return mark.end < at; });
  const auto last =
      std::upper_bound(first, marks.end(), end, [](qsizetype at, const CChangeMark& mark) { return at < mark.start; });
  return {first, last};
}

std::optional<std::size_t> MarkAfter(std::span<const CChangeMark> marks, qsizetype offset) {
  // Strictly after, so that stepping from a mark's own start moves on: with starts 0, 4 and 9,
  // offset 4 gives index 2 here and index 0 in MarkBefore().
  const auto found = std::upper_bound(marks.begin(), marks.end(), offset,
                                      [](qsizetype at, const CChangeMark& mark) { return at < mark.start; });
  if (found == marks.end()) return std::nullopt;
  return static_cast<std::size_t>(found - marks.begin());
}

std::optional<std::size_t> MarkBefore(std::span<const CChangeMark> marks, qsizetype offset) {
  const auto found = std::lower_bound(marks.begin(), marks.end(), offset,
                                      [](const CChangeMark& mark, qsizetype at) { return mark.start < at; });
  if (found == marks.begin()) return std::nullopt;
  return static_cast<std::size_t>(found - marks.begin()) - 1;
}

QString ChangeDescription(const CChange& change, const CMode& mode, CTextEncoding encoding) {
  const std::vector<CModeRule>& rules = mode.GetRules();
  // The rule's index is tested first because the second test uses it. A change that doesn't fit
  // this mode gets an empty description.
  if (change.rule >= rules.size() || change.alternative >= rules[change.rule].GetTexts().size()) return QString();
  const CModeRule& rule = rules[change.rule];
  const QString pattern = Shown(rule.GetPattern(), encoding);
  const std::string& written = rule.GetTexts()[change.alternative];
  const QString text = Shown(written, encoding);
  QString what;
  switch (change.action) {
    // Passing both texts to one arg() call fills both places at once, so a "%2" inside the pattern
    // is not taken for a place to fill.
    case CModeRule::actionInsertBefore: what = QString::fromUtf8(ui::kChangeInsertedBefore).arg(pattern, text); break;
    case CModeRule::actionInsertAfter: what = QString::fromUtf8(ui::kChangeInsertedAfter).arg(pattern, text); break;
    case CModeRule::actionDelete: what = QString::fromUtf8(ui::kChangeDeleted).arg(pattern); break;
    default: what = QString::fromUtf8(ui::kChangeReplaced).arg(pattern, text); break;
  }
  const QString from = change.modeLine > 0
                           ? QString::fromUtf8(ui::kChangeModeLine)
                                 .arg(QFile::decodeName(QByteArray::fromStdString(mode.GetPath())))
                                 .arg(change.modeLine)
                           : QString::fromUtf8(ui::kChangeBuiltInMode).arg(Shown(mode.GetName(), encoding));
  QString description = what + QLatin1Char('\n') + from;
  // The strips took away some or all of what the rule wrote.
  const bool writes = change.action != CModeRule::actionDelete;
  if (writes && change.outputLength < written.size())
    description += QLatin1Char('\n') + QString::fromUtf8(ui::kChangeStripped);
  return description;
}

CChangeColours ChangeColours(const QPalette& palette) {
  // A fixed hue each, taken a part of the way from the text's background,
  // so that the text's own colour stays as readable on them as on it.
  const QColor base = palette.color(QPalette::Base);
  const bool dark = base.lightness() < 128;
  const double soft = dark ? 0.35 : 0.3;
  // The point's red lighter on a dark background, as thin as it is.
  const QColor point = dark ? Mixed(base, QColor(255, 100, 100), 0.9) : Mixed(base, QColor(220, 30, 30), 0.85);
  return {Mixed(base, QColor(255, 176, 0), soft), Mixed(base, QColor(0, 190, 90), soft), point};
}
