#ifndef QUIPSTER_TESTING_DOCUMENT_FAKES_H_
#define QUIPSTER_TESTING_DOCUMENT_FAKES_H_

// Stand-ins for the view, the main window and the message boxes that write
// what happens to them into one log, so that tests see the order of events.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document_window.h"
#include "document/quipster_doc.h"
#include "document/message_sink.h"

struct CEventLog {
  std::vector<std::string> events;
  void Add(std::string event) { events.push_back(std::move(event)); }
};

class CLoggedMessages final : public CMessageSink {
 public:
  explicit CLoggedMessages(CEventLog& log) : m_log(log) {}
  void ShowMessage(const std::string& text) override { m_log.Add("message " + text); }

 private:
  CEventLog& m_log;
};

// Holds the text; its first initial update makes the document ready and
// turns it read-only, as the real view does.
class CFakeView final : public CTextView {
 public:
  explicit CFakeView(CEventLog& log) : m_log(log) {}

  const std::string& GetText() const override { return text; }
  std::string SetText(std::string newText, CTextEncoding newEncoding) override {
    m_log.Add("text " + newText);
    std::swap(text, newText);
    encoding = newEncoding;
    return newText;
  }
  std::string SetTextBeforePass(std::string newText, CTextEncoding newEncoding) override {
    m_log.Add("text before pass " + newText);
    std::swap(text, newText);
    encoding = newEncoding;
    return newText;
  }
  // The place it gives is `place`; the places it was asked to show, in order.
  CPlace Place() const override { return place; }
  void ShowPlace(const CPlace& shown) override { shownPlaces.push_back(shown); }
  void OnInitialUpdate() override {
    m_log.Add("initial update");
    if (document != nullptr && document->OnViewInitialUpdate()) readOnly = true;
  }

  CQuipsterDoc* document = nullptr;
  std::string text;
  CTextEncoding encoding = CTextEncoding::kCp932;
  bool readOnly = false;
  CPlace place;
  std::vector<CPlace> shownPlaces;

 private:
  CEventLog& m_log;
};

class CFakeWindow final : public CDocumentWindow {
 public:
  explicit CFakeWindow(CEventLog& log) : m_log(log) {}

  std::unique_ptr<CProgressSink> ShowProgress() override {
    m_log.Add("progress shown");
    return std::make_unique<CLoggedProgress>(m_log);
  }
  // Logs nothing, as how often a pipe is waited on depends on its writer:
  // the waits are counted instead. The wait is given up after
  // `cancelAfterSlices` slices, when that is set.
  std::unique_ptr<CPipeWait> ShowWaiting(const std::string& path) override {
    ++waits;
    waitedFor = path;
    return std::make_unique<CCountedWait>(*this);
  }
  void Pause(int milliseconds) override { m_log.Add("pause " + std::to_string(milliseconds)); }
  void ShowTitle(const std::string& newTitle) override {
    m_log.Add("title " + newTitle);
    title = newTitle;
  }
  void Activate() override { m_log.Add("activate"); }
  void ShowStatusNote(const std::string& note) override { statusNote = note; }
  void ShowRoll(const std::optional<CRollShown>& shown) override { roll = shown; }

  std::string title;
  std::string statusNote;
  std::optional<CRollShown> roll;
  int waits = 0;
  int waitSlices = 0;
  std::string waitedFor;
  std::optional<int> cancelAfterSlices;

 private:
  class CCountedWait final : public CPipeWait {
   public:
    explicit CCountedWait(CFakeWindow& window) : m_window(window) {}
    bool KeepWaiting() override {
      ++m_window.waitSlices;
      return !m_window.cancelAfterSlices || m_window.waitSlices < *m_window.cancelAfterSlices;
    }

   private:
    CFakeWindow& m_window;
  };

  class CLoggedProgress final : public CProgressSink {
   public:
    explicit CLoggedProgress(CEventLog& log) : m_log(log) {}
    ~CLoggedProgress() override { m_log.Add("progress closed after " + std::to_string(m_nSteps) + " steps"); }
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override { ++m_nSteps; }

   private:
    CEventLog& m_log;
    int m_nSteps = 0;
  };

  CEventLog& m_log;
};

#endif  // QUIPSTER_TESTING_DOCUMENT_FAKES_H_
