// Modes of many rules, on real Japanese (corpus.h).
//
// BM_PassAtLevel4/<mode>/<encoding>: the pass at level 4 over 16 MiB of the
// manual pages' prose with a mode of real words, loaded from its mode file
// and written in the text's encoding as quip does (ConvertMode). Every
// iteration also runs the built-in mode over the same text, and the counter
// x_built_in is the mode's time over the built-in mode's, both from the same
// run. The modes:
//   built-in          the built-in mode itself (x_built_in is 1)
//   common_10000      the 10,000 words the prose holds most often
//   rare_10000        10,000 words it never holds
//   dictionary_10000  10,000 of the dictionary's words, spread over it, as
//                     they come: some the prose holds, most it does not
//   dictionary_100000 100,000 of the dictionary's words, spread over it
//   no_1000           1,000 words beginning with 「の」 (the dictionary's 969
//                     and phrases of 「の」 and a common word), on the prose
//                     and on the prose with 「の」 after every second
//                     character (no_1000_dense)
//   hiragana_1000, hiragana_10000   words beginning with hiragana, which in
//                     UTF-8 all share their first two bytes
//   long_1000         1,000 patterns of 60 bytes, one line of the prose with
//                     1,000 different last characters, on that line without
//                     its last character repeated: every pattern nearly
//                     stands at every line
// BM_LoadAndSetUpRules/100000: loading a mode file of 100,000 two-kanji words
// in CP932 and setting up a pass with it (the pass over an empty text, which
// is all set-up). BM_LoadAndSetUpDictionaryWords/<encoding>: the same for
// 100,000 dictionary words, the mode written for a document of its own
// encoding as quip does. BM_QuipWithDictionaryWords/<encoding>: quip run with
// that mode on an empty text, set-up and all, beside quip with the built-in
// mode.
// BM_LoadManyAlternatives, BM_ConvertManyAlternatives: one rule of 10,000
// and 40,000 alternatives, loaded and written in UTF-8.
// BM_TransformPrefixes: the built-in rules and as many more as make 12, 13,
// 32 and 64 distinct prefixes, over 1 MiB of the bundled sample.
//
// Run, pinned to one core:
//   taskset -c 6 build-bench/bench/quipster_bench --benchmark_filter='PassAtLevel4|LoadAndSetUp'
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "corpus.h"
#include "process_run.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"

namespace {

constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;
constexpr std::size_t k16MiB = std::size_t{16} << 20;
constexpr std::uint32_t kSeed = 20240501u;

const char* NameOf(CTextEncoding encoding) { return encoding == kCp932 ? "cp932" : "utf8"; }

// The mode in the mode file `file` (any encoding).
CMode ModeOf(const std::string& file) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_bench.mode";
  std::ofstream(path, std::ios::binary) << file;
  CMode mode;
  const bool loaded = mode.LoadFile(path.string()).ok();
  std::filesystem::remove(path);
  if (!loaded) std::abort();  // the benchmarks would measure another mode
  return mode;
}

// ---------------------------------------------------------------------------
// Words

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

// `count` of the dictionary's words of at least two characters for which
// `keep` holds, spread evenly over the dictionary.
std::vector<std::string> DictionaryWordsWhere(std::size_t count, const std::function<bool(const std::string&)>& keep) {
  std::vector<const std::string*> kept;
  for (const std::string& word : DictionaryWords()) {
    if (CharacterCount(word) >= 2 && keep(word)) kept.push_back(&word);
  }
  std::vector<std::string> words;
  if (kept.empty() || count == 0) return words;
  const double step = std::max(1.0, static_cast<double>(kept.size()) / static_cast<double>(count));
  for (double k = 0; k < static_cast<double>(kept.size()) && words.size() < count; k += step) {
    words.push_back(*kept[static_cast<std::size_t>(k)]);
  }
  return words;
}

// 「の」 in UTF-8.
const std::string kNo = "\xE3\x81\xAE";

// The dictionary's words that begin with 「の」, and after them, as many
// phrases of 「の」 and a word the prose holds often (「の場合」) as make
// `count`: the dictionary has fewer.
std::vector<std::string> WordsBeginningWithNo(std::size_t count) {
  std::vector<std::string> words =
      DictionaryWordsWhere(count, [](const std::string& word) { return word.starts_with(kNo); });
  for (const std::string& common : CommonWords(count)) {
    if (words.size() >= count) break;
    if (!common.starts_with(kNo)) words.push_back(kNo + common);
  }
  return words;
}

bool BeginsWithHiragana(const std::string& word) {
  // U+3041 .. U+3096: E3 81 81 .. E3 82 96.
  if (word.size() < 3 || word[0] != '\xE3') return false;
  const unsigned second = static_cast<unsigned char>(word[1]);
  const unsigned third = static_cast<unsigned char>(word[2]);
  return (second == 0x81 && third >= 0x81) || (second == 0x82 && third <= 0x96);
}

// ---------------------------------------------------------------------------
// Texts

std::string ProseOf16MiB(CTextEncoding encoding) { return ManualProse(k16MiB, encoding); }

// The prose with 「の」 after every second character that is not ASCII, cut
// at a line end to 16 MiB.
std::string ProseDenseWithNo(CTextEncoding encoding) {
  const std::string prose = ManualProse(k16MiB, encoding);
  const std::string no = *ConvertText(kNo, kUtf8, encoding);
  const CEncodingInfo& info = EncodingInfo(encoding);
  std::string dense;
  dense.reserve(k16MiB + k16MiB / 2);
  std::size_t nonAscii = 0;
  for (std::size_t i = 0; i < prose.size() && dense.size() < k16MiB;) {
    const std::size_t length = info.CharacterLength(std::string_view(prose).substr(i));
    dense.append(prose, i, length);
    if (static_cast<unsigned char>(prose[i]) >= 0x80 && ++nonAscii % 2 == 0) dense += no;
    i += length;
  }
  dense.resize(dense.rfind('\n') + 1);
  return dense;
}

// The first run of the prose, in `encoding`, of characters of `width` bytes
// each that is at least `bytes` long, cut to that many.
std::string FirstRunOfWideCharacters(CTextEncoding encoding, std::size_t width, std::size_t bytes) {
  const std::string prose = ManualProse(std::size_t{1} << 20, encoding);
  const CEncodingInfo& info = EncodingInfo(encoding);
  std::size_t start = 0;
  for (std::size_t i = 0; i < prose.size();) {
    const std::size_t length = info.CharacterLength(std::string_view(prose).substr(i));
    if (length != width) start = i + length;
    i += length;
    if (i - start >= bytes) return prose.substr(start, bytes);
  }
  return {};
}

// Long patterns: the head, a run of prose of 60 bytes less one character,
// and 1,000 different kanji to end it.
struct CLongPatterns {
  std::string head;
  std::vector<std::string> endings;
};

CLongPatterns LongPatterns(CTextEncoding encoding, std::size_t count) {
  const std::size_t width = encoding == kCp932 ? 2 : 3;
  CLongPatterns patterns{FirstRunOfWideCharacters(encoding, width, 60 - width), {}};
  for (char32_t kanji = 0x4E00; patterns.endings.size() < count && kanji < 0x9FA0; ++kanji) {
    std::string utf8;
    EncodingInfo(kUtf8).AppendCharacter(kanji, utf8);
    std::optional<std::string> ending = ConvertText(utf8, kUtf8, encoding);
    if (ending && ending->size() == width) patterns.endings.push_back(std::move(*ending));
  }
  return patterns;
}

std::string LineEnd(CTextEncoding encoding) { return encoding == kCp932 ? "\r\n" : "\n"; }

std::string LongPatternModeFile(CTextEncoding encoding) {
  const CLongPatterns patterns = LongPatterns(encoding, 1000);
  std::string file = "n long" + LineEnd(encoding);
  for (const std::string& ending : patterns.endings) file += "r " + patterns.head + ending + " x" + LineEnd(encoding);
  return file;
}

// The head of the long patterns, and 「。」, line after line.
std::string LongPatternText(CTextEncoding encoding) {
  const std::string line = LongPatterns(encoding, 0).head + *ConvertText("\xE3\x80\x82", kUtf8, encoding) + LineEnd(encoding);
  std::string text;
  text.reserve(k16MiB + line.size());
  while (text.size() + line.size() <= k16MiB) text += line;
  return text;
}

// ---------------------------------------------------------------------------
// The pass beside the built-in mode

double SecondsOfPass(const std::string& text, const CMode& mode, std::size_t& outputSize) {
  CNoProgress progress;
  const auto start = std::chrono::steady_clock::now();
  std::string result = TransformedText(text, mode, 4, false, false, progress, kSeed);
  benchmark::DoNotOptimize(result.data());
  benchmark::ClobberMemory();
  const auto stop = std::chrono::steady_clock::now();
  outputSize = result.size();
  return std::chrono::duration<double>(stop - start).count();
}

// The mode of `file` written for a document in `encoding`, as quip has it.
CMode ModeForDocument(const std::string& file, CTextEncoding encoding) {
  return ConvertMode(file.empty() ? CMode() : ModeOf(file), encoding).mode;
}

// Each text once per encoding, for all the benchmarks that run on it.
const std::string& CachedText(const std::string& kind, CTextEncoding encoding,
                              const std::function<std::string(CTextEncoding)>& make) {
  static std::map<std::pair<std::string, CTextEncoding>, std::string> texts;
  const auto key = std::make_pair(kind, encoding);
  auto found = texts.find(key);
  if (found == texts.end()) found = texts.emplace(key, make(encoding)).first;
  return found->second;
}

struct CPassCase {
  std::string name;
  // The mode file in the encoding; empty for the built-in mode.
  std::function<std::string(CTextEncoding)> modeFile;
  std::string textKind;
  std::function<std::string(CTextEncoding)> text;
  std::vector<CTextEncoding> encodings;
};

void RunPassCase(benchmark::State& state, const CPassCase& c, CTextEncoding encoding) {
  const std::string& text = CachedText(c.textKind, encoding, c.text);
  if (text.empty()) {
    state.SkipWithError("the text could not be built; see the message above");
    return;
  }
  const CMode mode = ModeForDocument(c.modeFile(encoding), encoding);
  const CMode builtIn = ModeForDocument({}, encoding);
  mode.Compiled();  // set up outside the timing, as once per mode
  builtIn.Compiled();
  double modeSeconds = 0;
  double builtInSeconds = 0;
  std::size_t outputSize = 0;
  for (auto _ : state) {
    const double seconds = SecondsOfPass(text, mode, outputSize);
    std::size_t builtInSize = 0;
    builtInSeconds += SecondsOfPass(text, builtIn, builtInSize);
    modeSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["rules"] = static_cast<double>(mode.GetRules().size());
  state.counters["out/in"] = static_cast<double>(outputSize) / static_cast<double>(text.size());
  state.counters["x_built_in"] = builtInSeconds > 0 ? modeSeconds / builtInSeconds : 0;
}

std::function<std::string(CTextEncoding)> ModeOfWords(std::function<std::vector<std::string>()> words) {
  return [words = std::move(words)](CTextEncoding encoding) { return ModeFileOfWords(words(), encoding); };
}

// The modes and texts of BM_PassAtLevel4.
std::vector<CPassCase> PassCases() {
  const auto builtIn = [](CTextEncoding) { return std::string(); };
  const std::vector<CTextEncoding> both = {kCp932, kUtf8};
  return {
      {"built-in", builtIn, "prose", ProseOf16MiB, both},
      {"common_10000", ModeOfWords([] { return CommonWords(10000); }), "prose", ProseOf16MiB, both},
      {"rare_10000", ModeOfWords([] { return RareWords(10000); }), "prose", ProseOf16MiB, both},
      {"dictionary_10000",
       ModeOfWords([] { return DictionaryWordsWhere(10000, [](const std::string&) { return true; }); }), "prose",
       ProseOf16MiB, both},
      {"dictionary_100000",
       ModeOfWords([] { return DictionaryWordsWhere(100000, [](const std::string&) { return true; }); }), "prose",
       ProseOf16MiB, both},
      {"no_1000", ModeOfWords([] { return WordsBeginningWithNo(1000); }), "prose", ProseOf16MiB, both},
      {"no_1000_dense", ModeOfWords([] { return WordsBeginningWithNo(1000); }), "dense", ProseDenseWithNo, both},
      {"hiragana_1000", ModeOfWords([] { return DictionaryWordsWhere(1000, BeginsWithHiragana); }), "prose",
       ProseOf16MiB, {kUtf8}},
      {"hiragana_10000", ModeOfWords([] { return DictionaryWordsWhere(10000, BeginsWithHiragana); }), "prose",
       ProseOf16MiB, {kUtf8}},
      {"long_1000", LongPatternModeFile, "long", LongPatternText, both},
  };
}

const bool kPassCasesRegistered = [] {
  for (const CPassCase& c : PassCases()) {
    for (const CTextEncoding encoding : c.encodings) {
      const std::string name = "BM_PassAtLevel4/" + c.name + "/" + NameOf(encoding);
      benchmark::RegisterBenchmark(name.c_str(), [c, encoding](benchmark::State& state) {
        RunPassCase(state, c, encoding);
      })->UseManualTime()->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

// ---------------------------------------------------------------------------
// Loading

// `count` distinct patterns of two kanji (CP932 lead bytes 0x89-0x9F), each
// inserting 「（笑）」 before it, as mode file lines.
std::string ModeFileOfKanjiPairs(std::size_t count) {
  std::string file = "n many\r\n";
  std::uint32_t state = 12345;
  const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  const auto kanji = [&](std::string& into) {
    into += static_cast<char>(0x89 + next() % 23);
    const unsigned trail = 0x40 + next() % 188;
    into += static_cast<char>(trail >= 0x7F ? trail + 1 : trail);  // 7F is no second byte
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::string word;
    kanji(word);
    kanji(word);
    // Two kanji from 23 * 188 each give more than enough distinct words; a
    // repeat just adds an alternative.
    file += "b " + word + " \x81\x69\x8F\xCE\x81\x6A\r\n";
  }
  return file;
}

// Loads the mode file `file` and sets up a pass with it (the pass over an
// empty text, which is all set-up), as quip does for a document in
// `document`; nothing when the file cannot be loaded.
void LoadAndSetUp(benchmark::State& state, const std::string& file, std::optional<CTextEncoding> document) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_bench_many.mode";
  std::ofstream(path, std::ios::binary) << file;
  CNoProgress progress;
  std::size_t rules = 0;
  for (auto _ : state) {
    CMode mode;
    if (!mode.LoadFile(path.string()).ok()) {
      state.SkipWithError("the mode file could not be loaded");
      break;
    }
    const CModeForEncoding forDocument = document ? ConvertMode(mode, *document) : CModeForEncoding{mode, {}};
    std::string empty;
    TransformText(empty, forDocument.mode, 4, false, false, progress, 1u);
    rules = forDocument.mode.GetRules().size();
    benchmark::DoNotOptimize(forDocument.mode.GetRules().data());
  }
  std::filesystem::remove(path);
  state.counters["rules"] = static_cast<double>(rules);
}

// Two-kanji words in CP932, the mode as it was loaded.
void BM_LoadAndSetUpRules(benchmark::State& state) {
  LoadAndSetUp(state, ModeFileOfKanjiPairs(static_cast<std::size_t>(state.range(0))), std::nullopt);
}
BENCHMARK(BM_LoadAndSetUpRules)->Arg(100000)->Unit(benchmark::kMillisecond);

// The encoding of a benchmark's argument utf8:0 or utf8:1.
CTextEncoding EncodingOf(const benchmark::State& state) { return state.range(0) == 0 ? kCp932 : kUtf8; }

// A mode file of 100,000 dictionary words; empty, the benchmark skipped,
// where there is no dictionary.
std::string DictionaryModeFile(benchmark::State& state, CTextEncoding encoding) {
  const std::vector<std::string> words = DictionaryWordsWhere(100000, [](const std::string&) { return true; });
  if (words.empty()) state.SkipWithError("no dictionary; see the message above");
  return words.empty() ? std::string() : ModeFileOfWords(words, encoding);
}

// 100,000 dictionary words, the mode file and the document in one encoding.
void BM_LoadAndSetUpDictionaryWords(benchmark::State& state) {
  const std::string file = DictionaryModeFile(state, EncodingOf(state));
  if (!file.empty()) LoadAndSetUp(state, file, EncodingOf(state));
}
BENCHMARK(BM_LoadAndSetUpDictionaryWords)->ArgName("utf8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// quip, a process of its own, with the mode of BM_LoadAndSetUpDictionaryWords
// on an empty text in the mode's encoding: all set-up. Reports as
// "built_in_ms" the same run with the built-in mode, what starting quip costs.
void BM_QuipWithDictionaryWords(benchmark::State& state) {
  const CTextEncoding encoding = EncodingOf(state);
  const std::string file = DictionaryModeFile(state, encoding);
  if (file.empty()) return;
  char folder[] = "/tmp/quipster-mode-XXXXXX";
  const std::filesystem::path dir = mkdtemp(folder);
  const std::string mode = (dir / "words.mode").string();
  const std::string empty = (dir / "empty.txt").string();
  std::ofstream(mode, std::ios::binary) << file;
  std::ofstream(empty, std::ios::binary).flush();
  const std::string code = encoding == kCp932 ? "cp932" : "utf-8";
  double builtIn = 0;
  for (auto _ : state) {
    const CProcessRun withWords = RunProgram({QUIP_PROGRAM, "-m", mode, "-e", code, "-s", "1", empty}, "/dev/null");
    const CProcessRun withBuiltIn = RunProgram({QUIP_PROGRAM, "-e", code, "-s", "1", empty}, "/dev/null");
    if (!withWords.ok || !withBuiltIn.ok) state.SkipWithError("a run failed");
    state.SetIterationTime(withWords.seconds);
    builtIn += withBuiltIn.seconds;
  }
  std::filesystem::remove_all(dir);
  state.counters["built_in_ms"] = state.iterations() > 0 ? builtIn * 1000 / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_QuipWithDictionaryWords)->ArgName("utf8")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One pattern, です。, with `count` alternatives of different texts, as a
// long list of endings that someone has collected.
std::string ModeFileOfAlternatives(std::size_t count) {
  std::string file = "n endings\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    // r です。 ではない<i>。
    file += "r \x82\xC5\x82\xB7\x81\x42 \x82\xC5\x82\xCD\x82\xC8\x82\xA2" + std::to_string(i) + "\x81\x42\r\n";
  }
  return file;
}

void BM_LoadManyAlternatives(benchmark::State& state) {
  const std::string file = ModeFileOfAlternatives(static_cast<std::size_t>(state.range(0)));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_bench_alternatives.mode";
  std::ofstream(path, std::ios::binary) << file;
  for (auto _ : state) {
    CMode mode;
    if (!mode.LoadFile(path.string()).ok()) {
      state.SkipWithError("the mode file could not be loaded");
      break;
    }
    benchmark::DoNotOptimize(mode.GetRules().data());
  }
  std::filesystem::remove(path);
  state.counters["alternatives"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadManyAlternatives)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The CP932 mode written in UTF-8, as for a UTF-8 document.
void BM_ConvertManyAlternatives(benchmark::State& state) {
  const CMode mode = ModeOf(ModeFileOfAlternatives(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const CModeForEncoding converted = ConvertMode(mode, kUtf8);
    benchmark::DoNotOptimize(converted.mode.GetRules().data());
  }
  state.counters["alternatives"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ConvertManyAlternatives)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Past the prefixes the scan compares side by side

// The built-in rules and words enough to make `prefixes` distinct prefixes.
void BM_TransformPrefixes(benchmark::State& state) {
  const std::size_t prefixes = static_cast<std::size_t>(state.range(0));
  CMode mode = ModeOf(ModeFileOfKanjiPairs(prefixes - CMode().GetRules().size()));
  CMode builtIn;
  for (const CModeRule& rule : mode.GetRules()) builtIn.AppendRule(rule);
  CNoProgress progress;
  TimeOnFreshCopies(state, JapaneseProse(), [&](std::string& work) {
    TransformText(work, builtIn, 2, false, false, progress, kSeed);
  });
}
BENCHMARK(BM_TransformPrefixes)->ArgName("prefixes")->Arg(12)->Arg(13)->Arg(32)->Arg(64)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
