#!/usr/bin/env bash
# "quipster /pt FILE QuipsterPDF DRIVER PORT", and "quipster /p FILE" with
# QuipsterPDF as the default printer (through LPDEST, which leaves the
# machine's default alone), print the file, transformed, through a real print
# queue without showing a window. Needs the PDF queue that
# scripts/start-print-queue sets up; skipped (77) without it.
set -euo pipefail
quipster=$1
sample=$2
settings=/etc/cups/cups-pdf-quipster.conf
lpstat -p QuipsterPDF >/dev/null 2>&1 && [ -r "$settings" ] || { echo "no QuipsterPDF print queue"; exit 77; }

# Where the queue writes its PDFs, as scripts/start-print-queue set it.
out=$(awk '$1 == "Out" {print $2}' "$settings")
[ -d "$out" ] || { echo "FAIL: the queue's folder '$out' is missing"; exit 1; }
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# Prints with the given switches and waits for the queue's PDF.
print_and_wait() {
  touch "$profile/started"
  sleep 1  # file times have whole seconds on some file systems
  XDG_CONFIG_HOME=$profile QT_QPA_PLATFORM=offscreen "$quipster" "$@"
  pdf=
  for _ in $(seq 300); do
    pdf=$(find "$out" -name '*.pdf' -newer "$profile/started" | head -1)
    [ -n "$pdf" ] && break
    sleep 0.1
  done
  [ -n "$pdf" ] || { echo "FAIL: nothing came out of the queue for $*"; exit 1; }
  sleep 0.5  # let the queue finish writing it
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  [ "${pages:-0}" -ge 1 ] || { echo "FAIL: $pdf has no pages"; exit 1; }
  echo "$*: printed $pages page(s) to $pdf"
}

print_and_wait /pt "$sample" QuipsterPDF driver port
LPDEST=QuipsterPDF print_and_wait /p "$sample"
[ ! -e "$profile/Papaya/Quipster.conf" ] || grep -q '^frequency=2' "$profile/Papaya/Quipster.conf"
