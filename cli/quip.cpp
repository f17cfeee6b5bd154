// quip: the transformation as a filter. Reads a text, rewrites it once with a
// mode and writes the raw result bytes, or with --explain a report of the
// changes (the text going to the file of -o, if any). Nothing is written
// when anything fails.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "cli/check.h"
#include "cli/explain.h"
#include "cli/message_charset.h"
#include "cli/options.h"
#include "cli/reasons.h"
#include "document/file_access.h"
#include "document/growing_buffer.h"
#include "document/mapped_file.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "engine/mode_messages.h"
#include "engine/version_notice.h"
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

// Tells why `step` failed; the exit status for it.
int Fail(CQuipStep step, const CStatus& status, const CQuipFiles& files) {
  for (const std::string& line : FailureLines(step, status, files)) Say(line);
  return step == CQuipStep::kLoadingMode ? kExitUsage : kExitFailure;
}

// The input text. For the pass to stream through: a large regular file
// mapped, which spares filling fresh memory with it, or anything else read
// into a buffer that grows without copying it. For the strips, which change
// it in place: read into a string.
struct CInput {
  std::string text;
  CGrowingBuffer read;
  CMappedFile mapped;

  std::string_view Bytes() const {
    if (!mapped.Bytes().empty()) return mapped.Bytes();
    return read.Size() > 0 ? read.Bytes() : std::string_view(text);
  }
  // Whether the mapped file was cut short while the pass read it: its bytes
  // were then not the file's.
  bool Shortened() const { return mapped.Shortened(); }
  // The text to change in place, copied from a mapping, which stays for
  // Shortened to ask, or moved out of the buffer.
  std::string& Editable() {
    if (!mapped.Bytes().empty()) text.assign(mapped.Bytes());
    read.MoveTo(text);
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

// Reads the input file, or standard input, whole into `input`, for the pass
// to stream through (`streamed`) or for the strips.
CStatus ReadInput(const std::optional<std::string>& path, bool streamed, CInput& input) {
  CReadableFile file;
  if (CStatus opened = path ? file.Open(*path) : file.OpenStandardInput(); !opened.ok()) return opened;
  if (!streamed) return file.ReadAll(input.text);
  const bool mayMap = file.HasLength() && file.Length() >= kMapFrom && !OutputIsInput(path);
  if (mayMap && file.MapInto(input.mapped)) return {};
  return file.ReadAll(input.read);
}

// Standard output, or the file of -o, piece by piece.
class CStandardOutputSink final : public CTextSink {
 public:
  CStatus Write(std::string_view bytes) override { return WriteToStandardOutput(bytes); }
};

class CFileSink final : public CTextSink {
 public:
  explicit CFileSink(CSafeFileWriter& writer) : m_writer(writer) {}
  CStatus Write(std::string_view bytes) override { return m_writer.Write(bytes); }

 private:
  CSafeFileWriter& m_writer;
};

// The text of --explain without -o: nowhere.
class CDroppedSink final : public CTextSink {
 public:
  CStatus Write(std::string_view) override { return {}; }
};

// The whole result, for a file written in place with --explain.
class CKeptSink final : public CTextSink {
 public:
  CStatus Write(std::string_view bytes) override {
    text.append(bytes);
    return {};
  }
  std::string text;
};

// What the pass needs besides the text.
struct CPassSettings {
  const CMode& mode;
  int level;
  bool stripTags;
  bool stripComments;
  std::uint32_t seed;
  CChangeSink* changes;  // with --explain, where the changes go
};

// The pass over `text`, its result to `sink` and its changes where asked.
CStatus PassTo(std::string_view text, const CPassSettings& pass, CTextSink& sink) {
  CNoProgress progress;
  if (pass.changes == nullptr) {
    return TransformTextTo(text, pass.mode, pass.level, pass.stripTags, pass.stripComments, progress, pass.seed, sink);
  }
  return TransformTextTo(text, pass.mode, pass.level, pass.stripTags, pass.stripComments, progress, pass.seed, sink,
                         *pass.changes);
}

// The whole result in memory, then written: a file written in place needs
// it whole.
CStatus TransformWhole(std::string& text, const CPassSettings& pass, const std::optional<std::string>& output) {
  CNoProgress progress;
  TransformText(text, pass.mode, pass.level, pass.stripTags, pass.stripComments, progress, pass.seed);
  return output ? WriteFileSafely(*output, text) : WriteToStandardOutput(text);
}

// The result written as the walk makes it, never held whole. A mapped
// input cut short under the walk (kShortened) makes its result not to be
// trusted: that comes before a failure to write it, and leaves a file as it
// was.
CStatus TransformStreaming(CInput& input, const CPassSettings& pass, const std::optional<std::string>& inputPath,
                           const std::optional<std::string>& output) {
  const auto shortened = [&] { return CStatus::Shortened(inputPath.value_or(std::string())); };
  if (!output) {
    CStandardOutputSink standardOutput;
    CDroppedSink dropped;  // standard output has the report
    CStatus written =
        PassTo(input.Bytes(), pass, pass.changes != nullptr ? static_cast<CTextSink&>(dropped) : standardOutput);
    return input.Shortened() ? shortened() : written;
  }
  CSafeFileWriter writer;
  if (CStatus opened = writer.Open(*output); !opened.ok()) return opened;
  if (writer.InPlace() && pass.changes != nullptr) {
    // The report tells of the input as it stands, which must stay where
    // it is: the result is kept whole beside it.
    CKeptSink kept;
    (void)PassTo(input.Bytes(), pass, kept);  // keeping never fails
    return input.Shortened() ? shortened() : WriteFileSafely(*output, kept.text);
  }
  if (writer.InPlace()) {
    std::string& text = input.Editable();  // out of the mapping whole: cut short now or never
    return input.Shortened() ? shortened() : TransformWhole(text, pass, output);
  }
  CFileSink sink(writer);
  CStatus written = PassTo(input.Bytes(), pass, sink);
  // Without the commit the temporary file goes, and the old file stays.
  if (input.Shortened()) return shortened();
  return written.ok() ? writer.Commit() : written;
}

// A UTF-16 text through its UTF-8 form `text`, written back in `encoding`
// (with --explain and no -o, standard output has the report instead).
CStatus TransformUtf16(std::string_view text, CTextEncoding encoding, const CPassSettings& pass,
                       const std::optional<std::string>& output) {
  CKeptSink kept;
  (void)PassTo(text, pass, kept);  // keeping never fails
  if (!output && pass.changes != nullptr) return {};
  const std::string bytes = FileBytes(std::move(kept.text), encoding);
  return output ? WriteFileSafely(*output, bytes) : WriteToStandardOutput(bytes);
}

int Transform(const CQuipOptions& options) {
  const CQuipFiles files{options.modePath, options.input, options.output};
  CMode mode;
  if (CStatus load = mode.LoadFile(options.modePath); !load.ok()) return Fail(CQuipStep::kLoadingMode, load, files);

  // The whole input is read before anything is written, so that a read
  // error writes nothing.
  CInput input;
  if (CStatus read = ReadInput(options.input, /*mayMap=*/true, input); !read.ok()) {
    return Fail(CQuipStep::kReadingInput, read, files);
  }
  const CDetectedEncoding detected =
      options.encoding ? CDetectedEncoding{*options.encoding, true} : DetectTextEncoding(input.Bytes());
  if (!detected.fits) Say(options.input.value_or("標準入力") + ": " + kNoEncodingFitsNote);
  // UTF-16 goes through its UTF-8 form, whatever byte order was asked for
  // when the byte-order mark says otherwise.
  std::optional<CFileText> utf16;
  if (IsUtf16(detected.encoding)) {
    utf16 = ReadFileText(std::string(input.Bytes()), detected.encoding, /*endAtZero=*/false);
    if (utf16->badUnitAt) {
      return Fail(CQuipStep::kReadingInput, CStatus::BadUtf16(options.input.value_or(""), *utf16->badUnitAt), files);
    }
  }
  const CTextEncoding encoding = utf16 ? utf16->encoding : detected.encoding;
  // The mode follows the text: written in the text's encoding, without the
  // rules that have no form there.
  const CModeForEncoding forText = ConvertMode(mode, encoding);
  if (!forText.leftOutLines.empty()) Say(options.modePath + ": " + LeftOutRulesMessage(forText.leftOutLines, encoding));
  CStandardOutputSink standardOutput;
  std::optional<CExplainReport> report;
  if (options.explain) {
    report.emplace(utf16 ? std::string_view(utf16->text) : input.Bytes(), forText.mode, encoding, standardOutput);
  }
  const CPassSettings pass{forText.mode,
                           options.level,
                           options.stripTags,
                           options.stripComments,
                           options.seed ? *options.seed : static_cast<std::uint32_t>(std::time(nullptr)),
                           report ? &*report : nullptr};
  const CStatus written = utf16 ? TransformUtf16(utf16->text, encoding, pass, options.output)
                                : TransformStreaming(input, pass, options.input, options.output);
  if (!written.ok()) return Fail(CQuipStep::kWritingOutput, written, files);
  // The report goes to standard output, whatever -o names; the text of -o
  // is written whole either way.
  if (report) {
    if (CStatus reported = report->Finish(); !reported.ok()) {
      return Fail(CQuipStep::kWritingOutput, reported, CQuipFiles{files.mode, files.input, std::nullopt});
    }
  }
  return 0;
}

// Standard output's text, for --help and --version.
int Show(const std::string& text) {
  const CStatus written = WriteToStandardOutput(text);
  return written.ok() ? 0 : Fail(CQuipStep::kWritingOutput, written, CQuipFiles{});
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
    case CQuipOptions::Action::kVersion: return Show(Charset().ForTerminal(VersionNotice("quip")));
    case CQuipOptions::Action::kCheck:
    case CQuipOptions::Action::kTransform:
      break;
  }
  try {
    if (options->action == CQuipOptions::Action::kCheck) {
      return RunCheck(options->modeFiles, options->encoding, Charset(), Say);
    }
    return Transform(*options);
  } catch (const std::bad_alloc&) {
    return Fail(CQuipStep::kRunning, CStatus::OutOfMemory(), CQuipFiles{});
  }
}
