#include "cli/reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

#include "engine/mode_file_source.h"

namespace {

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

std::string NumberedReason(int value) {
  return "予期しないエラーが発生しました (エラー番号 " + std::to_string(value) + ")";
}

TEST(ReasonText, EveryErrorOfTheFileCallsHasItsText) {
  for (const CReasonCase& known : kFileCallErrors) {
    // errno comes in the generic category from the program's own calls, and
    // may come in the system's from the standard library: the same text.
    EXPECT_EQ(ReasonText(std::error_code(known.error, std::generic_category())), known.text) << known.error;
    EXPECT_EQ(ReasonText(std::error_code(known.error, std::system_category())), known.text) << known.error;
  }
}

TEST(ReasonText, AModeSourceThatIsNoFileIsToldWhatItIs) {
  // Their numbers are errno values too (1 is EPERM): the category decides.
  EXPECT_EQ(ReasonText(CModeSourceRefusal::kDevice), "ファイルではなく装置です");
  EXPECT_EQ(ReasonText(CModeSourceRefusal::kFifoWithoutWriter), "書き込んでいるプログラムのない FIFO です");
}

TEST(ReasonText, OtherErrorsAreToldByTheirNumber) {
  EXPECT_EQ(ReasonText(std::error_code(ECHILD, std::generic_category())), NumberedReason(ECHILD));
  // An errno value's number in a category of its own is no errno value.
  EXPECT_EQ(ReasonText(std::error_code(EINTR, std::future_category())), NumberedReason(EINTR));
}

}  // namespace
