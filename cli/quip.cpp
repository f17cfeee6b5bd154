// quip: the transformation as a filter. Reads a text, rewrites it once with a
// mode and writes the raw result bytes. Nothing is written when anything
// fails.

#include <cstdio>
#include <ctime>
#include <iostream>
#include <new>
#include <string>

#include "cli/message_charset.h"
#include "cli/options.h"
#include "cli/reasons.h"
#include "document/file_access.h"
#include "document/quipster_doc.h"
#include "document/text_sink.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_messages.h"

namespace {

constexpr int kExitFailure = 1;  // input or output
constexpr int kExitUsage = 2;    // the command line or the mode file

const CMessageCharset& Charset() {
  static const CMessageCharset charset = CMessageCharset::FromEnvironment();
  return charset;
}

// Writes a message line to standard error, prefixed with the program's name.
void Say(const std::string& message) { std::cerr << Charset().ForTerminal("quip: " + message) << '\n'; }

int Fail(int status, const std::string& message) {
  Say(message);
  return status;
}

// The loader's messages, told with the mode file they are about.
class CModeFileMessages final : public CMessageSink {
 public:
  explicit CModeFileMessages(const std::string& path) : m_strPath(path) {}
  void ShowMessage(const std::string& text) override { Say(m_strPath + ": " + text); }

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

std::error_code ReadInput(const std::optional<std::string>& path, std::string& text) {
  CReadableFile file;
  if (const std::error_code error = path ? file.Open(*path) : file.OpenStandardInput()) return error;
  return file.ReadAll(text);
}

std::string InputName(const CQuipOptions& options) { return options.input ? "'" + *options.input + "'" : "標準入力"; }

std::string OutputName(const CQuipOptions& options) { return options.output ? "'" + *options.output + "'" : "標準出力"; }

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

// The whole result in memory, then written: the strips need it whole, and
// so does a file written in place.
std::error_code TransformWhole(std::string& text, const CPassSettings& pass, const std::optional<std::string>& output) {
  CNoProgress progress;
  CQuipsterDoc::TransformText(text, pass.mode, pass.level, pass.stripTags, pass.stripComments, progress, pass.seed);
  return output ? WriteFileSafely(*output, text) : WriteToStandardOutput(text);
}

// The result written as the walk makes it, never held whole.
std::error_code TransformStreaming(std::string& text, const CPassSettings& pass,
                                   const std::optional<std::string>& output) {
  CNoProgress progress;
  if (!output) {
    CStandardOutputSink sink;
    return CQuipsterDoc::TransformTextTo(text, pass.mode, pass.level, progress, pass.seed, sink);
  }
  CSafeFileWriter writer;
  if (const std::error_code error = writer.Open(*output)) return error;
  if (writer.InPlace()) return TransformWhole(text, pass, output);
  CFileSink sink(writer);
  if (const std::error_code error = CQuipsterDoc::TransformTextTo(text, pass.mode, pass.level, progress, pass.seed, sink)) {
    return error;
  }
  return writer.Commit();
}

int Transform(const CQuipOptions& options) {
  CMode mode;
  if (!LoadMode(options.modePath, mode)) return kExitUsage;

  // The whole input is read before anything is written, so that a read
  // error writes nothing.
  std::string text;
  if (const std::error_code error = ReadInput(options.input, text)) {
    return Fail(kExitFailure, InputName(options) + " を読み込めません: " + ReasonText(error));
  }
  // The mode follows the text: written in the text's encoding, without the
  // rules that have no form there.
  const CTextEncoding encoding = options.encoding.value_or(DetectEncoding(text));
  const CModeForEncoding forText = ConvertMode(mode, encoding);
  if (!forText.leftOutLines.empty()) {
    CModeFileMessages(options.modePath).ShowMessage(LeftOutRulesMessage(forText.leftOutLines, encoding));
  }
  const CPassSettings pass{forText.mode, options.level, options.stripTags, options.stripComments,
                           options.seed ? *options.seed : static_cast<std::uint32_t>(std::time(nullptr))};
  const std::error_code error = options.stripTags || options.stripComments
                                    ? TransformWhole(text, pass, options.output)
                                    : TransformStreaming(text, pass, options.output);
  if (error) return Fail(kExitFailure, OutputName(options) + " に書き込めません: " + ReasonText(error));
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
    case CQuipOptions::Action::kHelp:
      std::cout << Charset().ForTerminal(QuipUsage()) << std::flush;
      return std::cout ? 0 : kExitFailure;
    case CQuipOptions::Action::kVersion:
      std::cout << "quip " QUIPSTER_VERSION "\n" << std::flush;
      return std::cout ? 0 : kExitFailure;
    case CQuipOptions::Action::kTransform:
      break;
  }
  try {
    return Transform(*options);
  } catch (const std::bad_alloc&) {
    return Fail(kExitFailure, "メモリが足りません。");
  }
}
