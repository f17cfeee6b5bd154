#include "shell/quipster_view.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/quipster_doc.h"
#include "document/qt/text_display.h"
#include "engine/utf8.h"
#include "shell/text_layout.h"
#include "shell/view_accessible.h"

// The view lays its text out itself. QPlainTextEdit shapes a whole paragraph
// at once, and a file of one paragraph of a megabyte takes it most of a
// second, on opening and again on every resize. Here CLineBreaker finds the
// line breaks from cached advances in one linear pass over the text (a few
// milliseconds for a megabyte), and only the lines on screen are shaped,
// each by a QTextLayout of its own.

namespace {

// The space between the frame and the text, on every side.
constexpr int kMargin = 4;

// Ctrl+arrow and double-click look this far around the cursor for the
// boundaries of a word.
constexpr qsizetype kWordWindow = 1024;

// Text for other programs: with this platform's line ends, LF, whatever the
// file has (CR LF, CR). The text in the view stays as it is.
QString WithPlatformLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

// The scrolling area inside the view: the text, the selection, the caret,
// and the mouse and keys that move them. Nothing in it changes the text.
// Screen readers read it through CAccessibleTextSource.
class CQuipsterView::Impl final : public QAbstractScrollArea, public CAccessibleTextSource {
 public:
  explicit Impl(CQuipsterView& owner);

  // Takes `bytes`, leaving in it the bytes held before.
  void SetText(std::string& bytes, CTextEncoding encoding);
  // The same, for bytes the next SetText replaces: held, not shown.
  void SetTextBeforePass(std::string& bytes, CTextEncoding encoding);
  CTextView::CPlace Place() const;
  void ShowPlace(const CTextView::CPlace& place);
  const std::string& Bytes() const { return m_bytes; }
  CTextEncoding Encoding() const { return m_encoding; }
  const QString& Text() const { return Model().text; }
  // The decoded text and what the line breaker needs of it, whole.
  const CTextModel& Model() const;
  // The same, decoded only as far as it has been shown: the rest follows
  // as the lines are wrapped. What the wrapping and the drawing use.
  CTextModel& ShownModel() const;
  // Whether the text shows as anything at all, told without decoding it:
  // only a UTF-8 byte-order mark alone shows as nothing.
  bool ShowsAnything() const {
    if (!m_bModelPending && m_model.IsComplete()) return !m_model.text.isEmpty();
    return !m_bytes.empty() && !(m_encoding == CTextEncoding::kUtf8 && m_bytes == kUtf8ByteOrderMark);
  }
  bool HasSelection() const { return m_anchor != m_position; }
  QString Selected() const;
  void SelectAll();
  void Copy() const;

  const QString& ShownText() const override { return Model().text; }
  int CaretOffset() const override { return static_cast<int>(m_position); }
  std::pair<int, int> SelectionOffsets() const override;
  void SelectOffsets(int anchor, int caret) override;
  QRect CharacterRect(int offset) override;
  int OffsetAtPoint(QPoint screen) override;
  void ScrollToOffsets(int start, int end) override;
  std::pair<int, int> LineOffsets(int offset) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  enum class Move {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    NextLine,
    PreviousLine,
    StartOfLine,
    EndOfLine,
    StartOfText,
    EndOfText,
    NextPage,
    PreviousPage,
  };

  struct CHit {
    qsizetype position;
    bool upstream;  // at the end of a wrapped line rather than the start of the next
  };

  int WrapWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }
  // The lines wrapped so far; all of them once m_wrap is done.
  int LineCount() const {
    return static_cast<int>(std::min<std::size_t>(m_lines.size(), std::numeric_limits<int>::max()));
  }
  // All the lines there will be, guessed from those so far until all are
  // there: what the scroll bar shows.
  int ExpectedLineCount() const;
  int TopLine() const { return verticalScrollBar()->value(); }
  int VisibleLines() const;
  // Lines that fit the current width, wrapped again from the start if the
  // width changed. Only the lines asked for are wrapped at once (those on
  // screen, and those up to wherever the cursor goes); the rest follow a
  // piece at a time while the program waits for the user.
  void EnsureLines();
  void Rewrap();
  // Wraps on until every line starting at or before `position` is there,
  // and the line after it; WrapLines until there are more than `count`.
  void WrapThrough(qsizetype position);
  void WrapLines(int count);
  void WrapSome(std::size_t count, qsizetype through);
  void WrapForAWhile();
  void UpdateScrollBar();
  bool IsWrapped(int line) const;
  int LineOf(qsizetype position, bool upstream);
  QTextLayout& LineLayout(int line);
  qreal XOf(qsizetype position, bool upstream);
  CHit HitAt(int line, qreal x);
  CHit HitAt(QPoint point);

  void SetCursor(qsizetype position, bool extend, bool upstream);
  void MoveCursor(Move move, bool extend);
  // Up or Down `count` lines (a negative count up), towards the column the
  // moves started from; with `turnPage` the text scrolls as far.
  void MoveByLines(int count, bool turnPage, bool extend);
  // The part of the paragraph around `position` that words are looked for
  // in: up to kWordWindow characters on either side.
  std::pair<qsizetype, qsizetype> WordWindow(qsizetype position) const;
  qsizetype NextWordStart(qsizetype position) const;
  qsizetype PreviousWordStart(qsizetype position) const;
  void SelectWordAt(qsizetype position);
  void EnsureCursorVisible();
  void StartBlinking();
  void SelectionChanged();
  // What is selected becomes the primary selection (where the platform has
  // one), for a middle click elsewhere: after the mouse or keys select.
  void OfferPrimarySelection() const;

  CQuipsterView& m_owner;
  std::string m_bytes;
  CTextEncoding m_encoding = CTextEncoding::kCp932;
  // The decoded text; while pending, not yet decoded from m_bytes, and
  // taking its pieces from m_pieces until complete.
  mutable CTextModel m_model;
  mutable bool m_bModelPending = false;
  mutable CTextPieces m_pieces;
  CLineBreaker m_breaker;
  std::vector<CLine> m_lines;
  CWrapCursor m_wrap;      // where m_lines stop
  QBasicTimer m_wrapRest;  // wraps the rest, a piece at a time
  bool m_bLinesValid = false;
  int m_nWrappedWidth = -1;
  std::unordered_map<int, std::unique_ptr<QTextLayout>> m_layouts;  // of lines painted lately

  qsizetype m_anchor = 0;
  qsizetype m_position = 0;
  bool m_bUpstream = false;
  qreal m_goalX = -1;  // where Up and Down aim, while they repeat

  bool m_bSelecting = false;  // a left-button drag
  QPoint m_lastMouse;
  QBasicTimer m_autoScroll;
  QBasicTimer m_blink;
  bool m_bCaretOn = false;

  bool m_bCopyAvailable = false;
  bool m_bSelectAllAvailable = false;
  std::pair<qsizetype, qsizetype> m_notifiedSelection{-1, -1};  // as screen readers were last told; none yet
};

CQuipsterView::Impl::Impl(CQuipsterView& owner) : QAbstractScrollArea(&owner), m_owner(owner) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always there, so that the width, and with it the wrapping, never depends
  // on the wrapping.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  m_breaker.SetFont(font(), viewport());
  UpdateScrollBar();
  // Screen readers may have asked for the view while it was being built,
  // and been given the interface of a plain scrolling area, which the
  // toolkit keeps: drop that one, so that the next question finds the text.
  InstallAccessibility();
  if (QAccessible::isActive()) {
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(this); early && !early->textInterface()) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
  }
  setAccessibleName(QString::fromUtf8("本文"));
}

void CQuipsterView::Impl::SetText(std::string& bytes, CTextEncoding encoding) {
  // What may run out of memory comes first: failing, the view keeps its text.
  if (isVisible()) {
    // Shown at once, so decoded at once, before anything changes.
    CTextModel model;
    model.Assign(DecodeText(bytes, encoding));
    QString old = QAccessible::isActive() ? Model().text : QString();
    m_bytes.swap(bytes);
    m_model = std::move(model);
    m_bModelPending = false;
    NotifyTextReplaced(this, old, m_model.text);
  } else {
    // Not shown yet: decoded when first asked for, so that a text replaced
    // before it is ever shown (the file as read, before the pass) costs
    // nothing.
    m_bytes.swap(bytes);
    m_bModelPending = true;
  }
  m_encoding = encoding;
  m_anchor = m_position = 0;
  m_bUpstream = false;
  m_goalX = -1;
  m_bSelecting = false;
  m_autoScroll.stop();
  m_bLinesValid = false;
  m_layouts.clear();
  m_lines.clear();
  m_wrap = CWrapCursor();
  m_wrapRest.stop();
  verticalScrollBar()->setValue(0);
  if (isVisible()) EnsureLines();
  viewport()->update();
  SelectionChanged();
}

void CQuipsterView::Impl::SetTextBeforePass(std::string& bytes, CTextEncoding encoding) {
  if (!isVisible()) {
    SetText(bytes, encoding);  // nothing shown, nobody told
    return;
  }
  // What is shown stays, decoded whole, so that it no longer reads from the
  // bytes that go; the place, the selection and the lines stay with it.
  ShownModel().Complete();
  m_bytes.swap(bytes);
  m_encoding = encoding;
}

const CTextModel& CQuipsterView::Impl::Model() const {
  CTextModel& model = ShownModel();
  model.Complete();
  return model;
}

CTextModel& CQuipsterView::Impl::ShownModel() const {
  if (!m_bModelPending) return m_model;
  m_bModelPending = false;
  QString old = QAccessible::isActive() ? m_model.text : QString();
  constexpr std::size_t kPieceBytes = 64 * 1024;
  m_pieces = CTextPieces(m_bytes, m_encoding);
  const auto nextPiece = [this](QString& text) {
    try {
      return m_pieces.DecodeMore(text, kPieceBytes);
    } catch (const std::bad_alloc&) {
      // Out of memory in the middle of drawing: the text shows only as far
      // as it was decoded, its bytes kept, rather than the program ending.
      return false;
    }
  };
  try {
    m_model.Assign(nextPiece, static_cast<qsizetype>(m_bytes.size()));
  } catch (const std::bad_alloc&) {
    m_model.Assign(QString());
  }
  // Screen readers are told of the new text whole.
  if (QAccessible::isActive()) {
    m_model.Complete();
    NotifyTextReplaced(const_cast<Impl*>(this), old, m_model.text);
  }
  return m_model;
}

QString CQuipsterView::Impl::Selected() const {
  const qsizetype from = std::min(m_anchor, m_position);
  return Model().text.mid(from, std::max(m_anchor, m_position) - from);
}

void CQuipsterView::Impl::SelectAll() {
  m_anchor = 0;
  m_position = Model().text.size();
  m_bUpstream = false;
  m_goalX = -1;
  viewport()->update();
  SelectionChanged();
  OfferPrimarySelection();
}

void CQuipsterView::Impl::Copy() const {
  if (HasSelection()) QGuiApplication::clipboard()->setText(WithPlatformLineEnds(Selected()));
}

int CQuipsterView::Impl::VisibleLines() const {
  return std::max(1, (viewport()->height() - 2 * kMargin) / m_breaker.LineHeight());
}

void CQuipsterView::Impl::EnsureLines() {
  if (!m_bLinesValid || m_nWrappedWidth != WrapWidth()) Rewrap();
}

void CQuipsterView::Impl::Rewrap() {
  // The line at the top stays at the top.
  qsizetype topText = 0;
  if (m_bLinesValid) {
    WrapLines(TopLine());
    if (!m_lines.empty()) topText = m_lines[static_cast<std::size_t>(std::min(TopLine(), LineCount() - 1))].start;
  }
  ShownModel();  // decoding, if it was not
  m_nWrappedWidth = WrapWidth();
  m_lines.clear();
  m_wrap = CWrapCursor();
  m_bLinesValid = true;
  m_layouts.clear();
  const int top = LineOf(topText, false);
  WrapLines(top + VisibleLines());
  UpdateScrollBar();
  verticalScrollBar()->setValue(top);
  viewport()->update();
}

void CQuipsterView::Impl::WrapThrough(qsizetype position) { WrapSome(0, position); }

void CQuipsterView::Impl::WrapLines(int count) { WrapSome(static_cast<std::size_t>(std::max(0, count)), -1); }

void CQuipsterView::Impl::WrapSome(std::size_t count, qsizetype through) {
  if (!m_bLinesValid || m_wrap.done) return;
  const std::size_t before = m_lines.size();
  m_breaker.WrapMore(m_model, m_nWrappedWidth, m_wrap, m_lines, count, through);
  if (m_wrap.done) {
    m_wrapRest.stop();
  } else if (!m_wrapRest.isActive()) {
    m_wrapRest.start(0, this);
  }
  // The scroll bar follows at the end, and when lines asked for at once
  // (the end of the text, say) pass the guess it was given.
  if (m_lines.size() != before && (m_wrap.done || LineCount() > verticalScrollBar()->maximum() + VisibleLines())) {
    UpdateScrollBar();
  }
}

// A few milliseconds of wrapping, so that keys and the mouse wait no longer
// than that; the scroll bar follows.
void CQuipsterView::Impl::WrapForAWhile() {
  constexpr qint64 kSliceNs = 4'000'000;
  QElapsedTimer slice;
  slice.start();
  while (!m_wrap.done && slice.nsecsElapsed() < kSliceNs) WrapLines(LineCount() + 64);
  UpdateScrollBar();
}

int CQuipsterView::Impl::ExpectedLineCount() const {
  if (m_wrap.done || m_wrap.start <= 0) return LineCount();
  // The share wrapped of the text decoded, times the share decoded.
  const double decodedShare = m_model.IsComplete() ? 1.0 : m_pieces.DecodedShare();
  const double wrappedShare =
      static_cast<double>(m_wrap.start) / static_cast<double>(m_model.text.size()) * decodedShare;
  const double expected = static_cast<double>(m_lines.size()) / wrappedShare;
  return static_cast<int>(std::clamp<double>(expected, LineCount() + 1, std::numeric_limits<int>::max()));
}

void CQuipsterView::Impl::UpdateScrollBar() {
  const int page = VisibleLines();
  QScrollBar* const bar = verticalScrollBar();
  bar->setSingleStep(1);
  bar->setPageStep(page);
  bar->setRange(0, std::max(0, ExpectedLineCount() - page));
}

bool CQuipsterView::Impl::IsWrapped(int line) const {
  const auto next = static_cast<std::size_t>(line) + 1;
  return next < m_lines.size() && m_lines[next].start == m_lines[next - 1].end;
}

int CQuipsterView::Impl::LineOf(qsizetype position, bool upstream) {
  WrapThrough(position);
  if (m_lines.empty()) return 0;
  const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                                      [](qsizetype at, const CLine& line) { return at < line.start; });
  int line = static_cast<int>(std::max<std::ptrdiff_t>(0, after - m_lines.begin() - 1));
  if (upstream && line > 0 && m_lines[static_cast<std::size_t>(line)].start == position && IsWrapped(line - 1)) --line;
  return line;
}

QTextLayout& CQuipsterView::Impl::LineLayout(int line) {
  std::unique_ptr<QTextLayout>& layout = m_layouts[line];
  if (!layout) {
    layout = m_breaker.LayOut(m_model.text, m_lines[static_cast<std::size_t>(line)]);  // a line wrapped, so decoded
    if (m_layouts.size() > 1024) {  // far more than a screen: forget the others
      std::unique_ptr<QTextLayout> kept = std::move(layout);
      m_layouts.clear();
      return *(m_layouts[line] = std::move(kept));
    }
  }
  return *layout;
}

qreal CQuipsterView::Impl::XOf(qsizetype position, bool upstream) {
  const int line = LineOf(position, upstream);
  const CLine& range = m_lines[static_cast<std::size_t>(line)];
  return LineLayout(line).lineAt(0).cursorToX(static_cast<int>(position - range.start));
}

CQuipsterView::Impl::CHit CQuipsterView::Impl::HitAt(int line, qreal x) {
  WrapLines(line + 1);
  line = std::clamp(line, 0, LineCount() - 1);
  const CLine& range = m_lines[static_cast<std::size_t>(line)];
  const int column = LineLayout(line).lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
  const qsizetype position = range.start + std::clamp<qsizetype>(column, 0, range.end - range.start);
  return {position, position == range.end && position > range.start && IsWrapped(line)};
}

CQuipsterView::Impl::CHit CQuipsterView::Impl::HitAt(QPoint point) {
  const int offset = point.y() - kMargin;
  const int row = offset >= 0 ? offset / m_breaker.LineHeight() : -1 - (-offset - 1) / m_breaker.LineHeight();
  return HitAt(TopLine() + row, point.x() - kMargin);
}

void CQuipsterView::Impl::SetCursor(qsizetype position, bool extend, bool upstream) {
  m_position = position;
  if (!extend) m_anchor = position;
  m_bUpstream = upstream;
  EnsureCursorVisible();
  StartBlinking();
  viewport()->update();
  SelectionChanged();
}

std::pair<qsizetype, qsizetype> CQuipsterView::Impl::WordWindow(qsizetype position) const {
  const QChar* const chars = Model().text.constData();
  const qsizetype size = Model().text.size();
  qsizetype low = position;
  while (low > 0 && position - low < kWordWindow && !CTextModel::IsLineEnd(chars[low - 1])) --low;
  qsizetype high = position;
  while (high < size && high - position < kWordWindow && !CTextModel::IsLineEnd(chars[high])) ++high;
  return {low, high};
}

qsizetype CQuipsterView::Impl::NextWordStart(qsizetype position) const {
  const auto [low, high] = WordWindow(position);
  if (position == high) return position;
  const QChar* const chars = Model().text.constData();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, chars + low, high - low);
  finder.setPosition(position - low);
  qsizetype at = finder.toNextBoundary();
  while (at != -1 && low + at < high && chars[low + at].isSpace()) at = finder.toNextBoundary();
  return at == -1 ? high : low + at;
}

qsizetype CQuipsterView::Impl::PreviousWordStart(qsizetype position) const {
  const auto [low, high] = WordWindow(position);
  if (position == low) return position;
  const QChar* const chars = Model().text.constData();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, chars + low, high - low);
  finder.setPosition(position - low);
  qsizetype at = finder.toPreviousBoundary();
  while (at > 0 && chars[low + at].isSpace()) at = finder.toPreviousBoundary();
  return at == -1 ? low : low + at;
}

void CQuipsterView::Impl::SelectWordAt(qsizetype position) {
  const auto [low, high] = WordWindow(position);
  if (low == high) return;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, Model().text.constData() + low, high - low);
  qsizetype start = position;
  qsizetype end = position;
  finder.setPosition(position - low);
  if (position == high) {
    start = low + std::max<qsizetype>(0, finder.toPreviousBoundary());
  } else {
    if (!finder.isAtBoundary()) start = low + std::max<qsizetype>(0, finder.toPreviousBoundary());
    finder.setPosition(position - low);
    const qsizetype next = finder.toNextBoundary();
    end = next == -1 ? high : low + next;
  }
  m_anchor = start;
  SetCursor(end, true, end > start);  // a word that ends a wrapped line keeps the cursor on that line
}

void CQuipsterView::Impl::MoveCursor(Move move, bool extend) {
  EnsureLines();
  const qsizetype size = Model().text.size();
  const int line = LineOf(m_position, m_bUpstream);
  const CLine& range = m_lines[static_cast<std::size_t>(line)];
  const bool vertical =
      move == Move::NextLine || move == Move::PreviousLine || move == Move::NextPage || move == Move::PreviousPage;
  if (!vertical) m_goalX = -1;

  // An arrow without Shift leaves a selection at the side it points to.
  if (!extend && HasSelection() && (move == Move::NextChar || move == Move::PreviousChar)) {
    const qsizetype to = move == Move::NextChar ? std::max(m_anchor, m_position) : std::min(m_anchor, m_position);
    SetCursor(to, false, false);
    return;
  }

  switch (move) {
    case Move::NextChar: {
      const int downstream = LineOf(m_position, false);
      const CLine& here = m_lines[static_cast<std::size_t>(downstream)];
      if (m_position < here.end) {
        SetCursor(m_position + 1, extend, false);
      } else if (static_cast<std::size_t>(downstream) + 1 < m_lines.size()) {
        SetCursor(m_lines[static_cast<std::size_t>(downstream) + 1].start, extend, false);  // over the line end
      } else {
        SetCursor(m_position, extend, false);
      }
      return;
    }
    case Move::PreviousChar: {
      const int downstream = LineOf(m_position, false);
      const CLine& here = m_lines[static_cast<std::size_t>(downstream)];
      if (m_position > here.start) {
        SetCursor(m_position - 1, extend, false);
      } else if (downstream > 0) {
        const qsizetype previousEnd = m_lines[static_cast<std::size_t>(downstream) - 1].end;
        SetCursor(previousEnd < m_position ? previousEnd : m_position - 1, extend, false);
      } else {
        SetCursor(m_position, extend, false);
      }
      return;
    }
    case Move::NextWord: {
      const qsizetype to = NextWordStart(m_position);
      if (to == m_position) {
        MoveCursor(Move::NextChar, extend);  // from the end of a paragraph to the next
      } else {
        SetCursor(to, extend, false);
      }
      return;
    }
    case Move::PreviousWord: {
      const qsizetype to = PreviousWordStart(m_position);
      if (to == m_position) {
        MoveCursor(Move::PreviousChar, extend);
      } else {
        SetCursor(to, extend, false);
      }
      return;
    }
    case Move::StartOfLine:
      SetCursor(range.start, extend, false);
      return;
    case Move::EndOfLine:
      SetCursor(range.end, extend, IsWrapped(line) && range.end > range.start);
      return;
    case Move::StartOfText:
      SetCursor(0, extend, false);
      return;
    case Move::EndOfText:
      SetCursor(size, extend, false);
      return;
    case Move::NextLine:
      MoveByLines(1, false, extend);
      return;
    case Move::PreviousLine:
      MoveByLines(-1, false, extend);
      return;
    case Move::NextPage:
      MoveByLines(VisibleLines(), true, extend);
      return;
    case Move::PreviousPage:
      MoveByLines(-VisibleLines(), true, extend);
      return;
  }
}

void CQuipsterView::Impl::MoveByLines(int count, bool turnPage, bool extend) {
  // Repeated, the moves aim at the column the first one started from.
  if (m_goalX < 0) m_goalX = XOf(m_position, m_bUpstream);
  const qreal goal = m_goalX;
  const int target = LineOf(m_position, m_bUpstream) + count;
  WrapLines(target + 1);
  // The page turns with the cursor, which stays where it was on screen.
  if (turnPage) verticalScrollBar()->setValue(TopLine() + count);
  if (target < 0) {
    SetCursor(0, extend, false);
  } else if (target >= LineCount()) {
    SetCursor(Model().text.size(), extend, false);
  } else {
    const CHit hit = HitAt(target, goal);
    SetCursor(hit.position, extend, hit.upstream);
  }
  m_goalX = goal;
}

void CQuipsterView::Impl::EnsureCursorVisible() {
  if (!m_bLinesValid) return;
  const int line = LineOf(m_position, m_bUpstream);
  const int top = TopLine();
  const int page = VisibleLines();
  if (line < top) {
    verticalScrollBar()->setValue(line);
  } else if (line >= top + page) {
    verticalScrollBar()->setValue(line - page + 1);
  }
}

void CQuipsterView::Impl::StartBlinking() {
  m_bCaretOn = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash > 0) {
    m_blink.start(flash / 2, this);
  } else {
    m_blink.stop();
  }
}

void CQuipsterView::Impl::SelectionChanged() {
  NotifyCaretMoved(this, CaretOffset());
  // A caret moving without a selection selects nothing new.
  const std::pair<qsizetype, qsizetype> selection =
      HasSelection() ? std::pair{std::min(m_anchor, m_position), std::max(m_anchor, m_position)}
                     : std::pair<qsizetype, qsizetype>{-1, -1};
  if (selection != m_notifiedSelection) {
    m_notifiedSelection = selection;
    const auto [start, end] = SelectionOffsets();
    NotifySelectionChanged(this, start, end);
  }
  const bool copy = HasSelection();
  const bool selectAll = ShowsAnything();
  if (copy != m_bCopyAvailable) {
    m_bCopyAvailable = copy;
    emit m_owner.CopyAvailable(copy);
  }
  if (selectAll != m_bSelectAllAvailable) {
    m_bSelectAllAvailable = selectAll;
    emit m_owner.SelectAllAvailable(selectAll);
  }
}

void CQuipsterView::Impl::OfferPrimarySelection() const {
  QClipboard* const clipboard = QGuiApplication::clipboard();
  if (HasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(WithPlatformLineEnds(Selected()), QClipboard::Selection);
  }
}

std::pair<int, int> CQuipsterView::Impl::SelectionOffsets() const {
  return {static_cast<int>(std::min(m_anchor, m_position)), static_cast<int>(std::max(m_anchor, m_position))};
}

void CQuipsterView::Impl::SelectOffsets(int anchor, int caret) {
  EnsureLines();
  m_anchor = anchor;
  m_goalX = -1;
  SetCursor(caret, true, false);
  OfferPrimarySelection();
}

QRect CQuipsterView::Impl::CharacterRect(int offset) {
  EnsureLines();
  if (m_lines.empty()) return QRect();
  const int line = LineOf(offset, false);
  const CLine& range = m_lines[static_cast<std::size_t>(line)];
  const qreal left = XOf(offset, false);
  // A line end shows as a blank's width.
  const qreal right = offset < range.end ? XOf(offset + 1, false) : left + m_breaker.SpaceWidth();
  const QRect rect(kMargin + static_cast<int>(left), kMargin + (line - TopLine()) * m_breaker.LineHeight(),
                   std::max(1, static_cast<int>(std::ceil(right - left))), m_breaker.LineHeight());
  return rect.translated(viewport()->mapToGlobal(QPoint(0, 0)));
}

int CQuipsterView::Impl::OffsetAtPoint(QPoint screen) {
  EnsureLines();
  const QPoint at = viewport()->mapFromGlobal(screen);
  if (m_lines.empty() || !viewport()->rect().contains(at)) return -1;
  return static_cast<int>(HitAt(at).position);
}

void CQuipsterView::Impl::ScrollToOffsets(int start, int end) {
  EnsureLines();
  const int first = LineOf(start, false);
  const int last = LineOf(end, false);
  if (first < TopLine() || last >= TopLine() + VisibleLines()) verticalScrollBar()->setValue(first);
}

std::pair<int, int> CQuipsterView::Impl::LineOffsets(int offset) {
  EnsureLines();
  if (m_lines.empty()) return {0, 0};
  const auto line = static_cast<std::size_t>(LineOf(offset, false));
  const qsizetype end = line + 1 < m_lines.size() ? m_lines[line + 1].start : Model().text.size();
  return {static_cast<int>(m_lines[line].start), static_cast<int>(end)};
}

CTextView::CPlace CQuipsterView::Impl::Place() const {
  if (!m_bLinesValid || m_lines.empty()) return {};
  const QString& text = m_model.text;  // decoded as far as the lines go
  const qsizetype top = m_lines[static_cast<std::size_t>(std::min(TopLine(), LineCount() - 1))].start;
  CTextView::CPlace place;
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i < top; ++i) {
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
      ++place.line;
      lineStart = i + 1;
    }
  }
  const auto first = std::upper_bound(m_lines.begin(), m_lines.end(), lineStart,
                                      [](qsizetype at, const CLine& line) { return at < line.start; });
  place.row = static_cast<std::size_t>(std::max(0, TopLine() - static_cast<int>(first - m_lines.begin() - 1)));
  return place;
}

void CQuipsterView::Impl::ShowPlace(const CTextView::CPlace& place) {
  if (!isVisible()) return;
  EnsureLines();
  // The start of that line, or of the last one.
  const QString& text = Model().text;
  qsizetype start = 0;
  for (std::size_t line = 0; line < place.line;) {
    qsizetype end = start;
    while (end < text.size() && !CTextModel::IsLineEnd(text[end])) ++end;
    if (end == text.size()) break;
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    ++line;
  }
  qsizetype end = start;
  while (end < text.size() && !CTextModel::IsLineEnd(text[end])) ++end;
  const int first = LineOf(start, false);
  const auto rows = static_cast<std::size_t>(LineOf(end, false) - first);
  const int top = first + static_cast<int>(std::min(place.row, rows));
  WrapLines(top + VisibleLines());
  UpdateScrollBar();
  verticalScrollBar()->setValue(top);
  m_goalX = -1;
  SetCursor(m_lines[static_cast<std::size_t>(top)].start, false, false);
}

void CQuipsterView::Impl::paintEvent(QPaintEvent* event) {
  EnsureLines();
  WrapLines(TopLine() + VisibleLines() + 1);
  QPainter painter(viewport());
  const QPalette& colors = palette();
  painter.setPen(colors.color(QPalette::Text));
  const int height = m_breaker.LineHeight();
  const int top = TopLine();
  const QRect area = event->rect();
  const int first = top + std::max(0, (area.top() - kMargin) / height);
  const int last = std::min(LineCount() - 1, top + std::max(0, (area.bottom() - kMargin) / height));
  const qsizetype from = std::min(m_anchor, m_position);
  const qsizetype to = std::max(m_anchor, m_position);

  QTextLayout::FormatRange selection;
  selection.format.setBackground(colors.brush(QPalette::Highlight));
  selection.format.setForeground(colors.brush(QPalette::HighlightedText));
  for (int line = first; line <= last; ++line) {
    const CLine& range = m_lines[static_cast<std::size_t>(line)];
    const int y = kMargin + (line - top) * height;
    QTextLayout& layout = LineLayout(line);
    const QTextLine text = layout.lineAt(0);
    QList<QTextLayout::FormatRange> selections;
    if (from < range.end && to > range.start) {
      selection.start = static_cast<int>(std::max(from, range.start) - range.start);
      selection.length = static_cast<int>(std::min(to, range.end) - range.start) - selection.start;
      selections.append(selection);
    }
    layout.draw(&painter, QPointF(kMargin, y + m_breaker.Ascent() - text.ascent()), selections);
    // A selected line end shows as a space's width of selection.
    const bool endsParagraph = static_cast<std::size_t>(line) + 1 < m_lines.size() && !IsWrapped(line);
    if (endsParagraph && from <= range.end && to > range.end) {
      const qreal x = kMargin + text.cursorToX(static_cast<int>(range.end - range.start));
      painter.fillRect(QRectF(x, y, std::max<qreal>(m_breaker.SpaceWidth(), 1), height),
                       colors.brush(QPalette::Highlight));
    }
  }

  if (hasFocus() && m_bCaretOn) {
    const int line = LineOf(m_position, m_bUpstream);
    if (line >= first && line <= last) {
      const qreal x = std::min<qreal>(kMargin + XOf(m_position, m_bUpstream), viewport()->width() - 1);
      painter.fillRect(QRectF(x, kMargin + (line - top) * height, 1, height), colors.brush(QPalette::Text));
    }
  }
}

void CQuipsterView::Impl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (!isVisible()) return;
  EnsureLines();
  UpdateScrollBar();
}

void CQuipsterView::Impl::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  EnsureLines();
}

void CQuipsterView::Impl::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    m_breaker.SetFont(font(), viewport());
    m_layouts.clear();
    if (m_bLinesValid && isVisible()) {
      Rewrap();  // keeps the line at the top, and sets the steps of the scroll bar for the new height
    } else {
      m_bLinesValid = false;
    }
    viewport()->update();
  }
}

void CQuipsterView::Impl::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    Copy();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SelectAll();
    return;
  }
  struct CBinding {
    QKeySequence::StandardKey key;
    Move move;
    bool extend;
  };
  static constexpr CBinding kBindings[] = {
      {QKeySequence::MoveToNextChar, Move::NextChar, false},
      {QKeySequence::SelectNextChar, Move::NextChar, true},
      {QKeySequence::MoveToPreviousChar, Move::PreviousChar, false},
      {QKeySequence::SelectPreviousChar, Move::PreviousChar, true},
      {QKeySequence::MoveToNextWord, Move::NextWord, false},
      {QKeySequence::SelectNextWord, Move::NextWord, true},
      {QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
      {QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
      {QKeySequence::MoveToNextLine, Move::NextLine, false},
      {QKeySequence::SelectNextLine, Move::NextLine, true},
      {QKeySequence::MoveToPreviousLine, Move::PreviousLine, false},
      {QKeySequence::SelectPreviousLine, Move::PreviousLine, true},
      {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
      {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
      {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
      {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
      {QKeySequence::MoveToStartOfDocument, Move::StartOfText, false},
      {QKeySequence::SelectStartOfDocument, Move::StartOfText, true},
      {QKeySequence::MoveToEndOfDocument, Move::EndOfText, false},
      {QKeySequence::SelectEndOfDocument, Move::EndOfText, true},
      {QKeySequence::MoveToNextPage, Move::NextPage, false},
      {QKeySequence::SelectNextPage, Move::NextPage, true},
      {QKeySequence::MoveToPreviousPage, Move::PreviousPage, false},
      {QKeySequence::SelectPreviousPage, Move::PreviousPage, true},
  };
  for (const CBinding& binding : kBindings) {
    if (event->matches(binding.key)) {
      MoveCursor(binding.move, binding.extend);
      if (binding.extend) OfferPrimarySelection();
      return;
    }
  }
  // Shift+F10 opens the context menu, as the menu key does.
  if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    const QPoint corner = viewport()->mapToGlobal(QPoint(0, 0));
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), corner);
    contextMenuEvent(&menu);
    return;
  }
  // Typing, pasting, deleting, undoing: the text never changes.
  event->ignore();
}

void CQuipsterView::Impl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EnsureLines();
  m_goalX = -1;
  const CHit hit = HitAt(event->position().toPoint());
  SetCursor(hit.position, (event->modifiers() & Qt::ShiftModifier) != 0, hit.upstream);
  m_bSelecting = true;
  m_lastMouse = event->position().toPoint();
}

void CQuipsterView::Impl::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bSelecting || !(event->buttons() & Qt::LeftButton)) return;
  m_lastMouse = event->position().toPoint();
  const CHit hit = HitAt(m_lastMouse);
  SetCursor(hit.position, true, hit.upstream);
  const bool outside = m_lastMouse.y() < 0 || m_lastMouse.y() >= viewport()->height();
  if (outside && !m_autoScroll.isActive()) {
    m_autoScroll.start(50, this);
  } else if (!outside) {
    m_autoScroll.stop();
  }
}

void CQuipsterView::Impl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_bSelecting) return;
  m_bSelecting = false;
  m_autoScroll.stop();
  OfferPrimarySelection();
}

void CQuipsterView::Impl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EnsureLines();
  SelectWordAt(HitAt(event->position().toPoint()).position);
  m_bSelecting = false;
  OfferPrimarySelection();
}

void CQuipsterView::Impl::contextMenuEvent(QContextMenuEvent* event) {
  const QList<QAction*>& actions = m_owner.ContextMenuActions();
  if (actions.isEmpty()) {
    event->ignore();
    return;
  }
  // From the keyboard, at the caret rather than wherever the mouse is.
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard && m_bLinesValid) {
    const int line = LineOf(m_position, m_bUpstream) - TopLine();
    const int height = m_breaker.LineHeight();
    const QPoint caret(kMargin + static_cast<int>(XOf(m_position, m_bUpstream)), kMargin + (line + 1) * height);
    if (viewport()->rect().contains(caret)) at = viewport()->mapToGlobal(caret);
  }
  QMenu menu(this);
  menu.addActions(actions);
  menu.exec(at);
}

void CQuipsterView::Impl::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  StartBlinking();
  viewport()->update();
}

void CQuipsterView::Impl::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  m_blink.stop();
  viewport()->update();
}

void CQuipsterView::Impl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_blink.timerId()) {
    m_bCaretOn = !m_bCaretOn;
    viewport()->update();
  } else if (event->timerId() == m_wrapRest.timerId()) {
    WrapForAWhile();
  } else if (event->timerId() == m_autoScroll.timerId()) {
    // The mouse is held above or below the text: one line a tick towards it.
    const CHit hit = HitAt(m_lastMouse);
    SetCursor(hit.position, true, hit.upstream);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void CQuipsterView::Impl::scrollContentsBy(int, int) { viewport()->update(); }

CQuipsterView::CQuipsterView(QWidget* parent) : QWidget(parent), m_pImpl(new Impl(*this)) {
  auto* const layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pImpl);
  setFocusProxy(m_pImpl);
}

CQuipsterView::~CQuipsterView() { delete m_pImpl; }

const std::string& CQuipsterView::GetText() const { return m_pImpl->Bytes(); }

std::string CQuipsterView::SetText(std::string text, CTextEncoding encoding) {
  m_pImpl->SetText(text, encoding);
  emit EncodingShown(encoding);
  return text;
}

std::string CQuipsterView::SetTextBeforePass(std::string text, CTextEncoding encoding) {
  m_pImpl->SetTextBeforePass(text, encoding);
  return text;
}

CTextView::CPlace CQuipsterView::Place() const { return m_pImpl->Place(); }

void CQuipsterView::ShowPlace(const CPlace& place) { m_pImpl->ShowPlace(place); }

CTextEncoding CQuipsterView::Encoding() const { return m_pImpl->Encoding(); }

void CQuipsterView::OnInitialUpdate() {
  // The document answers true only the first time; the view itself never
  // edits, so it has no state to turn.
  if (m_pDocument != nullptr) m_pDocument->OnViewInitialUpdate();
  m_pImpl->viewport()->update();
}

void CQuipsterView::Copy() { m_pImpl->Copy(); }

void CQuipsterView::SelectAll() { m_pImpl->SelectAll(); }

bool CQuipsterView::CanCopy() const { return m_pImpl->HasSelection(); }

bool CQuipsterView::CanSelectAll() const { return m_pImpl->ShowsAnything(); }

QString CQuipsterView::DisplayedText() const { return m_pImpl->Text(); }

QString CQuipsterView::SelectedText() const { return m_pImpl->Selected(); }

void CQuipsterView::SetContextMenuActions(QList<QAction*> actions) { m_contextActions = std::move(actions); }
