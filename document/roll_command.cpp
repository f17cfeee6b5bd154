#include "document/roll_command.h"

namespace {

bool IsPlain(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-.,/:@%+=").find(c) != std::string_view::npos;
}

}  // namespace

std::string ShellQuoted(std::string_view argument) {
  bool plain = !argument.empty();
  for (const char c : argument) plain = plain && IsPlain(c);
  if (plain) return std::string(argument);
  std::string quoted = "'";
  for (const char c : argument) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string QuipCommandLine(const CRollRecipe& recipe) {
  const int level = recipe.level >= 0 && recipe.level <= 4 ? recipe.level : 2;
  std::string command =
      "quip -l " + std::to_string(level) + " -s " + std::to_string(recipe.seed) + " -m " + ShellQuoted(recipe.modePath);
  if (recipe.stripTags) command += " -t";
  if (recipe.stripComments) command += " -c";
  if (recipe.encodingChosen) command += " -e " + std::string(EncodingInfo(recipe.encoding).names.front());
  // quip takes "-" for standard input and a word that begins with one for
  // an option: such a file is named from the current folder.
  const bool readAsOption = recipe.sourcePath.starts_with('-');
  return command + " " + ShellQuoted(readAsOption ? "./" + recipe.sourcePath : recipe.sourcePath);
}
