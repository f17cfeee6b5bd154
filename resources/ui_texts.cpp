/*
 * Builds the viewer's UTF-8 messages that carry a value, joining fixed pieces around the name,
 * path or number exactly as given.
 */
#include "resources/ui_texts.h"

namespace ui {

std::string PrinterNotFoundMessage(const std::string& name) { return "ﾌﾟﾘﾝﾀ " + name + " が見つかりません。"; }

std::string RollPaneText(std::uint32_t seed, std::size_t number, std::size_t count) {
  return std::to_string(number) + "/" + std::to_string(count) + "　種 " + std::to_string(seed);
}

std::string ChangeCountText(std::size_t count) { return "書き換え " + std::to_string(count) + " か所"; }

std::string NotFoundNote(const std::string& pattern) { return "見つかりません: " + pattern; }

std::string ReplaceFileQuestion(const std::string& path, bool openFile) {
  if (openFile) {
    return path + " は、いま開いている元のファイルです。\n置き換えると元の文章は失われ、書き換えた文章だけが残ります。\n"
                  "元のファイルを置き換えますか？";
  }
  return path + " は既に存在します。\n置き換えますか？";
}

}  // namespace ui
