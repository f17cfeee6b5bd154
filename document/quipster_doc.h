#ifndef QUIPSTER_DOCUMENT_QUIPSTER_DOC_H_
#define QUIPSTER_DOCUMENT_QUIPSTER_DOC_H_

#include <cstdint>
#include <string>

#include "document/progress_sink.h"
#include "engine/mode.h"

// The document: the mode, the settings and the operations that rewrite the
// text. The text operations below use no member of the document, so the
// filter and the tests run them on their own.
class CQuipsterDoc {
 public:
  // The percentage of positions offered to the rules at a frequency level:
  // 0..4 give 5, 25, 50, 75, 100; any other level runs as the default level
  // 2 does, at 50.
  static int PercentageOfLevel(int level);

  // The transformation pass. Seeds the random source with the current time
  // in whole seconds (or with `seed`), then walks `text` from its first byte
  // position to the position past its end, offering each visited position to
  // the mode's rules (CMode::ApplyAt) and moving on by the result plus one.
  // Then strips tags and then comments, when asked. Reports progress to
  // `progress` as CProgressSink describes. Linear in the text's length: the
  // result is built as the walk goes, with exactly the draws and results of
  // offering each position to CMode::ApplyAt on the text as it stands.
  static void TransformText(std::string& text, const CMode& mode, int level, bool stripTags,
                            bool stripComments, CProgressSink& progress);
  static void TransformText(std::string& text, const CMode& mode, int level, bool stripTags,
                            bool stripComments, CProgressSink& progress, std::uint32_t seed);

  // Removes every tag: a "<" that has a ">" after it, up to the first such
  // ">", both included. A "<" without a ">" after it stays, with the rest.
  static void StripTags(std::string& text);

  // Removes every closed block comment, "/*" up to the next "*/" (the "*" of
  // the opener never closes it), and every line comment that has a line end
  // after it, from "//" up to its line end, which stays whole (CR LF or LF).
  // Whichever opener comes first wins; quotes mean nothing.
  static void StripComments(std::string& text);
};

#endif  // QUIPSTER_DOCUMENT_QUIPSTER_DOC_H_
