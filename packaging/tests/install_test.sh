#!/usr/bin/env bash
# `cmake --install` of the build into a scratch prefix, then the checks of an
# installed tree. Usage: install_test.sh BUILD_DIR SCRATCH VERSION viewer|filter
set -euo pipefail
build=$1 scratch=$2 version=$3 flavour=$4
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch" >/dev/null
exec "$(dirname "$0")/check_install.sh" "$scratch" "$version" "$flavour"
