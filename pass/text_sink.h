#ifndef QUIPSTER_PASS_TEXT_SINK_H_
#define QUIPSTER_PASS_TEXT_SINK_H_

#include <string_view>
#include <system_error>

// Where a text goes piece by piece, in order: a file, standard output.
class CTextSink {
 public:
  virtual ~CTextSink() = default;
  // Takes the next piece; the reason when it could not.
  virtual std::error_code Write(std::string_view bytes) = 0;
};

#endif  // QUIPSTER_PASS_TEXT_SINK_H_
