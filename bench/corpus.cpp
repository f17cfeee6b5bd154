/*
 * Builds benchmark inputs from the Japanese manual pages and the dictionary installed on the
 * system. Pages are unpacked, stripped of their markup and kept line by line as UTF-8 prose, while
 * the dictionary's files are converted from EUC-JP and reduced to distinct words. Counting those
 * words in the prose then ranks them, which is how common and rare words are chosen. The prose,
 * the word list and the counts are function statics, each built on first use from the ones it
 * needs, so an empty result is kept as well and its message is printed once.
 */
#include "corpus.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

constexpr const char* kManualFolder = "/usr/share/man/ja";
constexpr const char* kDictionaryFolder = "/usr/share/mecab/dic/ipadic";

void SayMissing(const char* what, const char* package) {
  std::fprintf(stderr, "quipster_bench: no %s here (Debian: %s; scripts/setup-debian bench)\n", what, package);
}

// The files under `folder` whose names end in `suffix`, sorted, so that the
// corpus is the same from run to run.
std::vector<fs::path> FilesUnder(const char* folder, std::string_view suffix) {
  std::vector<fs::path> files;
  std::error_code error;
  // The error_code overloads keep a missing folder from throwing: the error ends the loop at once
  // and the list stays empty, which the callers report through SayMissing.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(error) && name.ends_with(suffix)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A compressed manual page, uncompressed by gzip.
std::string Uncompressed(const fs::path& file) {
  std::string command = "gzip -dc -- '";
  // Inside single quotes the shell treats only the quote itself specially, so each one closes the
  // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : file.string()) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
  command += "'";
  std::string bytes;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) bytes.append(chunk, got);
    ::pclose(pipe);
  }
  return bytes;
}

// A line of a manual page as it reads: without its font changes (\fB ...)
// and escaped hyphens; empty for a formatting request (a line that begins
// with "." or "'").
std::string ReadableLine(std::string_view line) {
  if (line.empty() || line[0] == '.' || line[0] == '\'') return {};
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[i + 1];
      if (next == 'f' && i + 2 < line.size()) {
        // Lands on the last character of the font name, and the loop's ++i steps past it: 2 for
        // \fB, 4 for the two-letter form \f(CW.
        i += line[i + 2] == '(' ? std::size_t{4} : std::size_t{2};
        continue;
      }
      if (next == '-' || next == '\\' || next == '&' || next == 'e') {
        // \& prints nothing and is dropped, \e stands for a backslash, and the other two stand for
        // their second character, so \-\-help reads --help. Other escapes are copied as they are.
        if (next != '&') text += next == 'e' ? '\\' : next;
        ++i;
        continue;
      }
    }
    text += line[i];
  }
  return text;
}

bool HoldsJapanese(std::string_view line) {
  // Kana and the common kanji have UTF-8 lead bytes from 0xE3 up. Continuation bytes end at 0xBF,
  // and accented Latin letters or curly quotes begin lower, so those alone do not keep a line.
  return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; });
}

std::string ReadManualProse() {
  std::string prose;
  for (const fs::path& page : FilesUnder(kManualFolder, ".gz")) {
    const std::string roff = Uncompressed(page);
    if (!IsValidText(roff, CTextEncoding::kUtf8)) continue;
    std::size_t start = 0;
    while (start < roff.size()) {
      std::size_t end = roff.find('\n', start);
      if (end == std::string::npos) end = roff.size();
      const std::string line = ReadableLine(std::string_view(roff).substr(start, end - start));
      // Every kept line gets an LF, also the last of a page. ManualProse relies on this when it
      // searches for line ends.
      if (HoldsJapanese(line)) prose += line + "\n";
      start = end + 1;
    }
  }
  if (prose.empty()) SayMissing("Japanese manual pages", "manpages-ja");
  return prose;
}

// `bytes` in EUC-JP as UTF-8; empty when it is not EUC-JP.
std::string FromEucJp(const std::string& bytes) {
  const iconv_t converter = ::iconv_open("UTF-8", "EUC-JP");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  // Two bytes of EUC-JP become at most three of UTF-8, so twice the input is enough for a single
  // iconv call.
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  const bool ok = ::iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(converter);
  // One invalid sequence discards the whole file's text, not just the rest of it.
  if (!ok) return {};
  out.resize(out.size() - outLeft);
  return out;
}

std::vector<std::string> ReadDictionaryWords() {
  std::vector<std::string> words;
  std::unordered_set<std::string> seen;
  for (const fs::path& file : FilesUnder(kDictionaryFolder, ".csv")) {
    std::ifstream in(file, std::ios::binary);
    const std::string csv = FromEucJp(std::string(std::istreambuf_iterator<char>(in), {}));
    std::size_t start = 0;
    while (start < csv.size()) {
      std::size_t end = csv.find('\n', start);
      if (end == std::string::npos) end = csv.size();
      // The written form is the first field of a line. The search for the comma is not limited to
      // this line, so the next check has to catch a line without one.
      std::string word = csv.substr(start, csv.find(',', start) - start);
      // A word as long as its line or longer means that the comma was missing or belonged to a
      // later line. The insertion comes last, so only accepted words are remembered, and the first
      // appearance sets the order.
      if (!word.empty() && word.size() < end - start && seen.insert(word).second) words.push_back(std::move(word));
      start = end + 1;
    }
  }
  if (words.empty()) SayMissing("IPA dictionary", "mecab-ipadic");
  return words;
}

std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // Counts the bytes that are not continuation bytes (10xxxxxx): 日本 is six bytes and gives 2.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// How often each dictionary word of two to eight characters stands in the
// prose, by its index in DictionaryWords().
const std::vector<std::size_t>& WordCounts() {
  static const std::vector<std::size_t> counts = [] {
    const std::vector<std::string>& words = DictionaryWords();
    std::vector<std::size_t> found(words.size(), 0);
    // The keys are views into the strings of DictionaryWords(), which live unchanged until the
    // program ends.
    std::unordered_map<std::string_view, std::size_t> indexOf;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::size_t characters = CharacterCount(words[i]);
      if (characters >= 2 && characters <= 8) indexOf.emplace(words[i], i);
    }
    const std::string_view text = ManualProseUtf8();
    // From the start of each character, looks up the stretches of 2 to 8 characters that begin
    // there. Overlapping words all count: 日本語 adds one to 日本 and one to 日本語 if both are in the
    // dictionary.
    for (std::size_t p = 0; p < text.size(); ++p) {
      if ((static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) continue;
      std::size_t end = p;
      for (int characters = 1; characters <= 8 && end < text.size(); ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        if (characters < 2) continue;
        const auto it = indexOf.find(text.substr(p, end - p));
        if (it != indexOf.end()) ++found[it->second];
      }
    }
    return found;
  }();
  return counts;
}

}  // namespace

const std::string& ManualProseUtf8() {
  static const std::string prose = ReadManualProse();
  return prose;
}

std::string ManualProse(std::size_t size, CTextEncoding encoding) {
  const std::string& utf8 = ManualProseUtf8();
  if (utf8.empty()) return {};
  // Converted once, on the first call that has prose, whichever encoding that call asks for.
  static const std::string cp932 = [&utf8] {
    std::string converted;
    std::size_t start = 0;
    while (start < utf8.size()) {
      const std::size_t end = utf8.find('\n', start);
      // Converting line by line means that a character CP932 lacks costs one line and not the
      // whole text.
      const std::optional<std::string> line =
          ConvertText(std::string_view(utf8).substr(start, end - start), CTextEncoding::kUtf8, CTextEncoding::kCp932);
      if (line) converted += *line + "\r\n";
      start = end + 1;
    }
    return converted;
  }();
  const std::string& unit = encoding == CTextEncoding::kCp932 ? cp932 : utf8;
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  // The last LF at or before index size - 1 ends the text, so it never exceeds `size`: with 4-byte
  // lines and a size of 10, the LF at index 7 leaves 8 bytes.
  out.resize(out.rfind('\n', size - 1) + 1);
  return out;
}

const std::vector<std::string>& DictionaryWords() {
  static const std::vector<std::string> words = ReadDictionaryWords();
  return words;
}

std::vector<std::string> CommonWords(std::size_t count) {
  const std::vector<std::size_t>& counts = WordCounts();
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] > 0) order.push_back(i);
  }
  // A stable sort keeps equally frequent words in dictionary order, so the same words are chosen
  // on every run.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
  // Fewer than `count` words come back when fewer occur in the prose.
  order.resize(std::min(order.size(), count));
  std::vector<std::string> words;
  for (const std::size_t i : order) words.push_back(DictionaryWords()[i]);
  return words;
}

std::vector<std::string> RareWords(std::size_t count) {
  const std::vector<std::size_t>& counts = WordCounts();
  std::vector<std::size_t> never;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // One-character words also have a count of 0, because WordCounts does not look for them, hence
    // the test of the length.
    if (counts[i] == 0 && CharacterCount(DictionaryWords()[i]) >= 2) never.push_back(i);
  }
  std::vector<std::string> words;
  if (never.empty() || count == 0) return words;
  // Ten candidates and a count of 4 give a step of 2 and the indices 0, 2, 4 and 6. The minimum of
  // 1 matters when there are fewer candidates than `count`: a step of 0 would repeat the first
  // word.
  const std::size_t step = std::max<std::size_t>(1, never.size() / count);
  for (std::size_t k = 0; k < never.size() && words.size() < count; k += step) {
    words.push_back(DictionaryWords()[never[k]]);
  }
  return words;
}

std::string ModeFileOfWords(const std::vector<std::string>& words, CTextEncoding encoding) {
  const std::string lineEnd = encoding == CTextEncoding::kCp932 ? "\r\n" : "\n";
  std::string utf8 = "n words" + lineEnd;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    switch (i % 3) {
      case 0: utf8 += "r " + word + " 「" + word + "」" + lineEnd; break;
      case 1: utf8 += "b " + word + " （笑）" + lineEnd; break;
      default: utf8 += "a " + word + " ！" + lineEnd; break;
    }
  }
  if (encoding == CTextEncoding::kUtf8) return utf8;
  std::string cp932;
  std::size_t start = 0;
  while (start < utf8.size()) {
    const std::size_t end = utf8.find('\n', start);
    const std::optional<std::string> line =
        ConvertText(std::string_view(utf8).substr(start, end + 1 - start), CTextEncoding::kUtf8, CTextEncoding::kCp932);
    if (line) cp932 += *line;
    start = end + 1;
  }
  return cp932;
}
