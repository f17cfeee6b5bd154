// quip: the transformation as a filter. Reads a text, rewrites it once with a
// mode and writes the raw result bytes. Nothing is written when anything
// fails.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <new>
#include <string>

#include "cli/message_charset.h"
#include "cli/options.h"
#include "cli/reasons.h"
#include "document/file_access.h"
#include "document/mapped_file.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "engine/mode_messages.h"
#include "pass/progress_sink.h"
#include "pass/text_sink.h"
#include "pass/transform_text.h"

namespace {

constexpr int kExitFailure = 1;  // input or output
constexpr int kExitUsage = 2;    // the command line or the mode file

const CMessageCharset& Charset() {
  static const CMessageCharset charset = CMessageCharset::FromEnvironment();
  return charset;
}

// Writes a message line to standard error, prefixed with the program's name.
void Say(const std::string& message) { std::cerr << Charset().ForTerminalLine("quip: " + message) << '\n'; }

int Fail(int status, const std::string& message) {
  Say(message);
  return status;
}

// The loader's messages, told with the mode file they are about. Each line
// of a message is a line of its own; the lines after the first name what
// they show themselves.
class CModeFileMessages final : public CMessageSink {
 public:
  explicit CModeFileMessages(const std::string& path) : m_strPath(path) {}
  void ShowMessage(const std::string& text) override {
    std::string prefix = m_strPath + ": ";
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      Say(prefix + text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) return;
      prefix.clear();
      start = end + 1;
    }
  }

 private:
  std::string m_strPath;
};

// Loads the mode; on failure prints why and returns false.
bool LoadMode(const std::string& path, CMode& mode) {
  CModeFileMessages messages(path);
  const CModeLoad load = mode.LoadFile(path, messages);
  const std::string name = "モードファイル '" + path + "' ";
  switch (load.outcome) {
    case CModeLoad::Outcome::kLoaded: return true;
    case CModeLoad::Outcome::kBadLine: return false;  // the loader has told which
    case CModeLoad::Outcome::kCannotOpen: Fail(kExitUsage, name + "を開けません: " + ReasonText(load.error)); break;
    case CModeLoad::Outcome::kRefused: Fail(kExitUsage, name + "は読み込めません: " + ReasonText(load.error)); break;
    case CModeLoad::Outcome::kReadFailed: Fail(kExitUsage, name + "を読み込めません: " + ReasonText(load.error)); break;
  }
  return false;
}

// The input text: read into memory, or, for a large regular file that the
// pass streams through, mapped, which spares filling fresh memory with it.
struct CInput {
  std::string text;
  CMappedFile mapped;

  std::string_view Bytes() const { return mapped.Bytes().empty() ? std::string_view(text) : mapped.Bytes(); }
  // Whether the mapped file was cut short while the pass read it: its bytes
  // were then not the file's.
  bool Shortened() const { return mapped.Shortened(); }
  // The text to change in place, copied from a mapping, which stays for
  // Shortened to ask.
  std::string& Editable() {
    if (!mapped.Bytes().empty()) text.assign(mapped.Bytes());
    return text;
  }
};

constexpr std::uint64_t kMapFrom = std::uint64_t{1} << 20;

// Whether standard output is the input file itself (as with `1<>FILE`):
// what is written would then show through a mapping before it is read.
bool OutputIsInput(const std::optional<std::string>& path) {
  struct stat output {};
  struct stat input {};
  if (::fstat(STDOUT_FILENO, &output) != 0) return false;
  if (path ? ::stat(path->c_str(), &input) != 0 : ::fstat(STDIN_FILENO, &input) != 0) return false;
  return output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

std::error_code ReadInput(const std::optional<std::string>& path, bool mayMap, CInput& input) {
  CReadableFile file;
  if (const std::error_code error = path ? file.Open(*path) : file.OpenStandardInput()) return error;
  mayMap = mayMap && file.HasLength() && file.Length() >= kMapFrom && !OutputIsInput(path);
  if (mayMap && file.MapInto(input.mapped)) return {};
  return file.ReadAll(input.text);
}

std::string InputName(const CQuipOptions& options) { return options.input ? "'" + *options.input + "'" : "標準入力"; }

std::string OutputName(const CQuipOptions& options) { return options.output ? "'" + *options.output + "'" : "標準出力"; }

// The input was cut short while it was read; whether part of what was made
// of it went to standard output.
int FailShortened(const CQuipOptions& options, bool partWritten) {
  return Fail(kExitFailure, InputName(options) + " が読み込み中に短くなりました。" +
                                (partWritten ? "書き出した結果は正しくありません。" : "何も書き込んでいません。"));
}

// A file written in place that the failure left partly rewritten is told
// so: it no longer holds its old text.
int FailWriting(const CQuipOptions& options, const std::error_code& error) {
  if (error.category() == DamagedFileCategory()) {
    return Fail(kExitFailure, OutputName(options) + " に書き込めません: " +
                                  ReasonText(std::error_code(error.value(), std::generic_category())) + "。" +
                                  OutputName(options) + " は途中まで書き換えられ、壊れています。");
  }
  return Fail(kExitFailure, OutputName(options) + " に書き込めません: " + ReasonText(error));
}

// Standard output, or the file of -o, piece by piece.
class CStandardOutputSink final : public CTextSink {
 public:
  std::error_code Write(std::string_view bytes) override { return WriteToStandardOutput(bytes); }
};

class CFileSink final : public CTextSink {
 public:
  explicit CFileSink(CSafeFileWriter& writer) : m_writer(writer) {}
  std::error_code Write(std::string_view bytes) override { return m_writer.Write(bytes); }

 private:
  CSafeFileWriter& m_writer;
};

// What the pass needs besides the text.
struct CPassSettings {
  const CMode& mode;
  int level;
  bool stripTags;
  bool stripComments;
  std::uint32_t seed;
};

// What became of a pass: whether its result could be written, and whether
// a mapped input was cut short under it (its result is then not to be
// trusted, and a file is left as it was).
struct CPassOutcome {
  std::error_code writeError;
  bool inputShortened = false;
};

// The whole result in memory, then written: the strips need it whole, and
// so does a file written in place.
std::error_code TransformWhole(std::string& text, const CPassSettings& pass, const std::optional<std::string>& output) {
  CNoProgress progress;
  TransformText(text, pass.mode, pass.level, pass.stripTags, pass.stripComments, progress, pass.seed);
  return output ? WriteFileSafely(*output, text) : WriteToStandardOutput(text);
}

// The result written as the walk makes it, never held whole.
CPassOutcome TransformStreaming(CInput& input, const CPassSettings& pass, const std::optional<std::string>& output) {
  CNoProgress progress;
  if (!output) {
    CStandardOutputSink sink;
    const std::error_code error = TransformTextTo(input.Bytes(), pass.mode, pass.level, progress,
                                                                pass.seed, sink);
    return {error, input.Shortened()};
  }
  CSafeFileWriter writer;
  if (const std::error_code error = writer.Open(*output)) return {error};
  if (writer.InPlace()) {
    std::string& text = input.Editable();
    if (input.Shortened()) return {{}, true};
    return {TransformWhole(text, pass, output)};
  }
  CFileSink sink(writer);
  const std::error_code error = TransformTextTo(input.Bytes(), pass.mode, pass.level, progress,
                                                              pass.seed, sink);
  // Without the commit the temporary file goes, and the old file stays.
  if (input.Shortened()) return {error, true};
  if (error) return {error};
  return {writer.Commit()};
}

int Transform(const CQuipOptions& options) {
  CMode mode;
  if (!LoadMode(options.modePath, mode)) return kExitUsage;

  // The whole input is read before anything is written, so that a read
  // error writes nothing.
  const bool strips = options.stripTags || options.stripComments;
  CInput input;
  if (const std::error_code error = ReadInput(options.input, !strips, input)) {
    if (error == CFileAccessError::kShortened) return FailShortened(options, false);
    return Fail(kExitFailure, InputName(options) + " を読み込めません: " + ReasonText(error));
  }
  // The mode follows the text: written in the text's encoding, without the
  // rules that have no form there.
  const CTextEncoding encoding = options.encoding.value_or(DetectEncoding(input.Bytes()));
  const CModeForEncoding forText = ConvertMode(mode, encoding);
  if (!forText.leftOutLines.empty()) {
    CModeFileMessages(options.modePath).ShowMessage(LeftOutRulesMessage(forText.leftOutLines, encoding));
  }
  const CPassSettings pass{forText.mode, options.level, options.stripTags, options.stripComments,
                           options.seed ? *options.seed : static_cast<std::uint32_t>(std::time(nullptr))};
  const CPassOutcome outcome = strips ? CPassOutcome{TransformWhole(input.text, pass, options.output)}
                                      : TransformStreaming(input, pass, options.output);
  if (outcome.inputShortened) return FailShortened(options, !options.output);
  if (outcome.writeError) return FailWriting(options, outcome.writeError);
  return 0;
}

// Standard output's text, for --help and --version.
int Show(const std::string& text) {
  if (const std::error_code error = WriteToStandardOutput(text)) {
    return Fail(kExitFailure, "標準出力 に書き込めません: " + ReasonText(error));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string usageError;
  const std::optional<CQuipOptions> options = ParseQuipOptions(argc, argv, usageError);
  if (!options) {
    Fail(kExitUsage, usageError);
    std::cerr << Charset().ForTerminal("詳しくは 'quip --help' を実行してください。") << '\n';
    return kExitUsage;
  }
  switch (options->action) {
    case CQuipOptions::Action::kHelp: return Show(Charset().ForTerminal(QuipUsage()));
    case CQuipOptions::Action::kVersion: return Show("quip " QUIPSTER_VERSION "\n");
    case CQuipOptions::Action::kTransform:
      break;
  }
  try {
    return Transform(*options);
  } catch (const std::bad_alloc&) {
    return Fail(kExitFailure, "メモリが足りません。");
  }
}
