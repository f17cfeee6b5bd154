/*
 * Turns a CStatus, or a few other conditions, into the text the user is shown. StatusMessage picks
 * by the status's kind: some kinds have a fixed text, bad UTF-16 and bad lines are worded by
 * functions declared elsewhere, and failures that carry an errno go to the open, save or
 * damaged-file wording here. Those three sort the errno through CauseOf, which may ask the disk
 * about the folder, so the answer reflects the moment the message is made. The note functions
 * further down are independent of the status and return a single text each.
 */
#include "document/messages.h"

#include <filesystem>

#include "engine/errno_reasons.h"
#include "engine/mode_messages.h"

namespace {

// A missing file and a missing folder on its way both come as ENOENT; the
// folder tells them apart.
bool FolderExists(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // "a.txt" has no parent part; the current folder stands for it.
  if (folder.empty()) folder = ".";
  // The overload that takes an error code does not throw: a folder that cannot be examined counts
  // as missing.
  std::error_code ignored;
  return std::filesystem::is_directory(folder, ignored);
}

// Why a file operation failed, as the user is told it.
CErrnoGroup CauseOf(int error, const std::string& path) {
  const CErrnoGroup group = GroupOfErrno(error);
  // GroupOfErrno sees only the number, so the path is checked here. For "x/a.txt" the group stays
  // kNotFound while the folder x exists and becomes kBadPath when it does not; an empty path is
  // always kBadPath.
  if (group == CErrnoGroup::kNotFound && (path.empty() || !FolderExists(path))) return CErrnoGroup::kBadPath;
  return group;
}

std::string WithPath(std::string text, const std::string& path) {
  const std::size_t mark = text.find("%1");
  // A text without the mark comes back unchanged, and a "%1" within the inserted path is not
  // replaced again.
  if (mark != std::string::npos) text.replace(mark, 2, path);
  return text;
}

// A file written in place that the failure left partly rewritten.
std::string DamagedFileMessage(int error, const std::string& path) {
  // Only a full disk gets a wording of its own; the other causes share the general one, since the
  // damage to the file is what matters to the user.
  if (CauseOf(error, path) == CErrnoGroup::kDiskFull) {
    return WithPath("ﾃﾞｨｽｸに空きがないため %1 を保存できませんでした。ﾌｧｲﾙは途中まで書き換えられ、壊れています。", path);
  }
  return WithPath("%1 の保存中にｴﾗｰが発生しました。ﾌｧｲﾙは途中まで書き換えられ、壊れています。", path);
}

std::string OpenErrorMessage(int error, const std::string& path) {
  const char* text = "%1 へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。";
  switch (CauseOf(error, path)) {
    case CErrnoGroup::kNotFound: text = "%1 が見つかりません。"; break;
    case CErrnoGroup::kBadPath: text = "%1 は無効なﾊﾟｽです。"; break;
    case CErrnoGroup::kDenied: text = "%1 へのｱｸｾｽは拒否されました。"; break;
    case CErrnoGroup::kSharing: text = "%1 へのｱｸｾｽ中に共有違反が発生しました。"; break;
    case CErrnoGroup::kTooManyOpen: text = "開いているﾌｧｲﾙが多すぎるため %1 を開けませんでした。"; break;
    default: break;
  }
  return WithPath(text, path);
}

std::string SaveErrorMessage(int error, const std::string& path) {
  const char* text = "%1 の保存中に予期しないｴﾗｰが発生しました。元のﾌｧｲﾙはそのままです。";
  switch (CauseOf(error, path)) {
    case CErrnoGroup::kDiskFull: text = "ﾃﾞｨｽｸに空きがないため %1 を保存できませんでした。元のﾌｧｲﾙはそのままです。"; break;
    case CErrnoGroup::kNotFound:  // the folder is there: something on the way vanished
    case CErrnoGroup::kBadPath: text = "%1 は無効なﾊﾟｽです。"; break;
    case CErrnoGroup::kDenied:
    // Opening has a separate text for a sharing conflict; saving tells it as a refused access.
    case CErrnoGroup::kSharing: text = "%1 へのｱｸｾｽは拒否されました。"; break;
    case CErrnoGroup::kTooManyOpen: text = "開いているﾌｧｲﾙが多すぎるため %1 を保存できませんでした。"; break;
    default: break;
  }
  return WithPath(text, path);
}

}  // namespace

std::string StatusMessage(const CStatus& status) {
  const std::string& path = status.path();
  switch (status.kind()) {
    case CStatus::Kind::kOk:
    case CStatus::Kind::kCancelled: return {};
    case CStatus::Kind::kCannotOpen:
    case CStatus::Kind::kReadFailed: return OpenErrorMessage(status.error(), path);
    case CStatus::Kind::kDevice: return WithPath("%1 はﾌｧｲﾙではなく装置のため読み込めません。", path);
    case CStatus::Kind::kNoWriter: return WithPath("%1 に書き込んでいるﾌﾟﾛｸﾞﾗﾑがないため読み込めません。", path);
    case CStatus::Kind::kTooLarge: return kFileTooLargeMessage;
    case CStatus::Kind::kShortened: return kUnexpectedFormatMessage;
    // The path goes in front by concatenation, as the reason is not a text with a mark to fill.
    case CStatus::Kind::kBadUtf16: return path + " " + BadUtf16Reason(status);
    case CStatus::Kind::kBadLine:
    case CStatus::Kind::kBadLineInUnknownEncoding: return LineErrorMessage(status);
    case CStatus::Kind::kWriteFailed: return SaveErrorMessage(status.error(), path);
    case CStatus::Kind::kPartlyWritten: return DamagedFileMessage(status.error(), path);
    case CStatus::Kind::kOutOfMemory: return kOutOfMemoryMessage;
  }
  // The switch has no default, so a compiler that checks enum switches can point out a kind added
  // without a message.
  return {};
}

std::string ModeLoadMessage(const CStatus& status) {
  return status.kind() == CStatus::Kind::kCannotOpen ? std::string() : StatusMessage(status);
}

std::string BuiltInModeStandsInNote(const std::string& modePath) {
  return WithPath("組み込みモードで代用しています（モードファイル %1 を読み込めません）。", modePath);
}

std::string RollObstacleNote(CRollRecipe::Obstacle obstacle) {
  switch (obstacle) {
    // No obstacle leaves the switch and gives the empty string.
    case CRollRecipe::Obstacle::kNone: break;
    case CRollRecipe::Obstacle::kNoFile: return "パイプなどから一度だけ読んだ文章なので、同じ結果を出すコマンドはありません。";
    case CRollRecipe::Obstacle::kCutAtZero:
      return "0 のバイトで切れた文章なので、同じ結果を出すコマンドはありません（quip は続きも読みます）。";
    case CRollRecipe::Obstacle::kPartialMode:
      return "正しくない行で止まったモードで書き換えたので、同じ結果を出すコマンドはありません。";
  }
  return std::string();
}

std::string FileChangedSinceRollNote(const std::string& path) {
  return WithPath("%1 はこの結果のあとで変わったので、同じ結果を出すコマンドは作れません。", path);
}

std::string ModeFileNotRereadNote(const std::string& message) {
  // One line in the status bar: the message's own lines side by side.
  std::string note;
  for (const char c : message) {
    if (c == '\n') {
      note += "　";
    } else {
      note += c;
    }
  }
  return note + "　モードは前のままです。";
}

std::string ProfileUnwritableNote(const std::string& place) {
  return WithPath("設定は保存されません（%1 に書き込めません）。", place);
}
