// Loading a mode file against the format read line by line the literal way:
// a Ctrl-Z byte ends the file; the file is UTF-8 when it begins with the
// byte-order mark (passed over) or is UTF-8 (by the C library's codec) with
// a byte of 0x80 or above, else EUC-JP when the engine's detection says so
// (its own tests hold that), else CP932; a line ends at LF, with a CR right
// before it; the last line needs no line end; each line goes to
// CMode::ParseLine, and the first one it refuses ends the load, reported by
// number (with a hint when the file is taken as CP932 and is not) and shown.
// The check of the same bytes (mode_check.h) stops at that line too, says
// so of its hint, and tells why each line it stops at does.
//
// An input whose first byte has its top bit set is put behind a comment line
// of nearly 64 KiB (by up to 63 bytes less, as the first byte says), so that
// long files and reads in pieces are tried too.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mode.h"
#include "engine/mode_check.h"
#include "engine/mode_file.h"
#include "engine/mode_messages.h"
#include "engine/text_encoding.h"
#include "fuzz/fuzz_support.h"
#include "testing/cp932.h"
#include "testing/pass_model.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::string_view kNameless = "\x8C\xA0\x95\xBA\x89\x71";  // 権兵衛

std::string Content(const std::uint8_t* data, std::size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  if (size == 0 || (data[0] & 0x80) == 0) return content;
  const std::size_t padding = kBlock - (data[0] & 0x3F) - 1;
  return "c " + std::string(padding - 3, 'x') + "\n" + content;
}

// The mode that the format makes of `content`, the literal way, and the line
// that ended it, if one did.
bool IsIn(const std::string& text, const char* codec) {
  try {
    testing_cp932::Convert(text, codec, "UTF-32LE");
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

CMode ModelLoad(std::string content, const std::string& path, std::string& message) {
  content = content.substr(0, content.find('\x1A'));
  const bool byteOrderMark = content.starts_with("\xEF\xBB\xBF");
  const bool high = std::any_of(content.begin(), content.end(), [](char c) { return (c & 0x80) != 0; });
  const bool utf8 = byteOrderMark || (high && IsIn(content, "UTF-8"));
  if (byteOrderMark) content.erase(0, 3);
  CMode mode;
  mode.ClearRules();
  mode.SetPath(path);
  mode.SetName(kNameless);
  const CTextEncoding encoding = utf8                                             ? CTextEncoding::kUtf8
                                 : DetectEncoding(content) == CTextEncoding::kEucJp ? CTextEncoding::kEucJp
                                                                                    : CTextEncoding::kCp932;
  mode.SetEncoding(encoding);
  std::size_t start = 0;
  for (int number = 1; start < content.size(); ++number) {
    const std::size_t lineFeed = content.find('\n', start);
    std::string line = content.substr(start, lineFeed == std::string::npos ? std::string::npos : lineFeed - start);
    if (lineFeed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (!mode.ParseLine(line)) {
      const std::string shown = ShownLine(line, mode.GetEncoding());
      const bool otherEncoding = encoding == CTextEncoding::kCp932 && !IsIn(content, "CP932");
      message = LineErrorMessage(otherEncoding ? CStatus::BadLineInUnknownEncoding(path, number, shown)
                                               : CStatus::BadLine(path, number, shown));
      break;
    }
    if (lineFeed == std::string::npos) break;
    start = lineFeed + 1;
  }
  return mode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content = Content(data, size);
  // A file in memory, opened by its name in /proc as any file is.
  const int fd = ::memfd_create("mode", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  CMode loaded;
  const CStatus load = loaded.LoadFile(path);
  ::close(fd);
  std::string modelMessage;
  const CMode model = ModelLoad(content, path, modelMessage);

  fuzz_support::ExpectSame("the result differs", modelMessage.empty() ? "true" : "false", load.ok() ? "true" : "false");
  fuzz_support::ExpectSame("the messages differ", modelMessage, load.ok() ? "" : LineErrorMessage(load));
  fuzz_support::ExpectSame("the name differs", model.GetName(), loaded.GetName());
  fuzz_support::ExpectSame("the path differs", model.GetPath(), loaded.GetPath());
  fuzz_support::ExpectSame("the rules differ", pass_model::Describe(pass_model::RulesOf(model)),
                           pass_model::Describe(pass_model::RulesOf(loaded)));

  const CModeCheck check = CheckModeText(content, std::nullopt);
  fuzz_support::ExpectSame("the check stops elsewhere", std::to_string(load.ok() ? 0 : load.line()),
                           std::to_string(check.StopLine()));
  if (!load.ok()) {
    fuzz_support::ExpectSame("the check hints otherwise",
                             load.kind() == CStatus::Kind::kBadLineInUnknownEncoding ? "true" : "false",
                             check.unknownEncoding ? "true" : "false");
  }
  for (const CModeFinding& finding : check.findings) {
    const bool told = finding.kind != CModeFinding::Kind::kRejected;
    fuzz_support::ExpectSame("the check cannot tell why this line stops the load", "",
                             told ? "" : std::to_string(finding.line));
  }
  return 0;
}
