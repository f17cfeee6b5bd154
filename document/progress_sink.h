#ifndef QUIPSTER_DOCUMENT_PROGRESS_SINK_H_
#define QUIPSTER_DOCUMENT_PROGRESS_SINK_H_

// Where the transformation pass reports its progress: a bar from 0 to 100.
// The pass calls SetStep(5) and SetPos(0) before its walk, then StepIt once
// per twentieth of the walk, twenty times for any text that is not empty.
class CProgressSink {
 public:
  virtual ~CProgressSink() = default;
  virtual void SetStep(int step) = 0;
  virtual void SetPos(int pos) = 0;
  virtual void StepIt() = 0;
};

// A sink that shows nothing.
class CNoProgress final : public CProgressSink {
 public:
  void SetStep(int) override {}
  void SetPos(int) override {}
  void StepIt() override {}
};

#endif  // QUIPSTER_DOCUMENT_PROGRESS_SINK_H_
