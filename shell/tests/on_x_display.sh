#!/usr/bin/env bash
# Runs a test on an X display of its own, a server in memory (xvfb-run), for
# what Qt's offscreen platform cannot show, such as the primary selection.
# Skipped (77) where there is no xvfb-run.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$@"
