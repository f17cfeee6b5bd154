/*
 * Holds the usage text and picks between it and the version notice by scanning the parameters
 * once; it prints nothing itself, leaving the writing and the exit status to its caller.
 */
#include "shell/information_switches.h"

#include "engine/version_notice.h"

namespace {

// The adjacent literals join into one, so QUIPSTER_BUG_REPORT_LINE has to expand to a string
// literal too.
constexpr const char* kUsage =
    "使い方: quipster [ファイル]\n"
    "        quipster -p ファイル\n"
    "        quipster -pt ファイル プリンタ ドライバ ポート\n"
    "        quipster -Unregister\n"
    "ファイルを開き、ジョークの規則で書き換えてウィンドウに表示します。書き換えた\n"
    "文章は読むだけで、元のファイルには書き戻しません。ファイルを省略すると空の\n"
    "ウィンドウが開きます。\n"
    "\n"
    "  -p ファイル          ウィンドウを出さずに、書き換えたファイルを既定のプリンタで\n"
    "                       印刷して終了する\n"
    "  -pt ファイル プリンタ ドライバ ポート\n"
    "                       名前で指定したプリンタで印刷して終了する (ドライバとポート\n"
    "                       は受け付けるだけで使わない)\n"
    "  -Unregister, -Unregserver\n"
    "                       設定ファイル ~/.config/Papaya/Quipster.conf を削除して\n"
    "                       終了する\n"
    "  -h, --help           この説明を表示して終了する\n"
    "  -V, --version        版を表示して終了する\n"
    "\n"
    "スイッチは \"/\" でも始められます (/p)。\"/\" で始まってもほかに \"/\" を含む\n"
    "引数はファイルです。Qt の標準オプション (-platform、-display など) も使えます。\n"
    "\n"
    "終了コード: 0 正常終了、1 ファイルを開けなかった、または画面に接続できなかった\n"
    "\n" QUIPSTER_BUG_REPORT_LINE;

}  // namespace

std::optional<std::string> InformationText(const std::vector<std::string>& parameters) {
  // The first match returns at once: `-V --help` gives the version notice. With no parameters the
  // loop is skipped and the viewer starts.
  for (const std::string& parameter : parameters) {
    if (parameter == "--help" || parameter == "-h") return kUsage;
    if (parameter == "--version" || parameter == "-V") return VersionNotice("quipster");
  }
  return std::nullopt;
}
