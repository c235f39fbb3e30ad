#!/bin/sh
# The share of one core the program spends on its home page while nobody touches it, measured
# in the real program: it starts under its own Xvfb on a fresh data folder with the chosen
# backdrop, settles, and the process's user and system time is read from /proc over a window.
#
#   bench/idle_cpu.sh BINARY DISPLAY CASE [SETTLE_S] [WINDOW_S]
#   CASE: ciel | neurones | aucun | ciel-seul | rien | inactif
#     ciel      the animated sky with the companion
#     neurones  the neuron backdrop with the companion
#     aucun     no backdrop, the companion alone
#     ciel-seul the sky without the companion
#     rien      no backdrop, no companion: the page's own cost
#     inactif   the sky with the companion, another window in front
# Prints: CASE percent-of-a-core
set -eu
bin=$(readlink -f "$1")
disp=$2
case_=$3
settle=${4:-15}
window=${5:-30}

data=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${front:-}" ] && kill "$front" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

case $case_ in
  ciel | inactif) cfg='{"backdrop":"ciel","show_sky":true,"chibi_on":true,"tour_done":true}' ;;
  neurones) cfg='{"backdrop":"neurones","show_sky":true,"chibi_on":true,"tour_done":true}' ;;
  aucun) cfg='{"backdrop":"ciel","show_sky":false,"chibi_on":true,"tour_done":true}' ;;
  ciel-seul) cfg='{"backdrop":"ciel","show_sky":true,"chibi_on":false,"tour_done":true}' ;;
  rien) cfg='{"backdrop":"ciel","show_sky":false,"chibi_on":false,"tour_done":true}' ;;
  *) echo "unknown case $case_" >&2; exit 2 ;;
esac
printf '%s' "$cfg" >"$data/config_app.json"

Xvfb ":$disp" -screen 0 1200x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
i=0
while [ ! -e "/tmp/.X11-unix/X$disp" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done

DISPLAY=":$disp" QT_XCB_NO_MITSHM=1 SOLLVANTA_DATA="$data" "$bin" >"$data/out.log" 2>&1 &
app=$!
# No window manager runs: the main window is given the keyboard focus by hand, as a click would.
sleep 4
DISPLAY=":$disp" xdotool search --onlyvisible --pid "$app" --name Sollvanta windowfocus >/dev/null 2>&1 || true
sleep "$settle"
if [ "$case_" = inactif ]; then
  # Another program's window takes the focus: ours is in the background.
  DISPLAY=":$disp" xmessage -geometry 300x100+0+0 "devant" >/dev/null 2>&1 &
  front=$!
  sleep 2
  DISPLAY=":$disp" xdotool search --sync --class Xmessage windowfocus >/dev/null 2>&1 || true
  sleep 2
fi

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(date +%s.%N)
sleep "$window"
t1=$(ticks)
s1=$(date +%s.%N)
echo "$case_ $(echo "$t0 $t1 $s0 $s1 $hz" | awk '{printf "%.2f%%", 100 * ($2 - $1) / $5 / ($4 - $3)}')"
