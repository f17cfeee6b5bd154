#ifndef QUIPSTER_ENGINE_ENCODING_GUESS_H_
#define QUIPSTER_ENGINE_ENCODING_GUESS_H_

#include <string_view>

// Telling EUC-JP from CP932 where the bytes are both. Real CP932 text is
// seldom valid EUC-JP (its kana lead with 0x82 and 0x83, which EUC-JP never
// takes), but EUC-JP is often valid CP932, read as half-width katakana,
// level-2 kanji and the areas no text uses. So each reading is scored by
// how common its characters are in Japanese text (kana, level-1 kanji,
// punctuation and full-width letters are; half-width katakana, level-2
// kanji, symbols and user-defined characters are not), and EUC-JP wins only
// where its reading holds kana in a real share and scores far better: a text
// of kanji alone, or of half-width katakana alone, stays CP932 as before.

// Whether `text`, valid in both encodings, is far more likely EUC-JP.
bool LooksFarMoreLikeEucJp(std::string_view text);

#endif  // QUIPSTER_ENGINE_ENCODING_GUESS_H_
