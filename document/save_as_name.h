#ifndef QUIPSTER_DOCUMENT_SAVE_AS_NAME_H_
#define QUIPSTER_DOCUMENT_SAVE_AS_NAME_H_

#include <functional>
#include <string>

// The file name Save As proposes for the rewritten text of the file named
// `fileName` (no folders; empty for a document without a file): one beside
// it, never the file itself. Its stem, "-quip", then its extension, the part
// from its last dot on ("日記.txt" gives "日記-quip.txt", "a.tar.gz"
// "a.tar-quip.gz", "README" "README-quip", ".profile" ".profile-quip"); a
// stem that already ends in "-quip" or "-quip-N" (a joke saved before) is
// taken without it. When `taken` says a name is used already, "-quip-2",
// "-quip-3" and so on. A document without a file proposes "無題-quip.txt".
// Names are bytes, as the platform's file names are.
std::string ProposedSaveAsName(const std::string& fileName, const std::function<bool(const std::string&)>& taken);

#endif  // QUIPSTER_DOCUMENT_SAVE_AS_NAME_H_
