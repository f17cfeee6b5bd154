#ifndef QUIPSTER_TESTING_PASS_FAKES_H_
#define QUIPSTER_TESTING_PASS_FAKES_H_

// Recording stand-ins for the pass's interfaces, beside the engine's
// (engine_fakes.h).

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "pass/progress_sink.h"
#include "pass/text_sink.h"
#include "testing/engine_fakes.h"

class CRecordedProgress final : public CProgressSink {
 public:
  void SetStep(int step) override { calls.push_back("SetStep " + std::to_string(step)); }
  void SetPos(int pos) override { calls.push_back("SetPos " + std::to_string(pos)); }
  void StepIt() override {
    calls.push_back("StepIt");
    ++steps;
  }
  std::vector<std::string> calls;
  int steps = 0;
};

// Keeps what it is handed; fails every call from the `failFrom`-th on.
class CKeptText final : public CTextSink {
 public:
  explicit CKeptText(int failFrom = -1) : m_nFailFrom(failFrom) {}
  CStatus Write(std::string_view bytes) override {
    ++calls;
    if (m_nFailFrom >= 0 && calls > m_nFailFrom) return CStatus::WriteFailed("out", ENOSPC);
    text += bytes;
    return {};
  }
  std::string text;
  int calls = 0;

 private:
  int m_nFailFrom;
};

#endif  // QUIPSTER_TESTING_PASS_FAKES_H_
