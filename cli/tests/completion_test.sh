#!/usr/bin/env bash
# The bash completion of quip, run the way bash runs it: the line, its words
# as bash splits them ("=" is a word of its own), then the words it offers.
# Usage: completion_test.sh COMPLETION_SCRIPT. Skips (77) without bash-completion.
set -uo pipefail
script=$1
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "bash-completion is not installed" >&2
  exit 77
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$script"
# Outside a real completion compopt refuses; record what it was asked.
compopt() { local IFS=' '; options+=" $*"; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && mkdir modes && touch kansai.mode sample.txt

failures=0
# expect LINE OFFERED: completing at the end of LINE offers the words OFFERED
# (sorted), then the options it set: "(-o nospace)" when no space is to follow,
# "(-o filenames)" for file names.
expect() {
  local -a COMP_WORDS COMPREPLY=()
  local options=""
  read -ra COMP_WORDS <<<"${1//=/ = }"
  [[ $1 == *[\ =] ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  _quip quip "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)${options:+ (${options# })}
  if [ "$offered" != "$2" ]; then
    echo "FAIL: '$1' offered '$offered', expected '$2'" >&2
    failures=$((failures + 1))
  fi
}

expect "quip --le" "--level= (-o nospace)"
expect "quip --strip" "--strip-comments --strip-tags"
expect "quip --ch" "--check"
expect "quip --check k" "kansai.mode (-o filenames)"
expect "quip -l " "0 1 2 3 4"
expect "quip --level=3" "3"
encodings="auto cp932 euc-jp eucjp shift_jis sjis utf-16 utf-16be utf-16le utf-8 utf8 windows-31j"
expect "quip -e " "$encodings"
expect "quip --encoding=" "$encodings"
expect "quip --encoding=u" "utf-16 utf-16be utf-16le utf-8 utf8"
expect "quip -e S" "shift_jis sjis"
expect "quip -e e" "euc-jp eucjp"
expect "quip -m k" "kansai.mode (-o filenames)"
expect "quip -m " "???? kansai.mode modes sample.txt (-o filenames -o filenames)"
expect "quip --mode=?" "???? (-o filenames)"
expect "quip -o " "kansai.mode modes sample.txt (-o filenames)"
expect "quip -s " ""
expect "quip -t s" "sample.txt (-o filenames)"
expect "quip " "kansai.mode modes sample.txt (-o filenames)"

[ "$failures" -eq 0 ] && echo "completion: all cases passed"
exit $((failures > 0))
