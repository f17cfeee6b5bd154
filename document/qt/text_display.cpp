#include "document/qt/text_display.h"

#include "document/qt/cp932_display.h"
#include "engine/utf8.h"

QString DecodeUtf8(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString DecodeText(std::string_view bytes, CTextEncoding encoding) {
  switch (encoding) {
    case CTextEncoding::kUtf8: return DecodeUtf8(bytes);
    case CTextEncoding::kCp932: break;
  }
  return DecodeCp932(bytes);
}
