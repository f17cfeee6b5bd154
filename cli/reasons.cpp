#include "cli/reasons.h"

#include "engine/errno_reasons.h"
#include "engine/mode_messages.h"

namespace {

using Kind = CStatus::Kind;

std::string InputName(const CQuipFiles& files) { return files.input ? "'" + *files.input + "'" : "標準入力"; }

std::string OutputName(const CQuipFiles& files) { return files.output ? "'" + *files.output + "'" : "標準出力"; }

// The lines of `message`, the first after the mode file's name; the lines
// after it name what they show themselves.
std::vector<std::string> AboutModeFile(const CQuipFiles& files, const std::string& message) {
  std::vector<std::string> lines;
  std::string prefix = files.mode + ": ";
  for (std::size_t start = 0;;) {
    const std::size_t end = message.find('\n', start);
    lines.push_back(prefix + message.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    prefix.clear();
    start = end + 1;
  }
}

std::vector<std::string> ModeFailure(const CStatus& status, const CQuipFiles& files) {
  const std::string name = "モードファイル '" + files.mode + "' ";
  switch (status.kind()) {
    case Kind::kBadLine:
    case Kind::kBadLineInUnknownEncoding: return AboutModeFile(files, LineErrorMessage(status));
    case Kind::kCannotOpen: return {name + "を開けません: " + ReasonText(status)};
    case Kind::kBadUtf16: return {name + BadUtf16Reason(status)};
    case Kind::kDevice:
    case Kind::kNoWriter: return {name + "は読み込めません: " + ReasonText(status)};
    default: return {name + "を読み込めません: " + ReasonText(status)};
  }
}

// The input cut short while it was read; whether part of what was made of
// it went out meanwhile.
std::string Shortened(const CQuipFiles& files, bool partWritten) {
  return InputName(files) + " が読み込み中に短くなりました。" +
         (partWritten ? "書き出した結果は正しくありません。" : "何も書き込んでいません。");
}

std::string OutputFailure(const CStatus& status, const CQuipFiles& files) {
  switch (status.kind()) {
    // A mapped input cut short under a streaming pass: what went to
    // standard output is wrong; a file is left as it was.
    case Kind::kShortened: return Shortened(files, !files.output);
    // A file written in place that the failure left partly rewritten is
    // told so: it no longer holds its old text.
    case Kind::kPartlyWritten:
      return OutputName(files) + " に書き込めません: " + ReasonText(status) + "。" + OutputName(files) +
             " は途中まで書き換えられ、壊れています。";
    default: return OutputName(files) + " に書き込めません: " + ReasonText(status);
  }
}

}  // namespace

std::string ReasonText(int error) {
  if (const CErrnoReason* reason = FindErrnoReason(error)) return reason->text;
  return "予期しないエラーが発生しました (エラー番号 " + std::to_string(error) + ")";
}

std::string ReasonText(const CStatus& status) {
  switch (status.kind()) {
    case Kind::kDevice: return "ファイルではなく装置です";
    case Kind::kNoWriter: return "書き込んでいるプログラムのない FIFO です";
    default: return ReasonText(status.error());
  }
}

std::vector<std::string> FailureLines(CQuipStep step, const CStatus& status, const CQuipFiles& files) {
  if (status.kind() == Kind::kOutOfMemory) return {"メモリが足りません。"};
  switch (step) {
    case CQuipStep::kLoadingMode: return ModeFailure(status, files);
    case CQuipStep::kReadingInput:
      if (status.kind() == Kind::kShortened) return {Shortened(files, false)};
      if (status.kind() == Kind::kBadUtf16) return {InputName(files) + " " + BadUtf16Reason(status)};
      return {InputName(files) + " を読み込めません: " + ReasonText(status)};
    case CQuipStep::kWritingOutput: return {OutputFailure(status, files)};
    case CQuipStep::kRunning: break;
  }
  return {};
}
