#!/usr/bin/env bash
# The Debian package as a packager makes and a user gets it: cpack builds it
# from the build, lintian finds no error in it, its dependencies come from the
# binaries, and, unpacked with dpkg-deb -x, it holds what an install holds and
# its quip rewrites the installed sample as the built quip does.
# Usage: package_test.sh BUILD_DIR SCRATCH VERSION viewer|filter BUILT_QUIP
# Skips (77) when cpack's or lintian's Debian tools are missing, except under CI.
set -euo pipefail
build=$1 scratch=$2 version=$3 flavour=$4 built_quip=$5
here=$(dirname "$0")

# shellcheck source=need_tools.sh
source "$here/need_tools.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps lintian

rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
debs=("$scratch"/quipster_"$version"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "FAIL: cpack made no quipster_${version}_*.deb" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
if [ "$flavour" = viewer ]; then
  [[ $depends == *"libqt6widgets6 "* ]] || fail "Depends lacks libqt6widgets6: $depends"
else
  [[ $depends != *libqt6* ]] || fail "the filter alone depends on Qt: $depends"
fi

# lintian only warns about running as root; its errors fail the test.
lintian --fail-on error "$deb" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$scratch/root"
"$here/check_install.sh" "$scratch/root/usr" "$version" "$flavour" || fail "the unpacked package"

sample=$scratch/root/usr/share/quipster/sample.txt
for mode in '????' "$scratch/root/usr/share/quipster/kansai.mode"; do
  "$scratch/root/usr/bin/quip" -l 3 -s 7 -m "$mode" "$sample" >"$scratch/packaged.txt" ||
    fail "the packaged quip failed with mode $mode"
  "$built_quip" -l 3 -s 7 -m "$mode" "$sample" >"$scratch/built.txt"
  cmp -s "$scratch/packaged.txt" "$scratch/built.txt" || fail "the packaged quip rewrote differently with mode $mode"
  ! cmp -s "$scratch/packaged.txt" "$sample" || fail "the packaged quip left the sample as it was with mode $mode"
done

[ "$failures" -eq 0 ] && echo "package $(basename "$deb"): all checks passed"
exit $((failures > 0))
