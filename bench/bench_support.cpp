// The benchmark inputs. Everything is read as bytes, so the sample's CP932
// text and CR LF line ends reach the benchmarks untouched.

#include "bench_support.h"

#include "engine/text_encoding.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The file at `relative` under the source tree, or empty (with a message)
// when it cannot be read.
std::string ReadTreeFile(std::string_view relative) {
  const std::string path = std::string(QUIPSTER_SOURCE_DIR) + "/" + std::string(relative);
  // Opening at the end makes tellg() return the file's size, so the buffer is sized once. The
  // position must then go back to 0 or the read would find nothing.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes;
  if (in) {
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A short read also leaves the stream failed, so a partly read file is refused as a whole. An
  // empty file counts as unreadable too.
  if (!in || bytes.empty()) {
    std::fprintf(stderr, "quipster_bench: cannot read %s\n", path.c_str());
    return {};
  }
  return bytes;
}

// `unit` repeated and cut to exactly `size` bytes; empty for an empty unit.
std::string RepeatToSize(std::string_view unit, std::size_t size) {
  std::string out;
  if (unit.empty()) return out;
  // The loop overshoots `size` by less than one unit, so this room spares it any reallocation.
  out.reserve(size + unit.size());
  while (out.size() < size) out.append(unit);
  // With a unit of 4 bytes and a size of 10, three copies make 12 bytes and the last 2 go. The cut
  // heeds neither characters nor line ends.
  out.resize(size);
  return out;
}

// The non-empty lines of a CR LF (or LF) text, without their line ends.
std::vector<std::string> NonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::string BuildHtmlPage() {
  const std::vector<std::string> lines = NonEmptyLines(ReadTreeFile("resources/samples/sample.txt"));
  if (lines.empty()) return {};
  std::size_t next = 0;
  // Hands out the sample's lines in turn and starts again after the last one. The modulo needs at
  // least one line, which the check above ensures.
  const auto line = [&]() -> const std::string& { return lines[next++ % lines.size()]; };

  std::string page;
  page.reserve(kInputSize + 4096);
  page +=
      "<!DOCTYPE html>\r\n"
      "<html lang=\"ja\">\r\n"
      "<head>\r\n"
      "<meta charset=\"Shift_JIS\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
      "<title>" + lines[0] + "</title>\r\n"
      "<link rel=\"stylesheet\" href=\"/css/diary.css\" type=\"text/css\">\r\n"
      "<!-- the style sheet sets the fonts; see diary.css -->\r\n"
      "</head>\r\n"
      "<body class=\"diary\">\r\n"
      "<h1 id=\"top\">" + lines[0] + "</h1>\r\n";
  // The size is tested only between entries, so the last one usually runs past kInputSize; the
  // extra 4096 bytes reserved above leave room for that.
  for (int entry = 1; page.size() < kInputSize; ++entry) {
    const std::string id = std::to_string(entry);
    // Stays within 1 to 28, days that any month has: entry 27 gives 28 and entry 28 gives 1.
    const std::string day = std::to_string(entry % 28 + 1);
    page += "<!-- entry " + id + " -->\r\n";
    page += "<div class=\"entry\" id=\"entry-" + id + "\">\r\n";
    page += "<h2 class=\"entry-title\"><a href=\"https://diary.example.jp/2024/" + id +
            ".html\" title=\"" + line() + "\">" + line() + "</a></h2>\r\n";
    page += "<p class=\"meta\"><span class=\"date\">2024-05-" + day +
            "</span> <a href=\"/tags/walk\" rel=\"tag\">walk</a></p>\r\n";
    page += "<p>" + line() + "<br>\r\n" + line() + "</p>\r\n";
    page += "<p>" + line() + "<em>" + line() + "</em>" + line() + "</p>\r\n";
    // The cycles of 3, 4 and 5 vary the mix of tags: entry 12 has an image and a list, and entry
    // 60 is the first with all three extras.
    if (entry % 3 == 0) {
      page += "<img src=\"/img/" + id + ".jpg\" alt=\"" + line() +
              "\" width=\"320\" height=\"240\" loading=\"lazy\">\r\n";
    }
    if (entry % 4 == 0) {
      page += "<ul class=\"notes\">\r\n<li>" + line() + "</li>\r\n<li><a href=\"#entry-" + id +
              "\">" + line() + "</a></li>\r\n</ul>\r\n";
    }
    if (entry % 5 == 0) page += "<!-- <p>" + line() + "</p> -->\r\n";
    page += "<p class=\"more\"><a href=\"/2024/" + id + ".html#comments\">" + line() +
            "</a></p>\r\n</div>\r\n";
  }
  // Cuts the last entry wherever the size falls, even inside a tag or a character.
  page.resize(kInputSize);
  return page;
}

std::string BuildCppSource() {
  std::string unit;
  for (const char* file : {"engine/mode.cpp", "pass/strip_text.cpp", "pass/transform_text.cpp"}) {
    const std::string text = ReadTreeFile(file);
    // One unreadable file empties the whole input, so a benchmark is skipped instead of running on
    // a different mix of sources.
    if (text.empty()) return {};
    unit += text;
  }
  return RepeatToSize(unit, kInputSize);
}

}  // namespace

const std::string& JapaneseProse() {
  static const std::string text = RepeatToSize(ReadTreeFile("resources/samples/sample.txt"), kInputSize);
  return text;
}

std::string JapaneseProseOfSize(std::size_t size) {
  return RepeatToSize(ReadTreeFile("resources/samples/sample.txt"), size);
}

std::string JapaneseProseAsOneParagraph(std::size_t size) {
  std::string unit = ReadTreeFile("resources/samples/sample.txt");
  // Removing single bytes cannot split a character, because the second byte of a CP932 pair is
  // never CR or LF.
  std::erase_if(unit, [](char c) { return c == '\r' || c == '\n'; });
  return RepeatToSize(unit, size);
}

const std::string& JapaneseProseUtf8() {
  static const std::string text = [] {
    // Up to the last line end, so that no character is cut in two.
    const std::string& prose = JapaneseProse();
    // If there is no LF, npos + 1 wraps to 0 and the result is empty.
    const std::string whole = prose.substr(0, prose.rfind('\n') + 1);
    return ConvertText(whole, CTextEncoding::kCp932, CTextEncoding::kUtf8).value_or(std::string());
  }();
  return text;
}

std::string JapaneseProseUtf8OfSize(std::size_t size) {
  std::string text = RepeatToSize(JapaneseProseUtf8(), size);
  // The result is therefore usually a little shorter than `size`, and empty if not even one line
  // fits.
  text.resize(text.rfind('\n') + 1);
  return text;
}

const std::string& HtmlPage() {
  static const std::string text = BuildHtmlPage();
  return text;
}

const std::string& CppSource() {
  static const std::string text = BuildCppSource();
  return text;
}
