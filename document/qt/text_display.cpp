#include "document/qt/text_display.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "document/qt/cp932_display.h"
#include "engine/cp932.h"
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

namespace {

// How many units `bytes` decode to when appended (AppendUtf8).
qsizetype Utf8Units(std::string_view bytes) {
  qsizetype units = 0;
  while (bytes.starts_with(kUtf8ByteOrderMark)) {
    ++units;
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  }
  if (!IsValidText(bytes, CTextEncoding::kUtf8)) {
    // Each sequence that is no character shows as U+FFFD: as Qt decodes it.
    return units + QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).size();
  }
  // A character is a unit, or two (a surrogate pair) beyond the BMP, which
  // takes four bytes: counted without decoding.
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value & 0xC0) != 0x80) units += value >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The start of the UTF-8 character that `offset` is in, no further back
// than `floor`: past the continuation bytes before it, at most three.
std::size_t Utf8CharacterStart(std::string_view bytes, std::size_t offset, std::size_t floor) {
  for (int back = 0; back < 3 && offset > floor && offset < bytes.size(); ++back) {
    if ((static_cast<unsigned char>(bytes[offset]) & 0xC0) != 0x80) break;
    --offset;
  }
  return offset;
}

std::vector<qsizetype> Utf8Offsets(std::string_view bytes, std::span<const std::size_t> offsets) {
  std::vector<qsizetype> units;
  units.reserve(offsets.size());
  // A byte-order mark at the start shows as nothing.
  std::size_t at = bytes.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  qsizetype unit = 0;
  for (const std::size_t offset : offsets) {
    const std::size_t target = Utf8CharacterStart(bytes, std::max(at, std::min(offset, bytes.size())), at);
    // Decoded a stretch between two offsets at a time: both stand between
    // characters, so the stretches decode as the whole does.
    unit += Utf8Units(bytes.substr(at, target - at));
    at = target;
    units.push_back(unit);
  }
  return units;
}

// The lead bytes of CP932 pairs, looked up rather than compared.
struct CLeadBytes {
  std::array<std::uint8_t, 256> lead{};
  CLeadBytes() {
    for (unsigned byte = 0; byte < 256; ++byte) lead[byte] = IsCp932LeadByte(static_cast<unsigned char>(byte)) ? 1 : 0;
  }
};

std::vector<qsizetype> Cp932Offsets(std::string_view bytes, std::span<const std::size_t> offsets) {
  static const CLeadBytes kLeadBytes;
  std::vector<qsizetype> units;
  if (bytes.empty()) return std::vector<qsizetype>(offsets.size(), 0);
  units.reserve(offsets.size());
  const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const last = first + bytes.size() - 1;  // a lead byte there stands alone
  const unsigned char* at = first;
  qsizetype unit = 0;
  for (const std::size_t offset : offsets) {
    const unsigned char* const target = first + std::min(offset, bytes.size());
    // A lead byte takes the next byte along, whatever it is (DecodeCp932);
    // a pair the target falls within is stepped back over.
    while (at < target) {
      at += at != last ? 1 + kLeadBytes.lead[*at] : 1;
      ++unit;
    }
    if (at > target) {
      at -= 2;
      --unit;
    }
    units.push_back(unit);
  }
  return units;
}

// EUC-JP shows one unit for each character, as AppendEucJp steps through it.
std::vector<qsizetype> EucJpOffsets(std::string_view bytes, std::span<const std::size_t> offsets) {
  std::vector<qsizetype> units;
  units.reserve(offsets.size());
  std::size_t at = 0;
  qsizetype unit = 0;
  for (const std::size_t offset : offsets) {
    const std::size_t target = std::min(offset, bytes.size());
    while (at < target) {
      const std::size_t length = EucJpCharacterLength(bytes.substr(at));
      if (at + length > target) break;  // within a character: its start
      at += length;
      ++unit;
    }
    units.push_back(unit);
  }
  return units;
}

}  // namespace

std::vector<qsizetype> DecodedOffsets(std::string_view bytes, CTextEncoding encoding,
                                      std::span<const std::size_t> offsets) {
  switch (EncodingInfo(encoding).textEncoding) {
    case CTextEncoding::kUtf8: return Utf8Offsets(bytes, offsets);
    case CTextEncoding::kEucJp: return EucJpOffsets(bytes, offsets);
    default: break;
  }
  return Cp932Offsets(bytes, offsets);
}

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
