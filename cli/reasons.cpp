#include "cli/reasons.h"

#include <cerrno>

#include "engine/mode_file_source.h"

namespace {

// Every error that opening, reading, writing, flushing or renaming a file
// can give, and a few that only some file systems do.
const char* KnownReason(int error) {
  switch (error) {
    case ENOENT: return "そのようなファイルやディレクトリはありません";
    case ENOTDIR: return "パスの途中にディレクトリでないものがあります";
    case EACCES:
    case EPERM: return "アクセスが拒否されました";
    case EISDIR: return "ディレクトリです";
    case ENOSPC: return "ディスクに空きがありません";
    case EDQUOT: return "ディスクの使用量が上限に達しました";
    case EROFS: return "読み取り専用のファイルシステムです";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ENAMETOOLONG: return "ファイル名が長すぎます";
    case ELOOP: return "シンボリックリンクが多すぎます";
    case EIO: return "入出力エラーが発生しました";
    case EFBIG: return "ファイルが大きすぎます";
    case ETXTBSY: return "ファイルが使用中です";
    case ENOMEM: return "メモリが足りません";
    case EPIPE: return "パイプの読み手がいなくなりました";
    case EBADF: return "ファイル記述子が無効です";
    case EAGAIN: return "今は読み書きできません";
    case EINTR: return "シグナルで中断されました";
    case EINVAL: return "このファイルにはできない操作です";
    case EEXIST: return "ファイルが既にあります";
    case EBUSY: return "デバイスまたはリソースが使用中です";
    case ENXIO: return "そのようなデバイスやアドレスはありません";
    case ENODEV: return "そのようなデバイスはありません";
    case EOPNOTSUPP: return "この操作には対応していません";
    case EOVERFLOW: return "ファイルが大きすぎて扱えません";
    case EXDEV: return "別のファイルシステムにまたがっています";
    case EMLINK: return "リンクが多すぎます";
    case ENOTEMPTY: return "ディレクトリが空ではありません";
    case ESPIPE: return "シークできません";
    case EFAULT: return "不正なアドレスです";
    case ESTALE: return "ファイルの参照が古くなっています";
    case ENOLCK: return "ロックを取れません";
    case ETIMEDOUT: return "時間切れになりました";
    case ECONNRESET: return "接続が切られました";
    case ENOMEDIUM: return "媒体が入っていません";
    case EUCLEAN: return "ファイルシステムが壊れています";
    default: return nullptr;
  }
}

}  // namespace

std::string ReasonText(const std::error_code& error) {
  if (error == CModeSourceRefusal::kDevice) return "ファイルではなく装置です";
  if (error == CModeSourceRefusal::kFifoWithoutWriter) return "書き込んでいるプログラムのない FIFO です";
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    if (const char* reason = KnownReason(error.value())) return reason;
  }
  return "予期しないエラーが発生しました (エラー番号 " + std::to_string(error.value()) + ")";
}
