#!/usr/bin/env bash
# Checks that the images and resources.qrc are what make_images.py draws: it
# draws them again in memory and compares. Skipped (77) without python3, or
# with one that lacks a module the script imports.
# Usage: images_test.sh MAKE_IMAGES_PY
set -euo pipefail
script=$1
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 77; }
missing=$(python3 - "$script" 2>/dev/null <<'PY'
import ast, importlib.util, sys
tree = ast.parse(open(sys.argv[1], encoding="utf-8").read())
names = {alias.name.split(".")[0] for node in ast.walk(tree) if isinstance(node, ast.Import) for alias in node.names}
names |= {node.module.split(".")[0] for node in ast.walk(tree) if isinstance(node, ast.ImportFrom) and node.module}
print(" ".join(sorted(name for name in names if importlib.util.find_spec(name) is None)))
PY
) || missing=""  # a script python3 cannot read fails below
[ -z "$missing" ] || { echo "python3 has no $missing: skipped"; exit 77; }
exec python3 "$script" --check
