#!/usr/bin/env bash
# The Debian packages as a packager makes and a user gets them: cpack refuses
# to make them without file and dpkg-shlibdeps, and with them makes quip, and
# with the viewer quipster, from the build; each holds its own
# files; their dependencies come from the binaries (quipster's on quip of the
# same version); lintian finds no error in them (with `strict`, as for a
# release build: nothing under --pedantic but notes, and no hardening note);
# unpacked with dpkg-deb -x, they hold what an install holds, and the
# packaged quip rewrites the installed sample as the built quip does.
# Usage: package_test.sh BUILD_DIR SCRATCH VERSION viewer|filter BUILT_QUIP [strict]
# Skips (77) when cpack's or lintian's Debian tools are missing, except under CI.
set -euo pipefail
build=$1 scratch=$2 version=$3 flavour=$4 built_quip=$5 strictness=${6:-}
here=$(dirname "$0")

# shellcheck source=need_tools.sh
source "$here/need_tools.sh"
# shellcheck source=expected_files.sh
source "$here/expected_files.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps file lintian

rm -rf "$scratch"
mkdir -p "$scratch"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Without the tools that work out the dependencies, cpack makes nothing and
# says which are missing.
cpack=$(command -v cpack)
if refusal=$(PATH=/nonexistent "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/refused" 2>&1); then
  fail "cpack made packages without file and dpkg-shlibdeps"
fi
[[ $refusal == *"without file and dpkg-shlibdeps"* ]] || fail "cpack did not say what is missing: $refusal"
! ls "$scratch"/refused/*.deb >/dev/null 2>&1 || fail "cpack left packages without file and dpkg-shlibdeps"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }

packages=$(packages_of "$flavour")
made=$(cd "$scratch" && ls -- *.deb | xargs)
wanted=$(for package in $packages; do echo "${package}_${version}_$(dpkg --print-architecture).deb"; done | xargs)
[ "$made" = "$wanted" ] || { echo "FAIL: cpack made '$made', not '$wanted'" >&2; exit 1; }

for package in $packages; do
  deb=$scratch/${package}_${version}_$(dpkg --print-architecture).deb
  files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sed 's|^\./usr/||' | sort)
  [ "$files" = "$(expected_files "$package" package | sort)" ] ||
    fail "$package holds other files:"$'\n'"$(diff <(expected_files "$package" package | sort) <(echo "$files"))"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not named $package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package is not version $version"

  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6; do
    [[ $depends == *"$library "* ]] || fail "$package: Depends lacks $library: $depends"
  done
  if [ "$package" = quipster ]; then
    for needed in "quip (= $version)" "libqt6widgets6 " qt6-qpa-plugins; do
      [[ $depends == *"$needed"* ]] || fail "quipster: Depends lacks $needed: $depends"
    done
  else
    [[ $depends != *qt6* ]] || fail "quip depends on Qt: $depends"
  fi
done

# lintian only warns about running as root.
if [ "$strictness" = strict ]; then
  lintian --pedantic --fail-on error,warning \
    "$scratch"/*.deb >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
  ! grep -q hardening "$scratch/lintian.log" || fail "lintian: $(grep hardening "$scratch/lintian.log")"
else
  lintian --fail-on error "$scratch"/*.deb || fail "lintian reports errors"
fi

for package in $packages; do
  dpkg-deb -x "$scratch/${package}_${version}_$(dpkg --print-architecture).deb" "$scratch/root"
done
"$here/check_install.sh" "$scratch/root/usr" "$version" "$flavour" package || fail "the unpacked packages"

sample=$scratch/root/usr/share/quipster/sample.txt
for mode in '????' "$scratch/root/usr/share/quipster/kansai.mode"; do
  "$scratch/root/usr/bin/quip" -l 3 -s 7 -m "$mode" "$sample" >"$scratch/packaged.txt" ||
    fail "the packaged quip failed with mode $mode"
  "$built_quip" -l 3 -s 7 -m "$mode" "$sample" >"$scratch/built.txt"
  cmp -s "$scratch/packaged.txt" "$scratch/built.txt" || fail "the packaged quip rewrote differently with mode $mode"
  ! cmp -s "$scratch/packaged.txt" "$sample" || fail "the packaged quip left the sample as it was with mode $mode"
done

[ "$failures" -eq 0 ] && echo "packages $made: all checks passed"
exit $((failures > 0))
