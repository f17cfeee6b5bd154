#ifndef QUIPSTER_ENGINE_CP932_H_
#define QUIPSTER_ENGINE_CP932_H_

// The one fact about code page 932 that the engine needs: which bytes lead a
// double-byte character. A lead byte and the byte after it form one character.
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

#endif  // QUIPSTER_ENGINE_CP932_H_
