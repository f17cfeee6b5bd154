#include "cli/reasons.h"

#include <cerrno>

#include "engine/mode_file_source.h"

std::string ReasonText(const std::error_code& error) {
  if (error == CModeSourceRefusal::kDevice) return "ファイルではなく装置です";
  if (error == CModeSourceRefusal::kFifoWithoutWriter) return "書き込んでいるプログラムのない FIFO です";
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    switch (error.value()) {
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
      default: break;
    }
  }
  return error.message();
}
