#ifndef QUIPSTER_BENCH_CORPUS_H_
#define QUIPSTER_BENCH_CORPUS_H_

// Real Japanese for the benchmarks, read from what the system has installed
// (scripts/setup-debian bench): prose from the Japanese manual pages
// (manpages-ja), every sentence of them in their order, and words from the
// IPA dictionary of the morphological analyser (mecab-ipadic). Unlike the
// bundled sample repeated, the prose varies from line to line as a user's
// texts do, with the ASCII of option names and commands mixed in; the words
// are a dictionary's, some common in the prose, most never in it.
//
// Everything is built on first use and kept. Where a source is not
// installed the functions return empty, having said so on standard error
// once; a benchmark then skips (SkipWithError).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_encoding.h"

// The manual pages' text lines that hold Japanese, in UTF-8, LF line ends,
// formatting requests and font changes taken out: about 9 MB.
const std::string& ManualProseUtf8();

// That prose in `encoding` (CP932 with CR LF line ends, leaving out the few
// lines that CP932 cannot write), repeated to `size` bytes and cut at the
// line end at or before it.
std::string ManualProse(std::size_t size, CTextEncoding encoding);

// The dictionary's words (their written forms, in UTF-8), each once, in the
// dictionary's order: about 390,000.
const std::vector<std::string>& DictionaryWords();

// The `count` dictionary words of at least two characters that stand most
// often in ManualProseUtf8(), the most frequent first:
// what a mode of everyday words meets at nearly every other character.
std::vector<std::string> CommonWords(std::size_t count);

// `count` dictionary words of at least two characters that never stand in
// that prose, spread evenly over the dictionary: words a mode may hold that
// a text seldom has.
std::vector<std::string> RareWords(std::size_t count);

// A mode file in `encoding` (its text, CR LF line ends for CP932) with one
// rule for each of `words` (given in UTF-8; a word CP932 cannot write is
// left out), turn by turn replacing the word by itself in 「」, inserting
// 「（笑）」 before it, and inserting 「！」 after it.
std::string ModeFileOfWords(const std::vector<std::string>& words, CTextEncoding encoding);

#endif  // QUIPSTER_BENCH_CORPUS_H_
