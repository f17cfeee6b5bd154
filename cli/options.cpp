#include "cli/options.h"

#include <getopt.h>

#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/version_notice.h"

namespace {

// The values getopt_long returns for the long options without a short one.
constexpr int kCheckOption = 0x100;
constexpr int kExplain = 0x101;

const option kLongOptions[] = {
    {"level", required_argument, nullptr, 'l'},
    {"mode", required_argument, nullptr, 'm'},
    {"strip-tags", no_argument, nullptr, 't'},
    {"strip-comments", no_argument, nullptr, 'c'},
    {"seed", required_argument, nullptr, 's'},
    {"encoding", required_argument, nullptr, 'e'},
    {"output", required_argument, nullptr, 'o'},
    {"explain", no_argument, nullptr, kExplain},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"check", no_argument, nullptr, kCheckOption},
    {nullptr, 0, nullptr, 0},
};
constexpr const char* kShortOptions = ":l:m:tcs:e:o:hV";

// A whole decimal number within [low, high]; no sign, no spaces, no suffix.
template <typename Number>
std::optional<Number> ParseNumber(const char* text, Number low, Number high) {
  const std::string_view digits(text);
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < static_cast<unsigned long long>(low) || value > static_cast<unsigned long long>(high)) {
    return std::nullopt;
  }
  return static_cast<Number>(value);
}

// The long option named by `written` ("--name" or "--name=value"), if it is
// one of ours (or an abbreviation of one, as getopt_long accepts) with the
// short name `shortName`.
bool IsLongFormOf(std::string_view written, int shortName) {
  if (!written.starts_with("--")) return false;
  const std::string_view name = written.substr(2, written.find('=') - 2);
  for (const option& longOption : kLongOptions) {
    if (longOption.name != nullptr && !name.empty() && std::string_view(longOption.name).starts_with(name) &&
        longOption.val == shortName) {
      return true;
    }
  }
  return false;
}

// The long options that `written` ("--name" or "--name=value") abbreviates,
// when it is no option's full name.
std::vector<std::string_view> LongOptionsAbbreviatedBy(std::string_view written) {
  std::vector<std::string_view> candidates;
  if (!written.starts_with("--")) return candidates;
  const std::string_view name = written.substr(2, written.find('=') - 2);
  for (const option& longOption : kLongOptions) {
    if (longOption.name == nullptr || name.empty()) continue;
    if (longOption.name == name) return {};
    if (std::string_view(longOption.name).starts_with(name)) candidates.push_back(longOption.name);
  }
  return candidates;
}

// The message for an option that getopt_long refused as unknown: an
// abbreviation of several options is ambiguous, not unknown.
std::string UnknownOptionMessage(const std::string& refused) {
  const std::vector<std::string_view> candidates = LongOptionsAbbreviatedBy(refused);
  if (candidates.size() < 2) return "不明なオプション '" + refused + "' です。";
  std::string message = "オプション '" + refused + "' は曖昧です。候補:";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    message += (i == 0 ? " '--" : ", '--") + std::string(candidates[i]) + "'";
  }
  return message;
}

// The option that getopt_long just refused, as the user wrote it: "-x" for
// a short option (also inside a cluster such as "-tx"), "--name" without its
// value for a long one. getopt_long sets optopt to 0 for an unknown long
// option and to the short name for a known one it refused (a value missing,
// or given to an option that takes none); then the option was the last
// argument it read.
std::string RefusedOption(char** argv) {
  const std::string_view last = argv[optind - 1];
  if (optopt == 0 || IsLongFormOf(last, optopt)) return std::string(last.substr(0, last.find('=')));
  return std::string("-") + static_cast<char>(optopt);
}

// The operands of --check, every one a mode file; at least one.
std::optional<CQuipOptions> CheckOperands(int argc, char** argv, CQuipOptions& options, std::string& error) {
  options.modeFiles.assign(argv + optind, argv + argc);
  if (options.modeFiles.empty()) {
    error = "--check には調べるモードファイルを指定してください。";
    return std::nullopt;
  }
  return options;
}

}  // namespace

std::optional<CQuipOptions> ParseQuipOptions(int argc, char** argv, std::string& error) {
  CQuipOptions options;
  opterr = 0;  // the messages are ours
  optind = 1;
  for (;;) {
    const int option = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'l':
        if (const auto level = ParseNumber<int>(optarg, 0, 4)) {
          options.level = *level;
        } else {
          error = "頻度レベル '" + std::string(optarg) + "' は 0 から 4 の整数で指定してください。";
          return std::nullopt;
        }
        break;
      case 's':
        if (const auto seed = ParseNumber<std::uint32_t>(optarg, 0, std::numeric_limits<std::uint32_t>::max())) {
          options.seed = *seed;
        } else {
          error = "乱数の種 '" + std::string(optarg) + "' は 0 から 4294967295 の整数で指定してください。";
          return std::nullopt;
        }
        break;
      case 'e':
        if (std::string_view(optarg) == "auto") {
          options.encoding.reset();
        } else if (const auto encoding = EncodingNamed(optarg)) {
          options.encoding = *encoding;
        } else {
          error = "文字コード '" + std::string(optarg) +
                  "' は auto, cp932, utf-8, euc-jp, utf-16, utf-16le, utf-16be のどれかで指定してください。";
          return std::nullopt;
        }
        break;
      case 'm': options.modePath = optarg; break;
      case 't': options.stripTags = true; break;
      case 'c': options.stripComments = true; break;
      case kExplain: options.explain = true; break;
      case 'o':  // "-" is standard output, as it is standard input; "./-" is the file
        if (std::string_view(optarg) == "-") {
          options.output.reset();
        } else {
          options.output = optarg;
        }
        break;
      case 'h': options.action = CQuipOptions::Action::kHelp; return options;
      case 'V': options.action = CQuipOptions::Action::kVersion; return options;
      case kCheckOption: options.action = CQuipOptions::Action::kCheck; break;
      case ':':
        error = "オプション '" + RefusedOption(argv) + "' には値が必要です。";
        return std::nullopt;
      default:
        if (optopt != 0 && IsLongFormOf(argv[optind - 1], optopt)) {
          error = "オプション '" + RefusedOption(argv) + "' には値を付けられません。";
        } else {
          error = UnknownOptionMessage(RefusedOption(argv));
        }
        return std::nullopt;
    }
  }
  if (options.action == CQuipOptions::Action::kCheck) return CheckOperands(argc, argv, options, error);
  if (optind < argc) {
    const std::string operand = argv[optind++];
    if (operand != "-") options.input = operand;
  }
  if (optind < argc) {
    error = "入力ファイルは一つだけ指定できます: '" + std::string(argv[optind]) + "'";
    return std::nullopt;
  }
  return options;
}

const char* QuipUsage() {
  return "使い方: quip [オプション] [ファイル]\n"
         "        quip --check [-e CODE] モードファイル...\n"
         "ファイル（省略したとき、または \"-\" のときは標準入力）の文章をモードの規則で\n"
         "書き換えて、標準出力に書き出します。文章は Shift_JIS (CP932)、UTF-8、EUC-JP の\n"
         "バイト列のまま読み書きし、文字コードも改行も変えません。UTF-16 は UTF-8 にして\n"
         "書き換え、同じバイト順と BOM の UTF-16 に戻して書き出します。\n"
         "\n"
         "  -l, --level N          頻度レベル 0～4 (0: 5%, 1: 25%, 2: 50%, 3: 75%, 4: 100%)。\n"
         "                         既定は 2\n"
         "  -m, --mode FILE        モードファイルを読み込む。\"????\" は組み込みモード\n"
         "                         「変わらぬ笑顔」で、これが既定。モードファイルの\n"
         "                         文字コードは自動で判別し、文章の文字コードに合わせる\n"
         "  -e, --encoding CODE    文章の文字コード: auto (既定: UTF-16 の BOM で始まれば\n"
         "                         UTF-16、UTF-8 の BOM で始まるか正しい UTF-8 なら\n"
         "                         UTF-8、EUC-JP でしかないか EUC-JP らしければ EUC-JP、\n"
         "                         それ以外は Shift_JIS)、cp932 (Shift_JIS)、utf-8、\n"
         "                         euc-jp、utf-16 (utf-16le)、utf-16be。UTF-16 は BOM が\n"
         "                         あればそのバイト順で読む\n"
         "  -t, --strip-tags       書き換えた後で HTML のタグを取り除く\n"
         "  -c, --strip-comments   書き換えた後で C/C++ のコメントを取り除く (タグの後)\n"
         "  -s, --seed N           乱数の種 (0～4294967295)。同じ種なら同じ結果になる。\n"
         "                         既定は現在時刻 (秒)\n"
         "  -o, --output FILE      標準出力の代わりに FILE に書き出す (\"-\" は標準出力)。\n"
         "                         FILE は書き終えてから置き換えるので、途中で失敗しても\n"
         "                         元のまま残る (ほかにハードリンクがあるときなどは\n"
         "                         その場で書き直す)\n"
         "      --check            文章は読まずにモードファイルを調べ、問題を一行ずつ示す:\n"
         "                         読み込みの止まる行、書き誤りらしい行、働くことのない\n"
         "                         規則、文章の文字コードで使えない規則 (-e の文字コード、\n"
         "                         既定は両方)。読み込めないファイルがあれば終了コードは 2\n"
         "      --explain          文章の代わりに、変えた箇所を一つずつ JSON で 1 行に\n"
         "                         書き出す (JSON Lines、UTF-8)。位置は入力のバイト位置と\n"
         "                         行・桁 (1 から)。-o FILE があれば文章は FILE に書く。\n"
         "                         -t, -c で取り除いた部分は含めない\n"
         "  -h, --help             この説明を表示して終了する\n"
         "  -V, --version          版を表示して終了する\n"
         "\n"
         "終了コード: 0 成功、1 入力または出力のエラー、2 使い方またはモードファイルの誤り\n"
         "\n" QUIPSTER_BUG_REPORT_LINE;
}
