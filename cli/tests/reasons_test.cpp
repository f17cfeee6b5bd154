/*
 * Pins down the Japanese wording that users see when something fails, at two levels. ReasonText
 * turns an errno value or a CStatus into a bare reason, and FailureLines builds complete lines
 * from a step, a status and the files in use. The expected texts are written out in full, so a
 * change of wording must be made here as well. The cases call these functions directly with
 * made-up statuses, without opening a file.
 */
#include "cli/reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "engine/status.h"

namespace {

// One errno value and the exact reason expected for it. Two values may share a text, as EACCES and
// EPERM do.
struct CReasonCase {
  int error;
  const char* text;
};

// What open, read, write, fsync, close, rename, mkstemp, fchmod and fallocate
// can report, and a few that only some file systems do.
const CReasonCase kFileCallErrors[] = {
    {ENOENT, "そのようなファイルやディレクトリはありません"},
    {ENOTDIR, "パスの途中にディレクトリでないものがあります"},
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "アクセスが拒否されました"},
    {EISDIR, "ディレクトリです"},
    {ENOSPC, "ディスクに空きがありません"},
    {EDQUOT, "ディスクの使用量が上限に達しました"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ELOOP, "シンボリックリンクが多すぎます"},
    {EIO, "入出力エラーが発生しました"},
    {EFBIG, "ファイルが大きすぎます"},
    {ETXTBSY, "ファイルが使用中です"},
    {ENOMEM, "メモリが足りません"},
    {EPIPE, "パイプの読み手がいなくなりました"},
    {EBADF, "ファイル記述子が無効です"},
    {EAGAIN, "今は読み書きできません"},
    {EINTR, "シグナルで中断されました"},
    {EINVAL, "このファイルにはできない操作です"},
    {EEXIST, "ファイルが既にあります"},
    {EBUSY, "デバイスまたはリソースが使用中です"},
    {ENXIO, "そのようなデバイスやアドレスはありません"},
    {ENODEV, "そのようなデバイスはありません"},
    {EOPNOTSUPP, "この操作には対応していません"},
    {EOVERFLOW, "ファイルが大きすぎて扱えません"},
    {EXDEV, "別のファイルシステムにまたがっています"},
    {EMLINK, "リンクが多すぎます"},
    {ENOTEMPTY, "ディレクトリが空ではありません"},
    {ESPIPE, "シークできません"},
    {EFAULT, "不正なアドレスです"},
    {ESTALE, "ファイルの参照が古くなっています"},
    {ENOLCK, "ロックを取れません"},
    {ETIMEDOUT, "時間切れになりました"},
    {ECONNRESET, "接続が切られました"},
    {ENOMEDIUM, "媒体が入っていません"},
    {EUCLEAN, "ファイルシステムが壊れています"},
};

// Builds the fallback wording for an errno value that has no text of its own; the number is the
// only clue it leaves the user.
std::string NumberedReason(int value) {
  return "予期しないエラーが発生しました (エラー番号 " + std::to_string(value) + ")";
}

TEST(ReasonText, EveryErrorOfTheFileCallsHasItsText) {
  // The number is streamed because the text alone may not identify the row: EMFILE and ENFILE
  // expect the same one.
  for (const CReasonCase& known : kFileCallErrors) EXPECT_EQ(ReasonText(known.error), known.text) << known.error;
}

TEST(ReasonText, AModeSourceThatIsNoFileIsToldWhatItIs) {
  EXPECT_EQ(ReasonText(CStatus::Device("/dev/zero")), "ファイルではなく装置です");
  EXPECT_EQ(ReasonText(CStatus::NoWriter("fifo")), "書き込んでいるプログラムのない FIFO です");
  // A status that carries an errno value gives the same reason as the bare value, without the file
  // name "m".
  EXPECT_EQ(ReasonText(CStatus::ReadFailed("m", EIO)), "入出力エラーが発生しました");
}

TEST(ReasonText, OtherErrorsAreToldByTheirNumber) {
  // ECHILD must stay out of kFileCallErrors, since this test relies on its having no text of its
  // own.
  EXPECT_EQ(ReasonText(ECHILD), NumberedReason(ECHILD));
  EXPECT_EQ(ReasonText(CStatus::WriteFailed("out", ECHILD)), NumberedReason(ECHILD));
}

// What the runs of quip cannot easily bring about: the step decides the
// wording, and a file of each kind is named as the user gave it.
TEST(FailureLines, EachStepTellsItsFileItsOwnWay) {
  const CQuipFiles named{"m.mode", "in.txt", "out.txt"};
  // With no path given, the lines say 標準入力 or 標準出力 without quotes, where a path appears as
  // 'in.txt'.
  const CQuipFiles standard{"m.mode", std::nullopt, std::nullopt};
  const struct {
    // With standard streams, a Shortened status says nothing was written while reading input, but
    // that the output is wrong once writing has begun.
    CQuipStep step;
    CStatus status;
    // A reference, so named and standard must outlive the table; the temporary CQuipFiles{} lives
    // as long as the array because it is bound in a braced initializer.
    const CQuipFiles& files;
    // The whole result in order; an unknown encoding gives two entries, the explanation and then
    // the offending text.
    std::vector<std::string> lines;
  } cases[] = {
      {CQuipStep::kLoadingMode, CStatus::ReadFailed("m.mode", EIO), named,
       {"モードファイル 'm.mode' を読み込めません: 入出力エラーが発生しました"}},
      {CQuipStep::kLoadingMode, CStatus::BadLineInUnknownEncoding("m.mode", 1, "x"), named,
       {"m.mode: 第1行で読み込みエラーが起きました。ファイルの文字コードが Shift_JIS、EUC-JP、UTF-8、UTF-16 のどれでもないのかもしれません。",
        "m.mode: 「x」"}},
      {CQuipStep::kReadingInput, CStatus::CannotOpen("in.txt", EACCES), named,
       {"'in.txt' を読み込めません: アクセスが拒否されました"}},
      {CQuipStep::kReadingInput, CStatus::Shortened(""), standard, {"標準入力 が読み込み中に短くなりました。何も書き込んでいません。"}},
      // A mapped input cut short under the pass: standard output has had part
      // of the result, a file nothing.
      {CQuipStep::kWritingOutput, CStatus::Shortened("in.txt"), standard,
       {"標準入力 が読み込み中に短くなりました。書き出した結果は正しくありません。"}},
      {CQuipStep::kWritingOutput, CStatus::Shortened("in.txt"), named,
       {"'in.txt' が読み込み中に短くなりました。何も書き込んでいません。"}},
      {CQuipStep::kWritingOutput, CStatus::PartlyWritten("out.txt", ENOSPC), named,
       {"'out.txt' に書き込めません: ディスクに空きがありません。'out.txt' は途中まで書き換えられ、壊れています。"}},
      {CQuipStep::kWritingOutput, CStatus::WriteFailed("", EPIPE), standard,
       {"標準出力 に書き込めません: パイプの読み手がいなくなりました"}},
      {CQuipStep::kRunning, CStatus::OutOfMemory(), CQuipFiles{}, {"メモリが足りません。"}},
      {CQuipStep::kLoadingMode, CStatus::OutOfMemory(), named, {"メモリが足りません。"}},
  };
  for (const auto& c : cases) {
    // A failure is labelled with the first expected line, so a row needs at least one.
    EXPECT_EQ(FailureLines(c.step, c.status, c.files), c.lines) << c.lines.front();
  }
}

}  // namespace
