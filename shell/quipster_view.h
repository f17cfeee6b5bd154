#ifndef QUIPSTER_SHELL_QUIPSTER_VIEW_H_
#define QUIPSTER_SHELL_QUIPSTER_VIEW_H_

#include <QFont>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "document/document_window.h"

class CQuipsterDoc;
struct CRollChanges;
class QAction;

// The document's one view, where its text lives: the bytes exactly as put
// in, shown as characters of their encoding (CP932 or UTF-8), read-only from its first initial update on, word
// wrapped at the view's width with no horizontal scroll bar, tabs every eight
// average character widths of its font. The user can select, copy and
// scroll, never change the text. Until a font is chosen it uses the
// toolkit's default font.
class CQuipsterView : public QWidget, public CTextView {
  Q_OBJECT

 public:
  explicit CQuipsterView(QWidget* parent = nullptr);
  ~CQuipsterView() override;

  void SetDocument(CQuipsterDoc* document) { m_pDocument = document; }

  // The whole text, as the bytes that were put in.
  const std::string& GetText() const override;
  std::string SetText(std::string text, CTextEncoding encoding) override;
  std::string SetTextBeforePass(std::string text, CTextEncoding encoding) override;
  CPlace Place() const override;
  void ShowPlace(const CPlace& place) override;
  // The encoding the text is shown in.
  CTextEncoding Encoding() const;
  // Repaints; the first time it makes the document ready (which transforms
  // the open file) and then turns the view read-only for good.
  void OnInitialUpdate() override;

  // The edit commands and whether they can run now: Copy while something is
  // selected, Select All while there is text.
  void Copy();
  void SelectAll();
  bool CanCopy() const;
  bool CanSelectAll() const;

  // The commands of the view's context menu (the mouse's right button, the
  // menu key, Shift+F10), in order (the main window's
  // Copy and Select All, enabled as in its Edit menu); none, no menu.
  void SetContextMenuActions(QList<QAction*> actions);
  const QList<QAction*>& ContextMenuActions() const { return m_contextActions; }

  // Find: looks for `pattern` (with `matchCase`, as CFindQuery says) from
  // the selection, forward from its end or backward from its start, round
  // the ends of the text; selects the match found and scrolls it into view,
  // telling screen readers as the keys' moves do. A long text is searched,
  // decoded no further than the match, and wrapped as far as the match, a
  // slice at a time while the window goes on working; FindDone tells how it
  // went, unless another search or another text came first.
  void Find(const QString& pattern, bool matchCase, bool backward);
  // Whether a search goes on, its FindDone still to come.
  bool IsSearching() const;
  // Marks every match of `pattern` on screen, until ClearMatchMarks().
  void MarkMatches(const QString& pattern, bool matchCase);
  void ClearMatchMarks();

  // Go to line: the lines of the text counted by line ends (a CR, an LF, a
  // CR LF), from 1; at least one. GoToLine puts the caret at the start of
  // `line` (the first or the last where there is no such line) and that
  // line at the top, as far as the text goes.
  int LineCount() const;
  int CaretLine() const;
  void GoToLine(int line);

  // The changes of the pass that made the text now held (nothing: none),
  // marked on it while ShowChanges is on: a soft background of one colour
  // for replaced and of another for inserted text, a thin mark where text
  // went and nothing came (ChangeColours); its tool tip tells what the
  // change did, and screen readers find each as a run of text attributes.
  // A new text takes the marks away.
  void SetChanges(const CRollChanges* changes);
  // The same with the changes of the roll the document shows.
  void TakeChangesOfRoll();
  void SetShowChanges(bool on);
  bool ShowsChanges() const;
  // F8 and Shift+F8: to the change after the selection's start (before it,
  // backward), round the ends of the text; its text is selected (the caret
  // put at a point) and brought into view. kNone when there is none.
  enum class ChangeStep { kNone, kMoved, kWrapped };
  ChangeStep GoToChange(bool backward);
  // The tool tip of the change at `offset` of the text as shown, or empty.
  QString ChangeTipAt(qsizetype offset) const;

  // The text as shown: the bytes decoded.
  QString DisplayedText() const;
  // The selected part of the text as shown.
  QString SelectedText() const;

  // The font command: the font dialog opens on the view's font record,
  // screen fonts, no effects; OK makes the chosen font the view's, at
  // 100 %, Cancel changes nothing. Nothing of it is kept beyond the run.
  void OnFont();
  // The record the font dialog opens with; at first "ＭＳ 明朝" 16 pixels
  // high, or the closest this system has.
  const QFont& FontRecord() const { return m_font; }
  // The font chosen with the font command; nothing before the first choice,
  // while the view shows the toolkit's default font.
  std::optional<QFont> ChosenFont() const;
  // How the font command asks for a font: the font dialog unless replaced.
  using FontChooser = std::function<std::optional<QFont>(const QFont& initial, QWidget* owner)>;
  void SetFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }

  // Zoom: the text shown larger or smaller than its font, in steps of
  // kZoomStep percent from kMinZoom to kMaxZoom of the chosen font (of the
  // toolkit's while none is chosen). The screen only: the chosen font, and
  // so what is printed, stays as it is. A font chosen anew shows at 100 %;
  // nothing of the zoom is kept beyond the run. The line at the top and the
  // caret keep their places in the text. Ctrl and the mouse wheel zoom too.
  static constexpr int kZoomStep = 10;
  static constexpr int kMinZoom = 50;
  static constexpr int kMaxZoom = 400;
  void ZoomIn() { SetZoom(m_nZoom + kZoomStep); }
  void ZoomOut() { SetZoom(m_nZoom - kZoomStep); }
  void ResetZoom() { SetZoom(100); }
  int Zoom() const { return m_nZoom; }

 signals:
  // Whenever CanCopy() and CanSelectAll() change.
  void CopyAvailable(bool available);
  void SelectAllAvailable(bool available);
  // Each time a text is set, with its encoding.
  void EncodingShown(CTextEncoding encoding);
  // After each zoom command, also one that stays at a limit: the zoom now,
  // in percent.
  void Zoomed(int percent);
  // A search is over: whether it found a match, and whether it went round
  // an end of the text to find it.
  void FindDone(bool found, bool wrapped);

 private:
  class Impl;
  Impl* m_pImpl;
  CQuipsterDoc* m_pDocument = nullptr;
  static QFont DefaultFontRecord();
  // `percent` of `font`'s size, in the unit the font is given in.
  static QFont ZoomedFont(QFont font, int percent);
  void SetZoom(int percent);
  // The chosen font, or the toolkit's, at the zoom.
  void ShowFontAtZoom();
  QFont m_font = DefaultFontRecord();
  bool m_bFontChosen = false;
  int m_nZoom = 100;
  FontChooser m_chooseFont;
  QList<QAction*> m_contextActions;
};

#endif  // QUIPSTER_SHELL_QUIPSTER_VIEW_H_
