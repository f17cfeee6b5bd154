# Sourced by the packaging tests: `need_tools TOOL...` ends the test as
# skipped (77) when a tool is missing, or as failed under CI, which installs
# them all (scripts/setup-debian).
need_tools() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "not installed: ${missing[*]}" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
}
