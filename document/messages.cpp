#include "document/messages.h"

#include <cerrno>
#include <filesystem>

#include "document/file_access.h"
#include "engine/mode_file_source.h"

namespace {

// Why a file operation failed, as the user is told it.
enum class Cause { kNotFound, kBadPath, kDenied, kSharing, kTooManyOpen, kDiskFull, kOther };

// A missing file and a missing folder on its way both come as ENOENT; the
// folder tells them apart.
bool FolderExists(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ignored;
  return std::filesystem::is_directory(folder, ignored);
}

Cause CauseOf(const std::error_code& error, const std::string& path) {
  switch (error.value()) {
    case ENOENT: return !path.empty() && FolderExists(path) ? Cause::kNotFound : Cause::kBadPath;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return Cause::kBadPath;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return Cause::kDenied;
    case ETXTBSY:
    case EBUSY: return Cause::kSharing;
    case EMFILE:
    case ENFILE: return Cause::kTooManyOpen;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Cause::kDiskFull;
    default: return Cause::kOther;
  }
}

std::string WithPath(std::string text, const std::string& path) {
  const std::size_t mark = text.find("%1");
  if (mark != std::string::npos) text.replace(mark, 2, path);
  return text;
}

// A file written in place that the failure left partly rewritten.
std::string DamagedFileMessage(const std::error_code& error, const std::string& path) {
  if (CauseOf(error, path) == Cause::kDiskFull) {
    return WithPath("ﾃﾞｨｽｸに空きがないため %1 を保存できませんでした。ﾌｧｲﾙは途中まで書き換えられ、壊れています。", path);
  }
  return WithPath("%1 の保存中にｴﾗｰが発生しました。ﾌｧｲﾙは途中まで書き換えられ、壊れています。", path);
}

}  // namespace

std::string OpenErrorMessage(const std::error_code& error, const std::string& path) {
  if (error == CModeSourceRefusal::kDevice) return WithPath("%1 はﾌｧｲﾙではなく装置のため読み込めません。", path);
  if (error == CModeSourceRefusal::kFifoWithoutWriter) return PipeWithoutWriterMessage(path);
  const char* text = "%1 へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。";
  switch (CauseOf(error, path)) {
    case Cause::kNotFound: text = "%1 が見つかりません。"; break;
    case Cause::kBadPath: text = "%1 は無効なﾊﾟｽです。"; break;
    case Cause::kDenied: text = "%1 へのｱｸｾｽは拒否されました。"; break;
    case Cause::kSharing: text = "%1 へのｱｸｾｽ中に共有違反が発生しました。"; break;
    case Cause::kTooManyOpen: text = "開いているﾌｧｲﾙが多すぎるため %1 を開けませんでした。"; break;
    default: break;
  }
  return WithPath(text, path);
}

std::string SaveErrorMessage(const std::error_code& error, const std::string& path) {
  if (error.category() == DamagedFileCategory()) return DamagedFileMessage(error, path);
  const char* text = "%1 の保存中に予期しないｴﾗｰが発生しました。元のﾌｧｲﾙはそのままです。";
  switch (CauseOf(error, path)) {
    case Cause::kDiskFull: text = "ﾃﾞｨｽｸに空きがないため %1 を保存できませんでした。元のﾌｧｲﾙはそのままです。"; break;
    case Cause::kNotFound:  // the folder is there: something on the way vanished
    case Cause::kBadPath: text = "%1 は無効なﾊﾟｽです。"; break;
    case Cause::kDenied:
    case Cause::kSharing: text = "%1 へのｱｸｾｽは拒否されました。"; break;
    case Cause::kTooManyOpen: text = "開いているﾌｧｲﾙが多すぎるため %1 を保存できませんでした。"; break;
    default: break;
  }
  return WithPath(text, path);
}

std::string PipeWithoutWriterMessage(const std::string& path) {
  return WithPath("%1 に書き込んでいるﾌﾟﾛｸﾞﾗﾑがないため読み込めません。", path);
}

std::string BuiltInModeStandsInNote(const std::string& modePath) {
  return WithPath("組み込みモードで代用しています（モードファイル %1 を読み込めません）。", modePath);
}

std::string ProfileUnwritableNote(const std::string& place) {
  return WithPath("設定は保存されません（%1 に書き込めません）。", place);
}
