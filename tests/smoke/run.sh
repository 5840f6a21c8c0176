#!/usr/bin/env bash
# End-to-end smoke test: the real program in a real X server. Press "Przerysuj" and look for the
# red pole of the cube's {111} figure and the green panels in a screenshot; then start it with a
# measured file named on the command line and look for the figures drawn.
# With SCREENSHOT=path.png set, the second window is saved there in the "Kontury" mode with the
# poles drawn (the picture in docs/).
set -euo pipefail
prog=${1:?usage: run.sh path/to/pole-figures [measured-file]}
measured=${2:-}
work=$(mktemp -d)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it accepts clients, so a busy
# machine or a display left over by another run cannot make the program start too early. It must
# not reset when its last client leaves: every xdotool, import and xdpyinfo call is such a client,
# and a program connecting during the reset is refused.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
x_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM
# and a client can talk to it before the program is started
for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "no X server on $DISPLAY"; cat "$work/xvfb.log"; exit 1; }

start() {  # starts the program with the given arguments; sets app_pid and win
  win=""
  # A program that could not reach the server exits at once; it gets two more tries, so a server
  # still settling after its start is no failure of the program.
  for attempt in 1 2 3; do
    "$prog" "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 100); do
      win=$(xdotool search --name 'Figury biegunowe' 2>/dev/null | head -n1 || true)
      [ -n "$win" ] && break
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$win" ] && break
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    echo "attempt $attempt: the window did not appear on $DISPLAY"
    cat "$work/app.log"
    sleep 1
  done
  if [ -z "$win" ]; then
    kill -0 "$x_pid" 2>/dev/null || echo "the X server has gone:"
    cat "$work/xvfb.log"
    exit 1
  fi
  sleep 0.5
}
stop() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

pixel() {  # colour of screen pixel (x, y) as r,g,b
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
# X, Y of the form: the client area's, below the menu bar, whose foot is found as the first row
# of the picture's grey ground.
form_origin() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  for dy in $(seq 0 80); do
    [ "$(pixel $((X + 2)) $((Y + dy)))" = "191,191,191" ] && { Y=$((Y + dy)); return; }
  done
  echo "no picture below the menu bar"
  exit 1
}

start
form_origin

before=$(pixel $((X + 155)) $((Y + 145)))
[ "$before" != "255,0,0" ] || { echo "pole shown before any redraw"; exit 1; }
[ "$(pixel $((X + 60)) $((Y + 60)))" = "255,255,255" ] || { echo "no empty figure frame"; exit 1; }

xdotool mousemove $((X + 157)) $((Y + 396)) click 1  # "Przerysuj"
sleep 0.5
after=$(pixel $((X + 155)) $((Y + 145)))
panel=$(pixel $((X + 20)) $((Y + 184)))
import -window root "$work/shot.png" 2>/dev/null || true
[ "$after" = "255,0,0" ] || { echo "no red pole after Przerysuj (got $after)"; exit 1; }
[ "$panel" = "0,255,0" ] || { echo "panel not green after Przerysuj (got $panel)"; exit 1; }

stop

if [ -n "$measured" ]; then
  start "$measured"
  form_origin
  # Inside each disc, away from the diameters: measured greys, not the empty frame's white. The
  # sample holds {110} and {100} figures (and two of families without a circle, which a message
  # names); its {111} circle stays empty. Checked above the centre: the message's box, centred
  # on the window, reaches into the lower half of the figures.
  [ "$(pixel $((X + 120 + 30)) $((Y + 110 - 40)))" = "255,255,255" ] ||
    { echo "the {111} circle of $measured is not empty"; cat "$work/app.log"; exit 1; }
  for cx in 340 560; do
    p=$(pixel $((X + cx + 30)) $((Y + 110 - 40)))
    IFS=, read -r r g b <<<"$p"
    [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" != 255 ] ||
      { echo "figure at $cx not drawn from $measured (got $p)"; cat "$work/app.log"; exit 1; }
  done
  if [ -n "${SCREENSHOT:-}" ]; then
    xdotool mousemove $((X + 330)) $((Y + 456)) click 1  # "Kontury"
    sleep 2
    xdotool mousemove $((X + 157)) $((Y + 396)) click 1  # "Przerysuj"
    sleep 0.5
    import -window "$win" "$SCREENSHOT"
  fi
  stop
fi
echo "1 passed, 0 failed"
