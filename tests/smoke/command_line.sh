#!/usr/bin/env bash
# The program's command line without a display: --version, --help, and usage errors with exit 2.
set -uo pipefail
prog=${1:?usage: command_line.sh path/to/pole-figures VERSION}
version=${2:?}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$("$prog" --version 2>"$work/err"); code=$?
[ $code -eq 0 ] || fail "--version exited $code"
[ "$out" = "pole-figures $version" ] || fail "--version printed '$out'"

out=$("$prog" --help 2>"$work/err"); code=$?
[ $code -eq 0 ] || fail "--help exited $code"
for word in --version --help render file; do
  grep -q -- "$word" <<<"$out" || fail "--help does not mention $word"
done

# Usage errors of the window and of render: exit 2, nothing on stdout, and a message that names
# the option as it was typed. "ARGS|TEXT" a line; render's message has a second line, the hint.
while IFS='|' read -r args text; do
  # shellcheck disable=SC2086
  "$prog" $args >"$work/out" 2>"$work/err" </dev/null; code=$?
  [ $code -eq 2 ] || fail "'$args' exited $code, not 2"
  lines=1
  [ "${args%% *}" = render ] && lines=2
  [ "$(wc -l <"$work/err")" -eq $lines ] || fail "'$args' wrote $(wc -l <"$work/err") lines to stderr"
  grep -q -F -- "$text" "$work/err" || fail "'$args' said: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$args' wrote to stdout"
done <<'END'
--no-such-option|'--no-such-option'
-q|'-q'
one.pf two.pf|one file at a time
-|reading standard input is not supported
render --bogus x.pf|'--bogus'
render -x x.pf|'-x'
render -|reading standard input is not supported
render --euler 0,0,0 --cell 1,1,1,90,90,100|from 1 to 90
END

# A program without its modules beside it (nor under ../lib) still renders the window's style, and
# says in one line which module it could not load when asked for anything else.
mkdir "$work/alone"
cp "$prog" "$work/alone/pole-figures"
"$work/alone/pole-figures" render --help >"$work/out" 2>"$work/err"; code=$?
[ $code -eq 0 ] && grep -q -- '--mode' "$work/out" || fail "render --help without the module exited $code"
"$work/alone/pole-figures" --version >"$work/out" 2>"$work/err"; code=$?
[ $code -eq 1 ] || fail "--version without the module exited $code, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'pole-figures-window.so' "$work/err" ||
  fail "the missing module was reported as: $(cat "$work/err")"
sample="$(dirname "$0")/../data/popla.epf"
"$work/alone/pole-figures" render "$sample" -o "$work/alone.png" 2>"$work/err" ||
  fail "a window-style render without the modules failed: $(cat "$work/err")"
"$work/alone/pole-figures" render "$sample" -o "$work/alone.pdf" 2>"$work/err"; code=$?
[ $code -eq 1 ] && grep -q "^$work/alone.pdf: cannot load the paper drawing: .*pole-figures-paper.so" \
  "$work/err" && [ ! -e "$work/alone.pdf" ] ||
  fail "a PDF without the paper module exited $code and said: $(cat "$work/err")"

if [ $failed -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
