#ifndef QUIPSTER_DOCUMENT_TEXT_DISPLAY_H_
#define QUIPSTER_DOCUMENT_TEXT_DISPLAY_H_

#include <QString>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text_encoding.h"

// The program's bytes as a person sees them: the only place where they
// become Unicode, for the screen, the printer and the clipboard. One decoder
// per encoding; a UTF-16 document's text is its UTF-8 form.
QString DecodeText(std::string_view bytes, CTextEncoding encoding);

// Where the byte offsets `offsets` of `bytes` (ascending, each at most the
// length) fall in DecodeText(bytes, encoding), in UTF-16 units: an offset
// within a character goes to its start. One walk through the bytes up to
// the last offset.
std::vector<qsizetype> DecodedOffsets(std::string_view bytes, CTextEncoding encoding,
                                      std::span<const std::size_t> offsets);

// UTF-8 as shown: a byte-order mark at the start is not shown (any other
// one is, as U+FEFF), and each sequence that is no character shows as U+FFFD.
QString DecodeUtf8(std::string_view bytes);

// The same, a piece at a time, for a text too long to decode before it is
// first shown. Each piece ends with a line end (an LF, or a CR with no LF
// after it) or with the text, so that no character and no CR LF is cut in
// two, and the pieces together are what DecodeText gives for the whole: only
// the first piece loses a byte-order mark it begins with.
// Refers to the bytes, which must stay as they are while it does.
class CTextPieces {
 public:
  CTextPieces() = default;
  CTextPieces(std::string_view bytes, CTextEncoding encoding) : m_bytes(bytes), m_encoding(encoding) {}

  // Appends the next piece, of `atLeast` bytes or more unless the text ends
  // first, to `text`; false, appending nothing, once all is decoded.
  bool DecodeMore(QString& text, std::size_t atLeast);
  // How much of the bytes has been decoded, from 0 to 1.
  double DecodedShare() const {
    return m_bytes.empty() ? 1.0 : static_cast<double>(m_nDecoded) / static_cast<double>(m_bytes.size());
  }

 private:
  std::string_view m_bytes;
  CTextEncoding m_encoding = CTextEncoding::kCp932;
  std::size_t m_nDecoded = 0;
};

#endif  // QUIPSTER_DOCUMENT_TEXT_DISPLAY_H_
