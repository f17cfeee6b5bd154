#ifndef QUIPSTER_DOCUMENT_TEXT_DISPLAY_H_
#define QUIPSTER_DOCUMENT_TEXT_DISPLAY_H_

#include <QString>
#include <string_view>

#include "engine/text_encoding.h"

// The program's bytes as a person sees them: the only place where they
// become Unicode, for the screen, the printer and the clipboard. One decoder
// per encoding.
QString DecodeText(std::string_view bytes, CTextEncoding encoding);

// UTF-8 as shown: a byte-order mark at the start is not shown, and each
// sequence that is no character shows as U+FFFD.
QString DecodeUtf8(std::string_view bytes);

#endif  // QUIPSTER_DOCUMENT_TEXT_DISPLAY_H_
