// Loading a mode file against the format read line by line the literal way:
// a line ends at LF, with a CR right before it; a Ctrl-Z byte ends the file;
// the last line needs no line end; each line goes to CMode::ParseLine, and
// the first one it refuses is reported by number and ends the load.
//
// The reader works in blocks of 64 KiB; an input whose first byte has its
// top bit set is put behind a comment line that ends just before a block
// boundary (by up to 63 bytes, as the first byte says), so that lines and
// line ends fall across it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mode.h"
#include "fuzz/fuzz_support.h"
#include "testing/fakes.h"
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
CMode ModelLoad(std::string content, const std::string& path, CRecordedMessages& messages) {
  content = content.substr(0, content.find('\x1A'));
  CMode mode;
  mode.ClearRules();
  mode.SetPath(path);
  mode.SetName(kNameless);
  std::size_t start = 0;
  for (int number = 1; start < content.size(); ++number) {
    const std::size_t lineFeed = content.find('\n', start);
    std::string line = content.substr(start, lineFeed == std::string::npos ? std::string::npos : lineFeed - start);
    if (lineFeed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (!mode.ParseLine(line)) {
      CMode::ReportLineError(number, messages);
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
  CRecordedMessages messages;
  const bool ok = loaded.LoadFile(path, messages);
  ::close(fd);
  CRecordedMessages modelMessages;
  const CMode model = ModelLoad(content, path, modelMessages);

  fuzz_support::ExpectSame("the result differs", modelMessages.texts.empty() ? "true" : "false", ok ? "true" : "false");
  fuzz_support::ExpectSame("the messages differ", modelMessages.texts.empty() ? "" : modelMessages.texts.front(),
                           messages.texts.empty() ? "" : messages.texts.front());
  fuzz_support::ExpectSame("the name differs", model.GetName(), loaded.GetName());
  fuzz_support::ExpectSame("the path differs", model.GetPath(), loaded.GetPath());
  fuzz_support::ExpectSame("the rules differ", pass_model::Describe(pass_model::RulesOf(model)),
                           pass_model::Describe(pass_model::RulesOf(loaded)));
  return 0;
}
