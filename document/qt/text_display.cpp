#include "document/qt/text_display.h"

#include <algorithm>

#include "document/qt/cp932_display.h"
#include "engine/utf8.h"

namespace {

// Appends `bytes` decoded, every byte-order mark kept: QString::fromUtf8
// drops one that its bytes begin with.
void AppendUtf8(std::string_view bytes, QString& text) {
  while (bytes.starts_with(kUtf8ByteOrderMark)) {
    text += QChar(0xFEFF);
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  }
  text += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QString DecodeUtf8(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  QString text;
  AppendUtf8(bytes, text);
  return text;
}

QString DecodeText(std::string_view bytes, CTextEncoding encoding) {
  switch (encoding) {
    case CTextEncoding::kUtf8: return DecodeUtf8(bytes);
    case CTextEncoding::kCp932: break;
  }
  return DecodeCp932(bytes);
}

namespace {

// Where a piece of UTF-8 from `from` may end: after the first line end at or
// past `from + atLeast`. A CR or an LF byte is never part of a longer
// sequence, so a cut there splits nothing.
std::size_t Utf8PieceEnd(std::string_view bytes, std::size_t from, std::size_t atLeast) {
  if (bytes.size() - from <= atLeast) return bytes.size();
  const std::size_t lineEnd = bytes.find_first_of("\r\n", from + atLeast);
  if (lineEnd == std::string_view::npos) return bytes.size();
  const bool crLf = bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n';
  return lineEnd + (crLf ? 2 : 1);
}

}  // namespace

bool CTextPieces::DecodeMore(QString& text, std::size_t atLeast) {
  if (m_nDecoded == m_bytes.size()) return false;
  atLeast = std::max<std::size_t>(atLeast, 1);
  switch (m_encoding) {
    case CTextEncoding::kUtf8: {
      std::size_t from = m_nDecoded;
      if (from == 0 && m_bytes.starts_with(kUtf8ByteOrderMark)) from = kUtf8ByteOrderMark.size();
      const std::size_t end = Utf8PieceEnd(m_bytes, from, atLeast);
      AppendUtf8(m_bytes.substr(from, end - from), text);
      m_nDecoded = end;
      return true;
    }
    case CTextEncoding::kCp932:
      break;
  }
  m_nDecoded = DecodeCp932Piece(m_bytes, m_nDecoded, atLeast, text);
  return true;
}
