#include "shell/quipster_view.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

#include "document/quipster_doc.h"
#include "shell/caret_model.h"
#include "shell/change_marks.h"
#include "shell/text_finder.h"
#include "shell/view_accessible.h"
#include "shell/view_lines.h"
#include "shell/view_text_buffer.h"

// The view lays its text out itself. QPlainTextEdit shapes a whole paragraph
// at once, and a file of one paragraph of a megabyte takes it most of a
// second, on opening and again on every resize. Here CLineBreaker finds the
// line breaks from cached advances in one linear pass over the text (a few
// milliseconds for a megabyte), and only the lines on screen are shaped,
// each by a QTextLayout of its own.
//
// The text and its decoding are a CViewTextBuffer's, the lines a
// CViewLines', the caret and the selection a CCaretModel's; the widget here
// paints them and turns the mouse and the keys into their moves. A long
// text is decoded and wrapped only around what is shown, the rest a piece at
// a time while the program waits for the user, so the view holds its place
// by where its top line starts in the text: the line's number, which the
// scroll bar shows, is a guess until the lines above it are wrapped.

namespace {

// The space between the frame and the text, on every side.
constexpr int kMargin = 4;

// A search goes on for this long before the window gets its events again,
// trying this many places between looks at the clock.
constexpr qint64 kFindSliceNs = 4'000'000;
constexpr qsizetype kFindStepPositions = 16 * 1024;

// The lines of `text` up to `end`, counted by line ends: a CR, an LF and a
// CR LF each end one.
int LinesUpTo(const QString& text, qsizetype end) {
  int lines = 1;
  for (qsizetype i = 0; i < end; ++i) {
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) ++lines;
  }
  return lines;
}

// Text for other programs: with this platform's line ends, LF, whatever the
// file has (CR LF, CR). The text in the view stays as it is.
QString WithPlatformLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

// The scrolling area inside the view: it paints the text, the selection and
// the caret, and the mouse and keys move the caret and select. Nothing in
// it changes the text. Screen readers read it through CAccessibleTextSource.
class CQuipsterView::Impl final : public QAbstractScrollArea, public CAccessibleTextSource {
 public:
  explicit Impl(CQuipsterView& owner);

  // Takes `bytes`, leaving in it the bytes held before.
  void SetText(std::string& bytes, CTextEncoding encoding);
  // The same, for bytes the next SetText replaces: held, not shown.
  void SetTextBeforePass(std::string& bytes, CTextEncoding encoding);
  CTextView::CPlace Place() const;
  void ShowPlace(const CTextView::CPlace& place);
  const CViewTextBuffer& Text() const { return m_text; }
  const CCaretModel& Caret() const { return m_caret; }
  void SelectAll();
  void Copy() const;
  void Find(const CFindQuery& query, bool backward);
  void MarkMatches(std::optional<CFindQuery> query);
  bool IsSearching() const { return m_findRest.isActive(); }
  int CaretLine() const { return LinesUpTo(m_text.Shown().text, m_caret.Position()); }

  const QString& ShownText() const override { return m_text.Whole().text; }
  int CaretOffset() const override { return static_cast<int>(m_caret.Position()); }
  std::pair<int, int> SelectionOffsets() const override;
  void SelectOffsets(int anchor, int caret) override;
  QRect CharacterRect(int offset) override;
  int OffsetAtPoint(QPoint screen) override;
  void ScrollToOffsets(int start, int end) override;
  std::pair<int, int> LineOffsets(int offset) override;
  QString AttributesAt(int offset, int* start, int* end) const override;

  void SetChanges(const CRollChanges* changes);
  void SetShowChanges(bool on);
  bool ShowsChanges() const { return m_bShowChanges; }
  ChangeStep GoToChange(bool backward);
  QString ChangeTipAt(qsizetype offset) const;

 protected:
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int WrapWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }
  // The line at the top, wrapped if it was not (the lines are worked out as
  // far as they are asked for, which changes nothing shown).
  int TopLine() const { return m_lines.LineOf(m_topStart, false); }
  int VisibleLines() const;
  // Where `line` starts on the viewport, from its top, with `top` at the top.
  int LineTop(int line, int top) const { return kMargin + (line - top) * m_lines.LineHeight(); }
  // Lines that fit the current width, wrapped again if the width changed,
  // keeping the line at the top. Only the lines asked for are wrapped at
  // once (those on screen, and those up to wherever the caret goes); the
  // rest follow a piece at a time while the program waits for the user.
  void EnsureLines();
  void Rewrap();
  void LinesWrapped(bool added);
  // `line` at the top, or the last page where the text ends sooner.
  void ScrollTo(int line);
  // The scroll bar shows the line at the top, of all there are so far.
  void SyncScrollBar();
  // Which of the first `rows` rows on screen holds `position`; nothing where
  // none does. Wraps no further than the screen.
  std::optional<int> ScreenRowOf(qsizetype position, bool upstream, int rows) const;
  CViewLines::CHit HitAt(QPoint point);

  void PaintLine(QPainter& painter, int line, int top);
  // The marks of the matches that show on `range`.
  void AddMatchMarks(CLine range, QList<QTextLayout::FormatRange>& formats) const;
  // The marks of the changes, while they are shown: the background of the
  // text they wrote, and the thin marks of the points.
  void PaintChangeMarks(QPainter& painter, CLine range, const QTextLine& text, int y) const;
  // The change marks of the text held, made when first asked for.
  const std::vector<CChangeMark>& Marks() const;
  // The mark that holds `offset` (a point: stands at it), if any.
  const CChangeMark* MarkAt(qsizetype offset) const;
  QString TipOf(const CChangeMark& mark) const;
  // Selects from `start` to `end` and brings it into view: to the middle
  // when it is off screen.
  void SelectAndReveal(qsizetype start, qsizetype end);
  void PaintCaret(QPainter& painter, int top, int last);
  void MoveCaret(CCaretModel::Move move, bool extend);
  void DragTo(QPoint point);
  // Shows where the caret went: in view, on, and told.
  void CaretMoved();
  void EnsureCaretVisible();
  void StartBlinking();
  void SelectionChanged();
  // What is selected becomes the primary selection (where the platform has
  // one), for a middle click elsewhere: after the mouse or keys select.
  void OfferPrimarySelection() const;
  void TextDecodingStarted(const QString& before);
  void DecodeOrWrapForAWhile();
  // Searches on for a slice of time; once the search is over, shows the
  // match and tells how the search went.
  void FindForAWhile();
  void ShowFound();
  void ShowContextMenu(QPoint at);

  CQuipsterView& m_owner;
  CViewTextBuffer m_text;
  mutable CViewLines m_lines{m_text};
  CCaretModel m_caret{m_text, m_lines};
  QBasicTimer m_wrapRest;  // decodes and wraps the rest, a piece at a time
  // Where the line at the top starts; after a re-wrap, the place it was
  // wrapped from, until it is scrolled away.
  qsizetype m_topStart = 0;
  bool m_bSyncing = false;   // the scroll bar is being set to the top line
  bool m_bWrapRestGivenUp = false;  // memory ran out wrapping the rest
  bool m_bReplacing = false;        // a text held before the pass is to replace the text shown
  int m_nWheelZoom = 0;  // the wheel's turn with Ctrl held, not yet a step

  std::optional<CTextFinder> m_finder;  // the search going on, or the last one
  QBasicTimer m_findRest;               // goes on with it, a slice at a time
  std::optional<CFindQuery> m_marks;    // the matches marked on screen

  // The changes of the text held, and the marks made of them.
  CRollChanges m_changes;
  mutable std::optional<std::vector<CChangeMark>> m_changeMarks;
  bool m_bShowChanges = false;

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
  m_text.SetDecodingListener([this](const QString& before) { TextDecodingStarted(before); });
  m_lines.SetWrapListener([this](bool added) { LinesWrapped(added); });
  m_lines.SetFont(font(), viewport());
  SyncScrollBar();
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
  if (isVisible()) {
    // Shown at once, so decoded a piece at a time from now on, with room
    // for all of it set aside before anything changes: failing, the view
    // keeps its text.
    const bool told = QAccessible::isActive();
    const QString old = told ? m_text.Whole().text : QString();
    m_text.TakeShown(bytes, encoding);
    if (told) NotifyTextReplaced(this, old, m_text.Whole().text);
  } else {
    // Not shown yet: decoded when first asked for, so that a text replaced
    // before it is ever shown (the file as read, before the pass) costs
    // nothing.
    m_text.TakeUndecoded(bytes, encoding);
  }
  m_caret.Reset();
  m_bSelecting = false;
  m_autoScroll.stop();
  m_lines.Clear();
  m_wrapRest.stop();
  m_bWrapRestGivenUp = false;
  m_bReplacing = false;
  m_topStart = 0;
  SyncScrollBar();
  m_finder.reset();  // it searched the text that went
  m_findRest.stop();
  m_changes = CRollChanges();  // of the text that went
  m_changeMarks.reset();
  if (isVisible()) EnsureLines();
  viewport()->update();
  SelectionChanged();
}

void CQuipsterView::Impl::SetTextBeforePass(std::string& bytes, CTextEncoding encoding) {
  if (!isVisible()) {
    SetText(bytes, encoding);  // nothing shown, nobody told
    return;
  }
  // What is shown stays, and so do the place, the selection, the lines and
  // the change marks (made now of the bytes shown, which go); nothing more
  // of it is decoded or wrapped.
  if (m_bShowChanges) Marks();
  m_text.TakeKeepingShown(bytes, encoding);
  m_wrapRest.stop();
  m_bReplacing = true;
}

// Screen readers are told of the new text whole.
void CQuipsterView::Impl::TextDecodingStarted(const QString& before) {
  if (QAccessible::isActive()) NotifyTextReplaced(this, before, m_text.Whole().text);
}

void CQuipsterView::Impl::SelectAll() {
  m_caret.SelectAll();
  viewport()->update();
  SelectionChanged();
  OfferPrimarySelection();
}

void CQuipsterView::Impl::Copy() const {
  if (m_caret.HasSelection()) QGuiApplication::clipboard()->setText(WithPlatformLineEnds(m_caret.SelectedText()));
}

void CQuipsterView::Impl::Find(const CFindQuery& query, bool backward) {
  const auto [start, end] = m_caret.Selection();
  m_finder.emplace(m_text.Shown().text, [this] { return m_text.DecodeMore(); });
  m_finder->Start(query, backward ? start : end,
                  backward ? CTextFinder::Direction::kBackward : CTextFinder::Direction::kForward);
  FindForAWhile();
}

void CQuipsterView::Impl::FindForAWhile() {
  QElapsedTimer slice;
  slice.start();
  while (!m_finder->Step(kFindStepPositions)) {
    if (slice.nsecsElapsed() >= kFindSliceNs) {
      if (!m_findRest.isActive()) m_findRest.start(0, this);
      return;
    }
  }
  m_findRest.stop();
  ShowFound();
}

void CQuipsterView::Impl::ShowFound() {
  const std::optional<CTextFinder::CMatch>& match = m_finder->Found();
  if (match) {
    SelectAndReveal(match->start, match->end);
    OfferPrimarySelection();
  }
  emit m_owner.FindDone(match.has_value(), m_finder->Wrapped());
}

void CQuipsterView::Impl::SelectAndReveal(qsizetype start, qsizetype end) {
  EnsureLines();
  m_caret.MoveTo(start, false, false);
  if (end != start) m_caret.MoveTo(end, true, true);  // a stretch that ends a wrapped line keeps the caret on it
  // A stretch off screen comes to the middle, with what stands around it;
  // one far away is wrapped afresh around it, as the end is for Ctrl+End.
  const int page = VisibleLines();
  if (!ScreenRowOf(start, false, page) || !ScreenRowOf(end, true, page)) {
    const int first = m_lines.LineOf(start, false);
    const int last = m_lines.LineOf(end, true);
    ScrollTo(m_lines.LineBy(first, -((page - (last - first + 1)) / 2)));
  }
  CaretMoved();
}

void CQuipsterView::Impl::SetChanges(const CRollChanges* changes) {
  m_changeMarks.reset();
  m_changes = changes != nullptr ? *changes : CRollChanges();
  QToolTip::hideText();  // it told of a change of the text shown before
  if (m_bShowChanges) viewport()->update();
}

void CQuipsterView::Impl::SetShowChanges(bool on) {
  m_bShowChanges = on;
  if (!on) QToolTip::hideText();
  viewport()->update();
}

const std::vector<CChangeMark>& CQuipsterView::Impl::Marks() const {
  if (!m_changeMarks) {
    m_changeMarks = m_changes.Listed() ? ChangeMarks(m_text.Bytes(), m_text.Encoding(), *m_changes.list)
                                       : std::vector<CChangeMark>();
  }
  return *m_changeMarks;
}

const CChangeMark* CQuipsterView::Impl::MarkAt(qsizetype offset) const {
  const std::span<const CChangeMark> around = MarksAround(Marks(), offset, offset);
  for (const CChangeMark& mark : around) {
    if (mark.IsPoint() ? mark.start == offset : mark.start <= offset && offset < mark.end) return &mark;
  }
  return nullptr;
}

CQuipsterView::ChangeStep CQuipsterView::Impl::GoToChange(bool backward) {
  const std::vector<CChangeMark>& marks = Marks();
  if (marks.empty()) return ChangeStep::kNone;
  const qsizetype from = m_caret.Selection().first;
  std::optional<std::size_t> next = backward ? MarkBefore(marks, from) : MarkAfter(marks, from);
  const bool wrapped = !next;
  if (wrapped) next = backward ? marks.size() - 1 : 0;
  SelectAndReveal(marks[*next].start, marks[*next].end);
  return wrapped ? ChangeStep::kWrapped : ChangeStep::kMoved;
}

QString CQuipsterView::Impl::ChangeTipAt(qsizetype offset) const {
  const CChangeMark* mark = MarkAt(offset);
  return mark != nullptr ? TipOf(*mark) : QString();
}

QString CQuipsterView::Impl::TipOf(const CChangeMark& mark) const {
  return ChangeDescription((*m_changes.list)[mark.change], m_changes.mode, m_text.Encoding());
}

QString CQuipsterView::Impl::AttributesAt(int offset, int* start, int* end) const {
  *start = 0;
  *end = static_cast<int>(ShownText().size());
  if (!m_bShowChanges) return QString();
  const std::vector<CChangeMark>& marks = Marks();
  // The run of a change's text, or the stretch between two.
  const auto after = std::upper_bound(marks.begin(), marks.end(), qsizetype{offset},
                                      [](qsizetype at, const CChangeMark& mark) { return at < mark.start; });
  if (after != marks.end()) *end = static_cast<int>(after->start);
  if (after == marks.begin()) return QString();
  const CChangeMark& mark = *(after - 1);
  if (offset >= mark.end) {
    *start = static_cast<int>(mark.end);
    return QString();
  }
  *start = static_cast<int>(mark.start);
  *end = static_cast<int>(mark.end);
  const CChangeColours colours = ChangeColours(palette());
  const bool inserted = mark.kind == CChangeMark::Kind::kInserted;
  const QColor& background = inserted ? colours.inserted : colours.replaced;
  return QStringLiteral("background-color:rgb(%1,%2,%3);quipster-change:%4;")
      .arg(background.red())
      .arg(background.green())
      .arg(background.blue())
      .arg(inserted ? QStringLiteral("inserted") : QStringLiteral("replaced"));
}

bool CQuipsterView::Impl::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  QString tip;
  if (m_bShowChanges && m_lines.IsValid() && m_lines.Count() > 0) {
    // The mouse stands on a character of a change's text, or by the point
    // of one that wrote nothing, which is the caret's place nearest to it.
    const CViewLines::CHit hit = HitAt(help->pos());
    const bool rightOfIt = m_lines.XOf(hit.position, hit.upstream) + kMargin > help->pos().x();
    const qsizetype under = rightOfIt && hit.position > 0 ? hit.position - 1 : hit.position;
    const CChangeMark* mark = MarkAt(under);
    if (mark == nullptr || mark->IsPoint()) {
      mark = nullptr;
      for (const CChangeMark& point : MarksAround(Marks(), hit.position, hit.position)) {
        if (point.IsPoint() && point.start == hit.position) mark = &point;
      }
    }
    if (mark != nullptr) tip = TipOf(*mark);
  }
  if (tip.isEmpty()) {
    QToolTip::hideText();  // of the change the mouse left
    return QAbstractScrollArea::viewportEvent(event);
  }
  QToolTip::showText(help->globalPos(), tip, viewport());
  return true;
}

void CQuipsterView::Impl::MarkMatches(std::optional<CFindQuery> query) {
  m_marks = std::move(query);
  if (m_marks && m_marks->pattern.isEmpty()) m_marks.reset();
  viewport()->update();
}

int CQuipsterView::Impl::VisibleLines() const {
  return std::max(1, (viewport()->height() - 2 * kMargin) / m_lines.LineHeight());
}

void CQuipsterView::Impl::EnsureLines() {
  if (!m_lines.IsWrappedAt(WrapWidth())) Rewrap();
}

// The line at the top stays where it is in the text: the one that holds the
// place it was wrapped from, which m_topStart goes on holding rather than
// the line's start, so that zooming in and out again, or a window made
// narrower and wider again, brings back the same line rather than creeping
// up a line each time.
void CQuipsterView::Impl::Rewrap() {
  const qsizetype topText = m_lines.IsValid() ? m_topStart : 0;
  m_lines.Restart(WrapWidth(), topText);
  m_bWrapRestGivenUp = false;
  const int top = m_lines.LineOf(topText, false);
  ScrollTo(top);
  if (TopLine() == top) m_topStart = topText;  // not held up by the end of the text
}

void CQuipsterView::Impl::LinesWrapped(bool) {
  // The scroll bar follows whoever asked for the lines, and the rest.
  if (m_lines.IsComplete()) {
    m_wrapRest.stop();
  } else if (!m_wrapRest.isActive() && !m_bWrapRestGivenUp && !m_bReplacing) {
    m_wrapRest.start(0, this);
  }
}

void CQuipsterView::Impl::ScrollTo(int line) {
  if (!m_lines.IsValid()) return;
  m_topStart = m_lines.StartOf(std::max(0, line));
  if (m_lines.ReachesEnd()) {
    // No further than the last page, as far as the scroll bar goes.
    const int last = m_lines.LineBy(m_lines.Count() - 1, 1 - VisibleLines());
    if (TopLine() > last) m_topStart = m_lines.StartOf(std::max(0, last));
  }
  SyncScrollBar();
  viewport()->update();
}

void CQuipsterView::Impl::SyncScrollBar() {
  const int page = VisibleLines();
  const int top = TopLine();
  m_lines.WrapLines(top + page);  // the guess of the rest goes by them
  QScrollBar* const bar = verticalScrollBar();
  m_bSyncing = true;
  bar->setSingleStep(1);
  bar->setPageStep(page);
  bar->setRange(0, std::max({0, m_lines.ExpectedCount() - page, top}));
  bar->setValue(top);
  m_bSyncing = false;
}

std::optional<int> CQuipsterView::Impl::ScreenRowOf(qsizetype position, bool upstream, int rows) const {
  if (!m_lines.IsValid()) return std::nullopt;
  const int top = TopLine();
  m_lines.WrapLines(top + rows);
  if (m_lines.Count() <= top) return std::nullopt;
  // Among the lines there, so that finding its line wraps nothing afresh.
  const qsizetype below = m_lines.Line(std::min(top + rows, m_lines.Count() - 1)).end;
  if (position < m_lines.Line(top).start || position > below) return std::nullopt;
  const int row = m_lines.LineOf(position, upstream) - top;
  if (row < 0 || row >= rows) return std::nullopt;
  return row;
}

CViewLines::CHit CQuipsterView::Impl::HitAt(QPoint point) {
  const int offset = point.y() - kMargin;
  const int height = m_lines.LineHeight();
  const int row = offset >= 0 ? offset / height : -1 - (-offset - 1) / height;
  return m_lines.HitAt(m_lines.LineBy(TopLine(), row), point.x() - kMargin);
}

void CQuipsterView::Impl::MoveCaret(CCaretModel::Move move, bool extend) {
  EnsureLines();
  const int page = VisibleLines();
  m_caret.Go(move, extend, page);
  // The page turns with the caret, which stays where it was on screen.
  if (move == CCaretModel::Move::NextPage) ScrollTo(TopLine() + page);
  if (move == CCaretModel::Move::PreviousPage) ScrollTo(m_lines.LineBy(TopLine(), -page));
  CaretMoved();
}

void CQuipsterView::Impl::DragTo(QPoint point) {
  const CViewLines::CHit hit = HitAt(point);
  m_caret.MoveTo(hit.position, true, hit.upstream);
  CaretMoved();
}

void CQuipsterView::Impl::CaretMoved() {
  EnsureCaretVisible();
  StartBlinking();
  viewport()->update();
  SelectionChanged();
}

void CQuipsterView::Impl::EnsureCaretVisible() {
  if (!m_lines.IsValid()) return;
  const qsizetype caret = m_caret.Position();
  const bool upstream = m_caret.IsUpstream();
  const int page = VisibleLines();
  if (ScreenRowOf(caret, upstream, page)) return;
  // Above the top line: at the end of the one before it, or before its start.
  const qsizetype topStart = m_lines.StartOf(TopLine());
  const bool above = caret < topStart || (caret == topStart && upstream && TopLine() > m_lines.First() &&
                                          m_lines.IsWrapped(TopLine() - 1));
  const int line = m_lines.LineOf(caret, upstream);  // the lines may start afresh there
  ScrollTo(above ? line : m_lines.LineBy(line, 1 - page));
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
      m_caret.HasSelection() ? m_caret.Selection() : std::pair<qsizetype, qsizetype>{-1, -1};
  if (selection != m_notifiedSelection) {
    m_notifiedSelection = selection;
    const auto [start, end] = SelectionOffsets();
    NotifySelectionChanged(this, start, end);
  }
  const bool copy = m_caret.HasSelection();
  const bool selectAll = m_text.ShowsAnything();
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
  if (m_caret.HasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(WithPlatformLineEnds(m_caret.SelectedText()), QClipboard::Selection);
  }
}

std::pair<int, int> CQuipsterView::Impl::SelectionOffsets() const {
  const auto [start, end] = m_caret.Selection();
  return {static_cast<int>(start), static_cast<int>(end)};
}

void CQuipsterView::Impl::SelectOffsets(int anchor, int caret) {
  EnsureLines();
  m_caret.Select(anchor, caret);
  CaretMoved();
  OfferPrimarySelection();
}

QRect CQuipsterView::Impl::CharacterRect(int offset) {
  EnsureLines();
  // Of a character on screen, or on the line just below it; nothing of one
  // farther away.
  const std::optional<int> row = ScreenRowOf(offset, false, VisibleLines() + 2);
  if (!row) return QRect();
  const int top = TopLine();
  const int line = top + *row;
  const CLine range = m_lines.Line(line);
  const qreal left = m_lines.XOf(offset, false);
  // A line end shows as a blank's width.
  const qreal right = offset < range.end ? m_lines.XOf(offset + 1, false) : left + m_lines.SpaceWidth();
  const QRect rect(kMargin + static_cast<int>(left), LineTop(line, top),
                   std::max(1, static_cast<int>(std::ceil(right - left))), m_lines.LineHeight());
  return rect.translated(viewport()->mapToGlobal(QPoint(0, 0)));
}

int CQuipsterView::Impl::OffsetAtPoint(QPoint screen) {
  EnsureLines();
  const QPoint at = viewport()->mapFromGlobal(screen);
  if (m_lines.Count() == 0 || !viewport()->rect().contains(at)) return -1;
  return static_cast<int>(HitAt(at).position);
}

void CQuipsterView::Impl::ScrollToOffsets(int start, int end) {
  EnsureLines();
  const int page = VisibleLines();
  if (ScreenRowOf(start, false, page) && ScreenRowOf(end, false, page)) return;
  ScrollTo(m_lines.LineOf(start, false));
}

std::pair<int, int> CQuipsterView::Impl::LineOffsets(int offset) {
  EnsureLines();
  if (m_lines.Count() == 0) return {0, 0};
  const auto [start, end] = m_lines.WithLineEnd(m_lines.LineOf(offset, false));
  return {static_cast<int>(start), static_cast<int>(end)};
}

CTextView::CPlace CQuipsterView::Impl::Place() const { return m_lines.PlaceOf(TopLine()); }

void CQuipsterView::Impl::ShowPlace(const CTextView::CPlace& place) {
  if (!isVisible()) return;
  EnsureLines();
  const int top = m_lines.LineAt(place);
  const qsizetype start = m_lines.StartOf(top);
  ScrollTo(top);
  m_caret.MoveTo(start, false, false);
  CaretMoved();
}

void CQuipsterView::Impl::paintEvent(QPaintEvent* event) {
  EnsureLines();
  const int top = TopLine();
  m_lines.WrapLines(top + VisibleLines() + 1);
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const int height = m_lines.LineHeight();
  const QRect area = event->rect();
  const int first = top + std::max(0, (area.top() - kMargin) / height);
  const int last = std::min(m_lines.Count() - 1, top + std::max(0, (area.bottom() - kMargin) / height));
  for (int line = first; line <= last; ++line) PaintLine(painter, line, top);
  if (hasFocus() && m_bCaretOn) PaintCaret(painter, top, last);
}

void CQuipsterView::Impl::PaintLine(QPainter& painter, int line, int top) {
  const QPalette& colors = palette();
  const auto [from, to] = m_caret.Selection();
  const CLine range = m_lines.Line(line);
  const int y = LineTop(line, top);
  QTextLayout& layout = m_lines.Layout(line);
  const QTextLine text = layout.lineAt(0);
  PaintChangeMarks(painter, range, text, y);
  QList<QTextLayout::FormatRange> selections;
  AddMatchMarks(range, selections);
  if (from < range.end && to > range.start) {
    QTextLayout::FormatRange selection;
    selection.format.setBackground(colors.brush(QPalette::Highlight));
    selection.format.setForeground(colors.brush(QPalette::HighlightedText));
    selection.start = static_cast<int>(std::max(from, range.start) - range.start);
    selection.length = static_cast<int>(std::min(to, range.end) - range.start) - selection.start;
    selections.append(selection);
  }
  layout.draw(&painter, QPointF(kMargin, y + m_lines.Ascent() - text.ascent()), selections);
  // A selected line end shows as a space's width of selection.
  const bool endsParagraph = line + 1 < m_lines.Count() && !m_lines.IsWrapped(line);
  if (endsParagraph && from <= range.end && to > range.end) {
    const qreal x = kMargin + text.cursorToX(static_cast<int>(range.end - range.start));
    painter.fillRect(QRectF(x, y, std::max<qreal>(m_lines.SpaceWidth(), 1), m_lines.LineHeight()),
                     colors.brush(QPalette::Highlight));
  }
}

void CQuipsterView::Impl::AddMatchMarks(CLine range, QList<QTextLayout::FormatRange>& formats) const {
  if (!m_marks) return;
  // Between the text's background and the selection's, so that the text
  // stays as readable as on either.
  const QColor base = palette().color(QPalette::Base);
  const QColor highlight = palette().color(QPalette::Highlight);
  const auto mix = [](int under, int over) { return (under * 2 + over) / 3; };
  const QColor mark(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                    mix(base.blue(), highlight.blue()));
  for (const auto& [start, end] : m_marks->MatchesAround(m_text.Shown().text, range.start, range.end)) {
    QTextLayout::FormatRange format;
    format.format.setBackground(mark);
    format.start = static_cast<int>(std::max(start, range.start) - range.start);
    format.length = static_cast<int>(std::min(end, range.end) - range.start) - format.start;
    formats.append(format);
  }
}

// Filled under the text rather than given to the layout as formats, which
// would have it draw the line once more for each.
void CQuipsterView::Impl::PaintChangeMarks(QPainter& painter, CLine range, const QTextLine& text, int y) const {
  if (!m_bShowChanges) return;
  const CChangeColours colours = ChangeColours(palette());
  const int height = m_lines.LineHeight();
  const auto xOf = [&](qsizetype offset) { return kMargin + text.cursorToX(static_cast<int>(offset - range.start)); };
  for (const CChangeMark& mark : MarksAround(Marks(), range.start, range.end)) {
    if (mark.IsPoint()) {
      painter.fillRect(QRectF(xOf(mark.start) - 1, y, 2, height), colours.point);
      continue;
    }
    if (mark.end <= range.start || mark.start >= range.end) continue;
    const qreal left = xOf(std::max(mark.start, range.start));
    const qreal right = xOf(std::min(mark.end, range.end));
    painter.fillRect(QRectF(left, y, right - left, height),
                     mark.kind == CChangeMark::Kind::kInserted ? colours.inserted : colours.replaced);
  }
}

// The caret, where it stands on one of the lines from `top` to `last`.
void CQuipsterView::Impl::PaintCaret(QPainter& painter, int top, int last) {
  const std::optional<int> row = ScreenRowOf(m_caret.Position(), m_caret.IsUpstream(), last - top + 1);
  if (!row) return;
  const qreal x =
      std::min<qreal>(kMargin + m_lines.XOf(m_caret.Position(), m_caret.IsUpstream()), viewport()->width() - 1);
  painter.fillRect(QRectF(x, LineTop(top + *row, top), 1, m_lines.LineHeight()), palette().brush(QPalette::Text));
}

void CQuipsterView::Impl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (!isVisible()) return;
  EnsureLines();
  SyncScrollBar();
}

void CQuipsterView::Impl::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  EnsureLines();
}

void CQuipsterView::Impl::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    m_lines.SetFont(font(), viewport());
    if (m_lines.IsValid() && isVisible()) {
      Rewrap();  // keeps the line at the top, and sets the steps of the scroll bar for the new height
    } else {
      m_lines.Clear();
      m_wrapRest.stop();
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
  using Move = CCaretModel::Move;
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
      MoveCaret(binding.move, binding.extend);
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
  const CViewLines::CHit hit = HitAt(event->position().toPoint());
  m_caret.MoveTo(hit.position, (event->modifiers() & Qt::ShiftModifier) != 0, hit.upstream);
  CaretMoved();
  m_bSelecting = true;
  m_lastMouse = event->position().toPoint();
}

void CQuipsterView::Impl::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bSelecting || !(event->buttons() & Qt::LeftButton)) return;
  m_lastMouse = event->position().toPoint();
  DragTo(m_lastMouse);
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
  if (m_caret.SelectWordAt(HitAt(event->position().toPoint()).position)) CaretMoved();
  m_bSelecting = false;
  OfferPrimarySelection();
}

void CQuipsterView::Impl::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    m_nWheelZoom = 0;
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // A step for each notch (120), however finely the wheel reports its turn.
  constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
  m_nWheelZoom += event->angleDelta().y();
  for (; m_nWheelZoom >= kNotch; m_nWheelZoom -= kNotch) m_owner.ZoomIn();
  for (; m_nWheelZoom <= -kNotch; m_nWheelZoom += kNotch) m_owner.ZoomOut();
  event->accept();
}

void CQuipsterView::Impl::contextMenuEvent(QContextMenuEvent* event) {
  if (m_owner.ContextMenuActions().isEmpty()) {
    event->ignore();
    return;
  }
  // From the keyboard, at the caret rather than wherever the mouse is.
  QPoint at = event->globalPos();
  const std::optional<int> row = event->reason() == QContextMenuEvent::Keyboard
                                     ? ScreenRowOf(m_caret.Position(), m_caret.IsUpstream(), VisibleLines())
                                     : std::nullopt;
  if (row) {
    const QPoint caret(kMargin + static_cast<int>(m_lines.XOf(m_caret.Position(), m_caret.IsUpstream())),
                       LineTop(*row + 1, 0));
    if (viewport()->rect().contains(caret)) at = viewport()->mapToGlobal(caret);
  }
  ShowContextMenu(at);
}

// The context menu: the view's commands, in order.
void CQuipsterView::Impl::ShowContextMenu(QPoint at) {
  QMenu menu(this);
  menu.addActions(m_owner.ContextMenuActions());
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
  } else if (event->timerId() == m_findRest.timerId()) {
    FindForAWhile();
  } else if (event->timerId() == m_wrapRest.timerId()) {
    DecodeOrWrapForAWhile();
  } else if (event->timerId() == m_autoScroll.timerId()) {
    // The mouse is held above or below the text: one line a tick towards it.
    DragTo(m_lastMouse);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void CQuipsterView::Impl::DecodeOrWrapForAWhile() {
  // The text first, so that its end is there when it is asked for.
  constexpr qint64 kSliceNs = 4'000'000;
  QElapsedTimer slice;
  slice.start();
  try {
    bool more = true;
    while (more && slice.nsecsElapsed() < kSliceNs) more = m_text.DecodeMore();
    if (!more) m_lines.WrapForAWhile();
  } catch (const std::bad_alloc&) {
    // Too many lines to hold them all: those there are stay, and the rest
    // are wrapped only as they are asked for, until the text or the width
    // changes.
    m_wrapRest.stop();
    m_bWrapRestGivenUp = true;
  }
  SyncScrollBar();
}

// The scroll bar moved the text: its line at the top.
void CQuipsterView::Impl::scrollContentsBy(int, int) {
  if (!m_bSyncing && m_lines.IsValid()) {
    m_topStart = m_lines.StartOf(verticalScrollBar()->value());
    if (TopLine() != verticalScrollBar()->value()) SyncScrollBar();
  }
  viewport()->update();
}

CQuipsterView::CQuipsterView(QWidget* parent) : QWidget(parent), m_pImpl(new Impl(*this)) {
  auto* const layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pImpl);
  setFocusProxy(m_pImpl);
}

CQuipsterView::~CQuipsterView() { delete m_pImpl; }

const std::string& CQuipsterView::GetText() const { return m_pImpl->Text().Bytes(); }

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

CTextEncoding CQuipsterView::Encoding() const { return m_pImpl->Text().Encoding(); }

void CQuipsterView::OnInitialUpdate() {
  // The document answers true only the first time; the view itself never
  // edits, so it has no state to turn.
  if (m_pDocument != nullptr) m_pDocument->OnViewInitialUpdate();
  m_pImpl->viewport()->update();
}

void CQuipsterView::Copy() { m_pImpl->Copy(); }

void CQuipsterView::SelectAll() { m_pImpl->SelectAll(); }

bool CQuipsterView::CanCopy() const { return m_pImpl->Caret().HasSelection(); }

bool CQuipsterView::CanSelectAll() const { return m_pImpl->Text().ShowsAnything(); }

void CQuipsterView::Find(const QString& pattern, bool matchCase, bool backward) {
  m_pImpl->Find({pattern, matchCase}, backward);
}

void CQuipsterView::MarkMatches(const QString& pattern, bool matchCase) {
  m_pImpl->MarkMatches(CFindQuery{pattern, matchCase});
}

void CQuipsterView::ClearMatchMarks() { m_pImpl->MarkMatches(std::nullopt); }

bool CQuipsterView::IsSearching() const { return m_pImpl->IsSearching(); }

int CQuipsterView::LineCount() const {
  const QString& text = m_pImpl->Text().Whole().text;
  return LinesUpTo(text, text.size());
}

int CQuipsterView::CaretLine() const { return m_pImpl->CaretLine(); }

void CQuipsterView::GoToLine(int line) { ShowPlace({static_cast<std::size_t>(std::max(1, line) - 1), 0}); }

void CQuipsterView::SetChanges(const CRollChanges* changes) { m_pImpl->SetChanges(changes); }

void CQuipsterView::TakeChangesOfRoll() {
  const bool shown = m_pDocument != nullptr && !m_pDocument->GetRolls().IsEmpty();
  SetChanges(shown ? &m_pDocument->GetRolls().CurrentChanges() : nullptr);
}

void CQuipsterView::SetShowChanges(bool on) { m_pImpl->SetShowChanges(on); }

bool CQuipsterView::ShowsChanges() const { return m_pImpl->ShowsChanges(); }

CQuipsterView::ChangeStep CQuipsterView::GoToChange(bool backward) {
  const ChangeStep step = m_pImpl->GoToChange(backward);
  if (step != ChangeStep::kNone) m_pImpl->setFocus(Qt::OtherFocusReason);
  return step;
}

QString CQuipsterView::ChangeTipAt(qsizetype offset) const { return m_pImpl->ChangeTipAt(offset); }

QString CQuipsterView::DisplayedText() const { return m_pImpl->Text().Whole().text; }

QString CQuipsterView::SelectedText() const { return m_pImpl->Caret().SelectedText(); }

void CQuipsterView::SetContextMenuActions(QList<QAction*> actions) { m_contextActions = std::move(actions); }
