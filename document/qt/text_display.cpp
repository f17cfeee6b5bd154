#include "document/qt/text_display.h"

#include <algorithm>

#include "document/qt/cp932_display.h"
#include "engine/euc_jp.h"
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

// Appends EUC-JP `bytes` decoded: each byte that begins no character, and
// each character without a code point (JIS X 0212), as U+FFFD.
void AppendEucJp(std::string_view bytes, QString& text) {
  text.reserve(text.size() + static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    char32_t character;
    std::size_t length = DecodeEucJpCharacter(bytes, character);
    if (length == 0) {
      length = EucJpCharacterLength(bytes);
      character = U'\uFFFD';
    }
    text += QChar(static_cast<char16_t>(character));
    bytes.remove_prefix(length);
  }
}

}  // namespace

QString DecodeUtf8(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  QString text;
  AppendUtf8(bytes, text);
  return text;
}

QString DecodeText(std::string_view bytes, CTextEncoding encoding) {
  switch (EncodingInfo(encoding).textEncoding) {
    case CTextEncoding::kUtf8: return DecodeUtf8(bytes);
    case CTextEncoding::kEucJp: {
      QString text;
      AppendEucJp(bytes, text);
      return text;
    }
    default: break;
  }
  return DecodeCp932(bytes);
}

namespace {

// Where a piece of UTF-8 or EUC-JP from `from` may end: after the first line
// end at or past `from + atLeast`. A CR or an LF byte is never part of a
// longer sequence in either, so a cut there splits nothing.
std::size_t PieceEndAtLine(std::string_view bytes, std::size_t from, std::size_t atLeast) {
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
  switch (EncodingInfo(m_encoding).textEncoding) {
    case CTextEncoding::kUtf8: {
      std::size_t from = m_nDecoded;
      if (from == 0 && m_bytes.starts_with(kUtf8ByteOrderMark)) from = kUtf8ByteOrderMark.size();
      const std::size_t end = PieceEndAtLine(m_bytes, from, atLeast);
      AppendUtf8(m_bytes.substr(from, end - from), text);
      m_nDecoded = end;
      return true;
    }
    case CTextEncoding::kEucJp: {
      const std::size_t end = PieceEndAtLine(m_bytes, m_nDecoded, atLeast);
      AppendEucJp(m_bytes.substr(m_nDecoded, end - m_nDecoded), text);
      m_nDecoded = end;
      return true;
    }
    default:
      break;
  }
  m_nDecoded = DecodeCp932Piece(m_bytes, m_nDecoded, atLeast, text);
  return true;
}
