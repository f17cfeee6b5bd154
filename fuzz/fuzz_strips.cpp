// The tag and comment strips against their literal models, on any text; and
// the strips of a text in pieces (CStripSink) against those of the whole.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pass/strip_text.h"
#include "testing/pass_model.h"

namespace {

class CKeptText final : public CTextSink {
 public:
  CStatus Write(std::string_view bytes) override {
    text += bytes;
    return {};
  }
  std::string text;
};

// `text` through the strips in pieces of 1 to 13 bytes, cut where its own
// bytes say.
std::string StrippedInPieces(std::string_view text, bool tags, bool comments) {
  CKeptText kept;
  CStripSink strips(tags, comments, kept);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = 1 + static_cast<std::uint8_t>(text[at]) * 7u % 13u;
    (void)strips.Write(text.substr(at, length));
    at += length;
  }
  (void)strips.Finish();
  return kept.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The models search from every opener to the end: keep the texts short.
  const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 4096));

  std::string tags = text;
  StripTags(tags);
  std::string modelTags = text;
  pass_model::ModelStripTags(modelTags, nullptr);
  fuzz_support::ExpectSame("StripTags differs from the model", modelTags, tags);

  std::string comments = text;
  StripComments(comments);
  std::string modelComments = text;
  pass_model::ModelStripComments(modelComments, nullptr);
  fuzz_support::ExpectSame("StripComments differs from the model", modelComments, comments);

  std::string both = tags;
  StripComments(both);
  fuzz_support::ExpectSame("the tag strip in pieces differs", tags, StrippedInPieces(text, true, false));
  fuzz_support::ExpectSame("the comment strip in pieces differs", comments, StrippedInPieces(text, false, true));
  fuzz_support::ExpectSame("both strips in pieces differ", both, StrippedInPieces(text, true, true));
  return 0;
}
