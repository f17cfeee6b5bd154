#ifndef QUIPSTER_DOCUMENT_CP932_DISPLAY_H_
#define QUIPSTER_DOCUMENT_CP932_DISPLAY_H_

#include <QString>
#include <string_view>

// CP932 bytes as a person sees them. A lead byte (0x81-0x9F, 0xE0-0xFC) and
// the byte after it form one character, as Windows pairs them, whatever that
// second byte is; a character that maps to nothing (an unassigned pair, a
// lead byte at the very end, an undefined single byte) shows as one U+FFFD
// and never shifts or hides the bytes around it. For the screen, the printer
// and the clipboard; see DecodeText.
QString DecodeCp932(std::string_view bytes);

// Decodes `bytes` from `from`, where a character starts, to where a piece
// may end: the end of the first line end character (an LF, or a CR with no
// LF after it) that ends at or after `from + atLeast`, or the end of the
// bytes. Appends what it decodes to `text`, exactly as DecodeCp932 decodes
// the same characters in the whole; returns where it stopped, where the
// next character starts.
std::size_t DecodeCp932Piece(std::string_view bytes, std::size_t from, std::size_t atLeast, QString& text);

#endif  // QUIPSTER_DOCUMENT_CP932_DISPLAY_H_
