#ifndef QUIPSTER_PASS_PROGRESS_SINK_H_
#define QUIPSTER_PASS_PROGRESS_SINK_H_

#include <cstddef>

// Where the transformation pass reports its progress: a bar from 0 to 100.
// The pass calls SetStep(5) and SetPos(0) before its walk, then StepIt once
// per twentieth of the walk, twenty times for any text that is not empty.
// In between it calls Pulse at least once every kPulseSpan positions of the
// walk, so that a sink can keep its windows drawn while a long pass runs;
// Pulse reports nothing and by default does nothing.
class CProgressSink {
 public:
  static constexpr std::size_t kPulseSpan = 4096;

  virtual ~CProgressSink() = default;
  virtual void SetStep(int step) = 0;
  virtual void SetPos(int pos) = 0;
  virtual void StepIt() = 0;
  virtual void Pulse() {}
};

// A sink that shows nothing.
class CNoProgress final : public CProgressSink {
 public:
  void SetStep(int) override {}
  void SetPos(int) override {}
  void StepIt() override {}
};

#endif  // QUIPSTER_PASS_PROGRESS_SINK_H_
