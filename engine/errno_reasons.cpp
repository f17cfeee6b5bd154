/*
 * Turns an errno value into a group and a Japanese message by way of one constant table. The
 * lookup scans the table for the number, and the group query is built on that lookup, so a new row
 * reaches both, and the span of the whole table, at once.
 */
#include "engine/errno_reasons.h"

#include <cerrno>

namespace {

using enum CErrnoGroup;

// Every error that opening, reading, writing, flushing or renaming a file
// can give, and a few that only some file systems do.
constexpr CErrnoReason kReasons[] = {
    {ENOENT, kNotFound, "そのようなファイルやディレクトリはありません"},
    {ENOTDIR, kBadPath, "パスの途中にディレクトリでないものがあります"},
    {ENAMETOOLONG, kBadPath, "ファイル名が長すぎます"},
    {ELOOP, kBadPath, "シンボリックリンクが多すぎます"},
    {EINVAL, kBadPath, "このファイルにはできない操作です"},
    {EACCES, kDenied, "アクセスが拒否されました"},
    {EPERM, kDenied, "アクセスが拒否されました"},
    {EISDIR, kDenied, "ディレクトリです"},
    {EROFS, kDenied, "読み取り専用のファイルシステムです"},
    {ETXTBSY, kSharing, "ファイルが使用中です"},
    {EBUSY, kSharing, "デバイスまたはリソースが使用中です"},
    {EMFILE, kTooManyOpen, "開いているファイルが多すぎます"},
    {ENFILE, kTooManyOpen, "開いているファイルが多すぎます"},
    {ENOSPC, kDiskFull, "ディスクに空きがありません"},
    {EDQUOT, kDiskFull, "ディスクの使用量が上限に達しました"},
    {EFBIG, kDiskFull, "ファイルが大きすぎます"},
    {EIO, kOther, "入出力エラーが発生しました"},
    {ENOMEM, kOther, "メモリが足りません"},
    {EPIPE, kOther, "パイプの読み手がいなくなりました"},
    {EBADF, kOther, "ファイル記述子が無効です"},
    {EAGAIN, kOther, "今は読み書きできません"},
    {EINTR, kOther, "シグナルで中断されました"},
    {EEXIST, kOther, "ファイルが既にあります"},
    {ENXIO, kOther, "そのようなデバイスやアドレスはありません"},
    {ENODEV, kOther, "そのようなデバイスはありません"},
    {EOPNOTSUPP, kOther, "この操作には対応していません"},
    {EOVERFLOW, kOther, "ファイルが大きすぎて扱えません"},
    {EXDEV, kOther, "別のファイルシステムにまたがっています"},
    {EMLINK, kOther, "リンクが多すぎます"},
    {ENOTEMPTY, kOther, "ディレクトリが空ではありません"},
    {ESPIPE, kOther, "シークできません"},
    {EFAULT, kOther, "不正なアドレスです"},
    {ESTALE, kOther, "ファイルの参照が古くなっています"},
    {ENOLCK, kOther, "ロックを取れません"},
    {ETIMEDOUT, kOther, "時間切れになりました"},
    {ECONNRESET, kOther, "接続が切られました"},
    {ENOMEDIUM, kOther, "媒体が入っていません"},
    {EUCLEAN, kOther, "ファイルシステムが壊れています"},
};

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const CErrnoReason> ErrnoReasons() { return kReasons; }

// A linear scan, so the rows may stand in any order; were a number listed twice, the first row
// would win.
const CErrnoReason* FindErrnoReason(int error) {
  for (const CErrnoReason& reason : kReasons) {
    if (reason.error == error) return &reason;
  }
  // Null for a number without a row, 0 included, so callers must test before reading the message.
  return nullptr;
}

CErrnoGroup GroupOfErrno(int error) {
  const CErrnoReason* reason = FindErrnoReason(error);
  // ENOSPC gives kDiskFull; EIO, listed under kOther, and an unlisted number give the same answer,
  // which only FindErrnoReason tells apart.
  return reason != nullptr ? reason->group : kOther;
}
