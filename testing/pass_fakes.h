#ifndef QUIPSTER_TESTING_PASS_FAKES_H_
#define QUIPSTER_TESTING_PASS_FAKES_H_

// Recording stand-ins for the pass's interfaces, beside the engine's
// (engine_fakes.h).

#include <string>
#include <vector>

#include "pass/progress_sink.h"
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

#endif  // QUIPSTER_TESTING_PASS_FAKES_H_
