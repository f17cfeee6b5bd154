#ifndef QUIPSTER_PASS_TRANSFORM_TEXT_H_
#define QUIPSTER_PASS_TRANSFORM_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/status.h"
#include "pass/change_list.h"

class CMode;
class CProgressSink;
class CTextSink;

// The transformation pass: a whole text rewritten with a mode, for the
// viewer and the filter alike. Nothing here keeps state between calls.

// The percentage of positions offered to the rules at a frequency level:
// 0..4 give 5, 25, 50, 75, 100; any other level runs as the default level
// 2 does, at 50.
int PercentageOfLevel(int level);

// Seeds the random source with the current time in whole seconds (or with
// `seed`), then walks `text` from its first byte position to the position
// past its end, offering each visited position to the mode's rules
// (CMode::ApplyAt) and moving on by the result plus one. Then strips tags
// and then comments (strip_text.h), when asked. Reports progress to
// `progress` as CProgressSink describes. Linear in the text's length: the
// result is built as the walk goes, with exactly the draws and results of
// offering each position to CMode::ApplyAt on the text as it stands.
void TransformText(std::string& text, const CMode& mode, int level, bool stripTags, bool stripComments,
                   CProgressSink& progress);
void TransformText(std::string& text, const CMode& mode, int level, bool stripTags, bool stripComments,
                   CProgressSink& progress, std::uint32_t seed);

// The same, with the list of changes the pass made put in `changes` when
// that is not null (what it held before is gone): in the order the walk
// made them, their output offsets those of the result, strips included
// (change_list.h). Without a list the pass runs as fast as ever. The list
// keeps the memory it had, so that a caller that passes the same list pass
// after pass spares each pass filling fresh memory with it.
void TransformText(std::string& text, const CMode& mode, int level, bool stripTags, bool stripComments,
                   CProgressSink& progress, std::uint32_t seed, CChangeList* changes);

// The same pass, strips included, on a text it leaves as it is: the result
// is returned instead.
std::string TransformedText(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                            CProgressSink& progress, std::uint32_t seed);
std::string TransformedText(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                            CProgressSink& progress, std::uint32_t seed, CChangeList* changes);

// The same pass, strips included, its result handed to `sink` in pieces as
// the walk makes them, never held whole: memory stays the text's and a few
// pieces', with the strips' open tag or comment (CStripSink). Once the sink
// reports a failure, nothing more goes to it, and its status is the result.
CStatus TransformTextTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, CTextSink& sink);
// The same, with the list of changes as TransformText makes it: the
// strips' removals are kept to the end to map the list through them.
CStatus TransformTextTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, CTextSink& sink, CChangeList* changes);
// The same, each change handed to `changes` as the walk makes it, its
// output offsets those of the walk's result before the strips; nothing of
// the changes is held, for a report of any length.
CStatus TransformTextTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, CTextSink& sink, CChangeSink& changes);

#endif  // QUIPSTER_PASS_TRANSFORM_TEXT_H_
