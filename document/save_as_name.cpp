#include "document/save_as_name.h"

#include <string_view>

namespace {

constexpr std::string_view kMark = "-quip";
constexpr const char* kUntitledName = "無題.txt";
// Past this many names in use, the last one is proposed anyway: the file
// dialog then asks before replacing it.
constexpr int kMostTries = 10000;

// `stem` without a "-quip" or "-quip-N" at its end; as it is without one.
std::string_view WithoutMark(std::string_view stem) {
  std::string_view rest = stem;
  const std::size_t lastNonDigit = rest.find_last_not_of("0123456789");
  if (lastNonDigit != std::string_view::npos && lastNonDigit + 1 < rest.size() && rest[lastNonDigit] == '-') {
    rest = rest.substr(0, lastNonDigit);  // the "-N" of "-quip-N"
  }
  if (rest.size() > kMark.size() && rest.ends_with(kMark)) return rest.substr(0, rest.size() - kMark.size());
  return stem;
}

}  // namespace

std::string ProposedSaveAsName(const std::string& fileName, const std::function<bool(const std::string&)>& taken) {
  const std::string name = fileName.empty() ? kUntitledName : fileName;
  // A dot that starts the name begins no extension.
  const std::size_t dot = name.rfind('.');
  const std::size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
  const std::string stem(WithoutMark(std::string_view(name).substr(0, split)));
  const std::string extension = name.substr(split);
  std::string proposed = stem + std::string(kMark) + extension;
  for (int number = 2; number <= kMostTries && taken(proposed); ++number) {
    proposed = stem + std::string(kMark) + "-" + std::to_string(number) + extension;
  }
  return proposed;
}
