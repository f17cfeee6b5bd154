#ifndef QUIPSTER_TESTING_JAPANESE_CORPUS_H_
#define QUIPSTER_TESTING_JAPANESE_CORPUS_H_

// Real Japanese text for tests that hold detection to it: the lines of the
// Japanese manual pages installed here (/usr/share/man/ja, gzip-compressed
// roff in UTF-8) that hold Japanese and that CP932 and EUC-JP both can
// write, page by page. Empty where no pages are installed.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/cp932.h"

namespace testing_corpus {

// One page: its lines (each ending in LF) in UTF-8, CP932 and EUC-JP.
struct CPage {
  std::string name;
  std::vector<std::string> utf8;
  std::vector<std::string> cp932;
  std::vector<std::string> eucJp;
};

inline std::string Uncompressed(const std::filesystem::path& file) {
  std::string command = "gzip -dc -- '";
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

inline bool HoldsJapanese(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE3; });
}

inline CPage ReadPage(const std::filesystem::path& file) {
  CPage page{file.filename().string(), {}, {}, {}};
  const std::string roff = Uncompressed(file);
  for (std::size_t start = 0; start < roff.size();) {
    std::size_t end = roff.find('\n', start);
    if (end == std::string::npos) end = roff.size();
    const std::string line = roff.substr(start, end - start) + "\n";
    start = end + 1;
    // Formatting requests hold no prose.
    if (line[0] == '.' || line[0] == '\'' || !HoldsJapanese(line)) continue;
    try {
      std::string cp932 = testing_cp932::Convert(line, "UTF-8", "CP932");
      std::string eucJp = testing_cp932::Convert(line, "UTF-8", "EUC-JP");
      page.utf8.push_back(line);
      page.cp932.push_back(std::move(cp932));
      page.eucJp.push_back(std::move(eucJp));
    } catch (const std::runtime_error&) {
      // Not UTF-8 (an old page), or a character one of them lacks.
    }
  }
  return page;
}

// The pages, read once, sorted by path so that every run sees the same.
inline const std::vector<CPage>& ManualPages() {
  static const std::vector<CPage> pages = [] {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it("/usr/share/man/ja", error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file(error) && it->path().extension() == ".gz") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<CPage> read;
    for (const std::filesystem::path& file : files) {
      CPage page = ReadPage(file);
      if (!page.utf8.empty()) read.push_back(std::move(page));
    }
    return read;
  }();
  return pages;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

}  // namespace testing_corpus

#endif  // QUIPSTER_TESTING_JAPANESE_CORPUS_H_
