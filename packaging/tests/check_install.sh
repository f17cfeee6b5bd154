#!/usr/bin/env bash
# Checks an installed tree, as `cmake --install` or the Debian package leaves
# it: exactly the expected files, a desktop entry and metainfo that their
# validators pass, manual pages that render without a warning in both
# languages, and a quip that runs.
# Usage: check_install.sh PREFIX VERSION viewer|filter [install|package]
# (package: the packages unpacked together, with their Debian papers).
# Skips (77) when a validator is missing, except under CI.
set -euo pipefail
prefix=$1 version=$2 flavour=$3 where=${4:-install}

# shellcheck source=need_tools.sh
source "$(dirname "$0")/need_tools.sh"
# shellcheck source=expected_files.sh
source "$(dirname "$0")/expected_files.sh"
need_tools desktop-file-validate appstreamcli man mandoc

expected=()
for package in $(packages_of "$flavour"); do
  mapfile -t -O "${#expected[@]}" expected < <(expected_files "$package" "$where")
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$installed" != "$wanted" ]; then
  fail "installed files differ from the expected ones (< expected, > installed):"
  diff <(echo "$wanted") <(echo "$installed") >&2 || true
fi

if [ "$flavour" = viewer ]; then
  desktop-file-validate "$prefix/share/applications/quipster.desktop" || fail "desktop-file-validate"
  appstreamcli validate --pedantic "$prefix/share/metainfo/example.quipster.viewer.metainfo.xml" ||
    fail "appstreamcli validate --pedantic"
fi

# Each page renders, says which page it is, and groff has nothing to warn of,
# in a UTF-8 locale and (the English pages) in the C locale, whose output has
# no Japanese; mandoc finds nothing wrong in it.
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
for page in $(cd "$prefix" && find share/man -name '*.gz' | sort); do
  name=$(basename "$page" .gz)
  heading=$(echo "${name%.*}" | tr '[:lower:]' '[:upper:]')
  locales=(C.UTF-8)
  [[ $page == share/man/ja/* ]] || locales+=(C)
  for locale in "${locales[@]}"; do
    if ! output=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$prefix/$page" 2>"$warnings"); then
      fail "man -l $page ($locale)"
    fi
    [ -s "$warnings" ] && fail "man -l $page warns ($locale): $(cat "$warnings")"
    # Not through `head`: leaving early, it could kill the echo with SIGPIPE,
    # which pipefail and -e would take for a failure of the check.
    first_line=${output%%$'\n'*}
    [[ $first_line == "$heading(${name##*.})"* ]] || fail "$page renders as '$first_line' ($locale)"
    grep -q "Quipster $version" <<<"$output" || fail "$page does not name version $version ($locale)"
  done
  # Only its style notes (lines over 80 bytes) may remain.
  lint=$(mandoc -Tlint -W warning "$prefix/$page" 2>&1) || fail "mandoc -Tlint $page: $lint"
done

version_line=$("$prefix/bin/quip" --version) || fail "quip --version"
[ "${version_line%%$'\n'*}" = "quip $version" ] || fail "quip --version says '${version_line%%$'\n'*}'"

[ "$failures" -eq 0 ] && echo "install in $prefix: all checks passed"
exit $((failures > 0))
