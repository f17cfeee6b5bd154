#ifndef QUIPSTER_ENGINE_VERSION_NOTICE_H_
#define QUIPSTER_ENGINE_VERSION_NOTICE_H_

#include <string>
#include <string_view>

// What `quip --version` and `quipster --version` print, in UTF-8: the
// program's name and version on the first line, then its copyright, its
// licence and that it comes without warranty, as GNU programs word them.
std::string VersionNotice(std::string_view program);

// Where both programs' --help send bug reports: "バグの報告先: ADDRESS\n",
// the address the packages name as their maintainer's.
#define QUIPSTER_BUG_REPORT_LINE "バグの報告先: <" QUIPSTER_BUG_ADDRESS ">\n"

#endif  // QUIPSTER_ENGINE_VERSION_NOTICE_H_
