#!/usr/bin/env bash
# Writes the manual page pole-figures(1), gzipped, from the program's own --help and --version and
# from the --help of each of its commands that has one, so the page says what the program says.
# Usage: make-manpage.sh PROGRAM OUTPUT.1.gz COMMAND...
set -euo pipefail
prog=${1:?usage: make-manpage.sh PROGRAM OUTPUT.1.gz COMMAND...}
out=${2:?}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No display is needed for any --help; none is used.
unset DISPLAY WAYLAND_DISPLAY

# The fixed sections, then one subsection a command: its help as it prints it, kept as typed.
cp "$here/pole-figures.h2m" "$work/include.h2m"
{
  echo "[COMMANDS]"
  for command in "$@"; do
    # A command is there when its help names it in the usage line; the window's parser answers
    # anything else with the window's own help.
    "$prog" "$command" --help >"$work/help" 2>/dev/null || continue
    head -n1 "$work/help" | grep -q "pole-figures $command" || continue
    echo ".SS \"pole-figures $command\""
    echo ".nf"
    # Backslashes printed as such, and no line taken for a request.
    sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/" "$work/help"
    echo ".fi"
  done
} >>"$work/include.h2m"

# Read and written as UTF-8; letters beyond ASCII ("Czyść") then become groff's named characters,
# which man shows whatever encoding it assumes for the page.
help2man --locale C.UTF-8 --no-info --section 1 \
  --name "crystallographic pole figures in stereographic projection" \
  --include "$work/include.h2m" --output "$work/pole-figures.1" "$prog"
perl -CSD -pe 's/([^\x00-\x7F])/sprintf("\\[u%04X]", ord($1))/ge' "$work/pole-figures.1" \
  >"$work/ascii.1"
# -n: no name or time stamp in the archive, so the page builds the same every time.
gzip -9 -n -c "$work/ascii.1" >"$out.part"
mv "$out.part" "$out"
