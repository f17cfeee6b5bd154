#ifndef QUIPSTER_PASS_TEXT_SINK_H_
#define QUIPSTER_PASS_TEXT_SINK_H_

#include <string_view>

#include "engine/status.h"

// Where a text goes piece by piece, in order: a file, standard output.
class CTextSink {
 public:
  virtual ~CTextSink() = default;
  // Takes the next piece; the status says why when it could not.
  virtual CStatus Write(std::string_view bytes) = 0;
};

#endif  // QUIPSTER_PASS_TEXT_SINK_H_
