#ifndef QUIPSTER_ENGINE_MODE_CONVERSION_H_
#define QUIPSTER_ENGINE_MODE_CONVERSION_H_

#include <vector>

#include "engine/mode.h"
#include "engine/text_encoding.h"

// A mode made ready for documents of one encoding.
struct CModeForEncoding {
  CMode mode;
  // The mode file lines of the rules that were left out, in order.
  std::vector<int> leftOutLines;
};

// The mode as it applies to documents in `target` (for UTF-16, whose
// documents are UTF-8 inside, a mode in UTF-8). A mode in the document's
// own encoding applies as it stands, except that in an encoding that takes
// whole characters only (UTF-8, EUC-JP) a rule whose pattern or texts are not whole
// characters is left out. Otherwise every pattern, text and the name are
// written in `target`, rules and alternatives in their order, and a rule
// whose pattern or any of whose texts has no form in `target` (a lone lead
// byte, a character CP932 lacks) is left out whole. The text of a deletion
// is never used: where it has no form it becomes empty instead.
CModeForEncoding ConvertMode(const CMode& mode, CTextEncoding target);

#endif  // QUIPSTER_ENGINE_MODE_CONVERSION_H_
