#ifndef QUIPSTER_CLI_EXPLAIN_H_
#define QUIPSTER_CLI_EXPLAIN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "engine/text_encoding.h"
#include "pass/change_list.h"
#include "pass/text_sink.h"

class CMode;

// The characters of a text as the report counts them: a CP932 lead byte
// and the byte after it, a whole EUC-JP or UTF-8 character, or else one byte (one that
// is no character of the encoding, a lead byte at the end or before a line
// end, which never belongs to the character before it). `rest` is not
// empty.
std::size_t CharacterLength(std::string_view rest, CTextEncoding encoding);

// The line and column of byte offsets of a text, 1-based, asked for in an
// order that never goes back, so that the text is read once however many
// are asked for. A line ends at an LF, a CR LF or a lone CR, as the viewer
// breaks them; the CR and LF belong to the line they end. Columns count
// characters (CharacterLength) from the line's start; an offset inside a
// character gets that character's column.
class CLineColumns {
 public:
  CLineColumns(std::string_view text, CTextEncoding encoding) : m_text(text), m_encoding(encoding) {}

  struct Position {
    std::size_t line;
    std::size_t column;
  };
  // `offset` at most the text's length, and no smaller than the last.
  Position At(std::size_t offset);

 private:
  std::string_view m_text;
  CTextEncoding m_encoding;
  std::size_t m_nAt = 0;  // the start of the character the last offset was in
  Position m_position{1, 1};
};

// Bytes of `encoding` as UTF-8 (each character of CharacterLength; one that
// stands for none as U+FFFD), written as a JSON string: quoted, with what
// JSON requires escaped.
std::string JsonString(std::string_view bytes, CTextEncoding encoding);
void AppendJsonString(std::string_view bytes, CTextEncoding encoding, std::string& json);

// The report of `quip --explain`: a JSON object on a line of its own for
// each change the pass hands it, in the order it hands them, giving where
// the pattern stood in `input` (byte offset, line and column), the action,
// the pattern and the text written, and the mode file line (null for
// none), all of `mode`, the one the pass ran with. Lines are gathered and
// handed to `out` in large pieces; after the first failure nothing more is
// handed on. What a line says of its alternative is made once for each.
class CExplainReport final : public CChangeSink {
 public:
  CExplainReport(std::string_view input, const CMode& mode, CTextEncoding encoding, CTextSink& out);
  void Take(const CChange& change) override;
  // Hands on what is still gathered: the first failure of `out`, if any.
  CStatus Finish();

 private:
  const std::string& AlternativePart(const CChange& change);
  void Hand();

  const CMode& m_mode;
  const CTextEncoding m_encoding;
  CLineColumns m_positions;
  CTextSink& m_out;
  // By rule, where its alternatives begin in m_alternativeParts, the line
  // from "action" on of each, empty until it is first needed.
  std::vector<std::uint32_t> m_firstAlternative;
  std::vector<std::string> m_alternativeParts;
  std::string m_gathered;
  CStatus m_error;
};

#endif  // QUIPSTER_CLI_EXPLAIN_H_
