#ifndef QUIPSTER_DOCUMENT_DOCUMENT_WINDOW_H_
#define QUIPSTER_DOCUMENT_DOCUMENT_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "document/pipe_reading.h"
#include "engine/text_encoding.h"
#include "pass/progress_sink.h"

// The view that holds the document's text, as the document sees it: the
// whole text out and in, as bytes, held exactly as given, and shown as
// characters of the encoding it comes with. The text is handed over, not
// copied, and lent out until the next SetText: a megabyte copied costs.
class CTextView {
 public:
  virtual ~CTextView() = default;
  virtual const std::string& GetText() const = 0;
  // Takes `text` and gives back the text it held; should that fail (out of
  // memory), the view keeps the text it had.
  virtual std::string SetText(std::string text, CTextEncoding encoding) = 0;
  // The same for a text that a SetText replaces straight away: a file as
  // read, which the pass then rewrites. It is held, and given out, but not
  // shown: the view goes on showing (and telling screen readers of) the text
  // it showed, until the text that stays comes.
  virtual std::string SetTextBeforePass(std::string text, CTextEncoding encoding) = 0;

  // Where the reader is: the line at the top of the window, counted by line
  // ends from 0, and how many rows of it, as wrapped, are above the top.
  struct CPlace {
    std::size_t line = 0;
    std::size_t row = 0;
    bool operator==(const CPlace&) const = default;
  };
  virtual CPlace Place() const = 0;
  // Shows the text from `place`: that row of that line at the top (the last
  // line, or its last row, where the text has fewer), the caret at its start.
  // A view not shown yet shows its text from the start.
  virtual void ShowPlace(const CPlace& place) = 0;
  // After every New and Open the single-document sequence lets the view
  // update itself; the first time, it makes the document ready
  // (CQuipsterDoc::OnViewInitialUpdate) and then turns read-only.
  virtual void OnInitialUpdate() = 0;
};

// Which of the document's rolls (its passes over the same file, CRollHistory)
// the view shows: the roll's seed, its number among those kept (from 1), and
// whether the filter can give its text again from the file (if not, why, in
// the viewer's words), and how many changes the pass made (nothing when they
// were not listed).
struct CRollShown {
  std::uint32_t seed = 0;
  std::size_t number = 0;
  std::size_t count = 0;
  bool repeatable = false;
  std::string notRepeatable;
  std::optional<std::size_t> changes;
  bool operator==(const CRollShown&) const = default;
};

// What the document and its sequences need of the main window.
class CDocumentWindow {
 public:
  virtual ~CDocumentWindow() = default;
  // The progress of a pass about to run, over the main window: it shows
  // once the pass has taken a moment (a short pass shows nothing), and goes
  // away when the returned sink is destroyed. Either way the program takes
  // no input until then.
  virtual std::unique_ptr<CProgressSink> ShowProgress() = 0;
  // While the text of the pipe at `path` is awaited: keeps the program's
  // windows working, shows after a moment what is awaited, and lets the
  // user give it up. Ends when the returned wait is destroyed.
  virtual std::unique_ptr<CPipeWait> ShowWaiting(const std::string& path) = 0;
  // Waits `milliseconds` without reacting to input or repainting.
  virtual void Pause(int milliseconds) = 0;
  // The document's title changed: the caption follows it.
  virtual void ShowTitle(const std::string& title) = 0;
  // A note on the text shown (UTF-8), in the status bar instead of its idle
  // text until the next note; an empty note takes it away.
  virtual void ShowStatusNote(const std::string& note) = 0;
  // The roll the view shows now; nothing while it shows none (no file
  // transformed since the last New or Open).
  virtual void ShowRoll(const std::optional<CRollShown>& roll) = 0;
  // Brings the main window to the front.
  virtual void Activate() = 0;
};

#endif  // QUIPSTER_DOCUMENT_DOCUMENT_WINDOW_H_
