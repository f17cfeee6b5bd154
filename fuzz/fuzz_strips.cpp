// The tag and comment strips against their literal models, on any text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pass/strip_text.h"
#include "testing/pass_model.h"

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
  return 0;
}
