#ifndef QUIPSTER_CLI_EXPLAIN_H_
#define QUIPSTER_CLI_EXPLAIN_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/status.h"
#include "engine/text_encoding.h"
#include "pass/change_list.h"
#include "pass/text_sink.h"

class CMode;

// The line and column of byte offsets of a text, 1-based, asked for in an
// order that never goes back, so that the text is read once however many
// are asked for. A line ends at an LF, a CR LF or a lone CR, as the viewer
// breaks them; the CR and LF belong to the line they end. Columns count the
// characters of the text's encoding from the line's start: a byte that is
// no character of it counts as one, and so does a CP932 lead byte before a
// line end. An offset inside a character gets that character's column.
class CLineColumns {
 public:
  CLineColumns(std::string_view text, CTextEncoding encoding) : m_text(text), m_encoding(EncodingInfo(encoding)) {}

  struct Position {
    std::size_t line;
    std::size_t column;
  };
  // `offset` at most the text's length, and no smaller than the last.
  Position At(std::size_t offset);

 private:
  std::size_t CharacterLength(std::size_t at) const;

  std::string_view m_text;
  const CEncodingInfo& m_encoding;
  std::size_t m_nAt = 0;  // the start of the character the last offset was in
  Position m_position{1, 1};
};

// Bytes of `encoding` as UTF-8, a byte that is no character of it as
// U+FFFD, written as a JSON string: quoted, with what JSON requires escaped.
std::string JsonString(std::string_view bytes, CTextEncoding encoding);
void AppendJsonString(std::string_view bytes, CTextEncoding encoding, std::string& json);

// The report of `quip --explain`: a JSON object on a line of its own for
// each change the pass hands it, in the order it hands them, giving where
// the pattern stood in `input` (byte offset, line and column), the action,
// the pattern and the text written, and the mode file line (null for
// none), all of `mode`, the one the pass ran with. Lines are gathered and
// handed to `out` in large pieces; after the first failure nothing more is
// handed on.
class CExplainReport final : public CChangeSink {
 public:
  CExplainReport(std::string_view input, const CMode& mode, CTextEncoding encoding, CTextSink& out);
  void Take(const CChange& change) override;
  // Hands on what is still gathered: the first failure of `out`, if any.
  CStatus Finish();

 private:
  void Hand();

  const CMode& m_mode;
  const CTextEncoding m_encoding;
  CLineColumns m_positions;
  CTextSink& m_out;
  std::string m_gathered;
  CStatus m_error;
};

#endif  // QUIPSTER_CLI_EXPLAIN_H_
