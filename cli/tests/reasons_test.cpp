#include "cli/reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

namespace {

bool HasAsciiLetter(const std::string& text) {
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

std::error_code Errno(int value) { return std::error_code(value, std::generic_category()); }

TEST(ReasonText, EveryErrorOfTheFileCallsIsToldInJapanese) {
  // What open, read, write, fsync, close, rename, mkstemp, fchmod and
  // fallocate can report.
  const int errors[] = {ENOENT, ENOTDIR, EACCES, EPERM, EISDIR, ENOSPC, EDQUOT, EROFS, EMFILE, ENFILE,
                        ENAMETOOLONG, ELOOP, EIO, EFBIG, ETXTBSY, ENOMEM, EPIPE, EBADF, EAGAIN, EINTR,
                        EINVAL, EEXIST, EBUSY, ENXIO, ENODEV, EOPNOTSUPP, EOVERFLOW, EXDEV, EMLINK,
                        ENOTEMPTY, ESPIPE, EFAULT, ESTALE, ENOLCK, ETIMEDOUT, ECONNRESET};
  for (const int error : errors) {
    const std::string text = ReasonText(Errno(error));
    EXPECT_FALSE(text.empty()) << error;
    EXPECT_FALSE(HasAsciiLetter(text)) << error << ": " << text;
    EXPECT_EQ(text.find("エラー番号"), std::string::npos) << error << " has a text of its own";
  }
  EXPECT_EQ(ReasonText(Errno(EPIPE)), "パイプの読み手がいなくなりました");
  EXPECT_EQ(ReasonText(Errno(EBADF)), "ファイル記述子が無効です");
}

TEST(ReasonText, OtherErrorsAreToldByTheirNumber) {
  EXPECT_EQ(ReasonText(Errno(ECHILD)), "予期しないエラーが発生しました (エラー番号 " + std::to_string(ECHILD) + ")");
  EXPECT_EQ(ReasonText(std::make_error_code(std::future_errc::broken_promise)),
            "予期しないエラーが発生しました (エラー番号 " +
                std::to_string(static_cast<int>(std::future_errc::broken_promise)) + ")");
}

}  // namespace
