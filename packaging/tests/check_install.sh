#!/usr/bin/env bash
# Checks an installed tree, as `cmake --install` or the Debian package leaves
# it: exactly the expected files, a desktop entry and metainfo that their
# validators pass, manual pages that render without a warning in both
# languages, and a quip that runs.
# Usage: check_install.sh PREFIX VERSION viewer|filter
# Skips (77) when a validator is missing, except under CI.
set -euo pipefail
prefix=$1 version=$2 flavour=$3

# shellcheck source=need_tools.sh
source "$(dirname "$0")/need_tools.sh"
need_tools desktop-file-validate appstreamcli man

expected=(
  bin/quip
  share/bash-completion/completions/quip
  share/doc/quipster/changelog.gz
  share/doc/quipster/copyright
  share/lintian/overrides/quipster
  share/man/ja/man1/quip.1.gz
  share/man/ja/man5/quipster-mode.5.gz
  share/man/man1/quip.1.gz
  share/man/man5/quipster-mode.5.gz
  share/quipster/kansai.mode
  share/quipster/neko.mode
  share/quipster/ojousama.mode
  share/quipster/robot.mode
  share/quipster/samurai.mode
  share/quipster/nikki.txt
  share/quipster/sample.txt
)
if [ "$flavour" = viewer ]; then
  expected+=(
    bin/quipster
    share/applications/quipster.desktop
    share/icons/hicolor/scalable/apps/quipster.svg
    share/man/ja/man1/quipster.1.gz
    share/man/man1/quipster.1.gz
    share/metainfo/example.quipster.viewer.metainfo.xml
  )
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/quipster.png")
  done
fi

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
  appstreamcli validate --no-net "$prefix/share/metainfo/example.quipster.viewer.metainfo.xml" ||
    fail "appstreamcli validate"
fi

# Each page renders, says which page it is, and groff has nothing to warn of.
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
for page in $(cd "$prefix" && find share/man -name '*.gz' | sort); do
  name=$(basename "$page" .gz)
  heading=$(echo "${name%.*}" | tr '[:lower:]' '[:upper:]')
  if ! output=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/$page" 2>"$warnings"); then
    fail "man -l $page"
  fi
  [ -s "$warnings" ] && fail "man -l $page warns: $(cat "$warnings")"
  # Not through `head`: leaving early, it could kill the echo with SIGPIPE,
  # which pipefail and -e would take for a failure of the check.
  first_line=${output%%$'\n'*}
  [[ $first_line == "$heading(${name##*.})"* ]] || fail "$page renders as '$first_line'"
  grep -q "Quipster $version" <<<"$output" || fail "$page does not name version $version"
done

[ "$("$prefix/bin/quip" --version)" = "quip $version" ] || fail "quip --version"

[ "$failures" -eq 0 ] && echo "install in $prefix: all checks passed"
exit $((failures > 0))
