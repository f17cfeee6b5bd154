/*
 * Turns an operating system error and a path into the sentence the user reads, one function for
 * opening or reading and one for saving. Each starts from a catch-all text, lets a switch on the
 * error number replace it, and hands the result to WithPath, which puts the path in.
 */
#include "document/file_messages.h"

#include <cerrno>
#include <filesystem>

namespace {

std::string WithPath(std::string text, const std::string& path) {
  const std::size_t mark = text.find("%1");
  // Only the first mark is replaced, so a "%1" inside the path itself stays as it is.
  if (mark != std::string::npos) text.replace(mark, 2, path);
  return text;
}

// A missing file and a missing folder on its way both come as ENOENT; the
// folder tells them apart.
bool FolderExists(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "a.txt" has an empty parent path, so the current folder is asked about
  // instead.
  if (folder.empty()) folder = ".";
  std::error_code ignored;
  return std::filesystem::is_directory(folder, ignored);
}

}  // namespace

std::string OpenErrorMessage(const std::error_code& error, const std::string& path) {
  const char* text = "%1 へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。";
  switch (error.value()) {
    case ENOENT:
      // With ENOENT, "x/a.txt" is told as not found if the folder x exists and as a bad path if
      // not; an empty path is bad without asking the disk.
      text = !path.empty() && FolderExists(path) ? "%1 が見つかりません。" : "%1 は無効なﾊﾟｽです。";
      break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      text = "%1 は無効なﾊﾟｽです。";
      break;
    case EACCES:
    case EPERM:
    case EISDIR:
      text = "%1 へのｱｸｾｽは拒否されました。";
      break;
    case ETXTBSY:
    case EBUSY:
      text = "%1 へのｱｸｾｽ中に共有違反が発生しました。";
      break;
    case EMFILE:
    case ENFILE:
      text = "開いているﾌｧｲﾙが多すぎるため %1 を開けませんでした。";
      break;
    default:
      break;
  }
  return WithPath(text, path);
}

std::string SaveErrorMessage(const std::error_code& error, const std::string& path) {
  const char* text = "%1 の保存中に予期しないｴﾗｰが発生しました。元のﾌｧｲﾙはそのままです。";
  switch (error.value()) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      text = "ﾃﾞｨｽｸに空きがないため %1 を保存できませんでした。元のﾌｧｲﾙはそのままです。";
      break;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      text = "%1 は無効なﾊﾟｽです。";
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      text = "%1 へのｱｸｾｽは拒否されました。";
      break;
    case EMFILE:
    case ENFILE:
      text = "開いているﾌｧｲﾙが多すぎるため %1 を保存できませんでした。";
      break;
    default:
      break;
  }
  return WithPath(text, path);
}
