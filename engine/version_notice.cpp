#include "engine/version_notice.h"

namespace {

// What follows the name and version, the same for every program.
constexpr const char* kNotice =
    "Copyright (C) 2026 The Quipster authors\n"
    "ライセンス: MIT ライセンス <https://opensource.org/licenses/MIT>\n"
    "これはフリーソフトウェアです。自由に変更し、再配布できます。\n"
    "法律の許す限り、一切の保証はありません。\n";

}  // namespace

std::string VersionNotice(std::string_view program) {
  return std::string(program) + " " QUIPSTER_VERSION "\n" + kNotice;
}
