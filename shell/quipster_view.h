#ifndef QUIPSTER_SHELL_QUIPSTER_VIEW_H_
#define QUIPSTER_SHELL_QUIPSTER_VIEW_H_

#include <QWidget>
#include <string>

#include "document/document_window.h"

class CQuipsterDoc;

// The document's one view, where its text lives: the CP932 bytes exactly as
// put in, shown decoded, read-only from its first initial update on, word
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
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  // Repaints; the first time it makes the document ready (which transforms
  // the open file) and then turns the view read-only for good.
  void OnInitialUpdate() override;

  bool IsReadOnly() const;

  // The edit commands and whether they can run now: Copy while something is
  // selected, Select All while there is text.
  void Copy();
  void SelectAll();
  bool CanCopy() const;
  bool CanSelectAll() const;

  // The text as shown: the bytes decoded.
  QString DisplayedText() const;
  // The selected part of the text as shown.
  QString SelectedText() const;

 signals:
  void CopyAvailable(bool available);
  void SelectAllAvailable(bool available);

 private:
  class Impl;
  Impl* m_pImpl;
  CQuipsterDoc* m_pDocument = nullptr;
};

#endif  // QUIPSTER_SHELL_QUIPSTER_VIEW_H_
