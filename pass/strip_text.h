#ifndef QUIPSTER_PASS_STRIP_TEXT_H_
#define QUIPSTER_PASS_STRIP_TEXT_H_

#include <string>

// The strips that may follow the pass. Both work in place, in one pass from
// left to right, and know nothing of HTML or C++ beyond their delimiters:
// quotes, escapes and nesting mean nothing.

// Removes every tag: a "<" that has a ">" after it, up to the first such
// ">", both included. A "<" without a ">" after it stays, with the rest.
void StripTags(std::string& text);

// Removes every closed block comment, "/*" up to the next "*/" (the "*" of
// the opener never closes it), and every line comment that has a line end
// after it, from "//" up to its line end, which stays whole (CR LF or LF).
// Whichever opener comes first wins.
void StripComments(std::string& text);

#endif  // QUIPSTER_PASS_STRIP_TEXT_H_
