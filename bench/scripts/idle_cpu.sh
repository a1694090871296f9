#!/usr/bin/env bash
# CPU of the real window while the app sits idle on the log page, against
# the same process with its frame loop stopped (the app sent to the
# background with F8). Runs under its own Xvfb when no display is set.
#
#   bench/scripts/idle_cpu.sh [BINARY] [SECONDS] [SCANNERS]
#
# SCANNERS 0 (default): nothing nearby. 1: one simulated scanner, connected
# before the measurement (it reads a tag every few seconds).
# SDL_RENDER_DRIVER=software picks SDL's software renderer instead of GL.
set -euo pipefail

bin=${1:-build/release/bin/vantrel}
seconds=${2:-30}
scanners=${3:-0}
data=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
    for n in $(seq 140 199); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        break
    done
    sleep 1
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core over $seconds.
measure() {
    local before after
    before=$(cpu_ticks "$app_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$app_pid")
    awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.2f", 100 * (a - b) / t / s }'
}

"$bin" --data-dir "$data" --scanners "$scanners" --size 450x800 >/dev/null 2>&1 &
app_pid=$!
window=""
for _ in $(seq 1 50); do
    window=$(xdotool search --pid "$app_pid" 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.2
done
[[ -n $window ]] || { echo "no window" >&2; exit 1; }
sleep 3

if [[ $scanners -gt 0 ]]; then
    # The scanner tab, then the first row's connect button, then the log tab
    # (window points of the default 450x800 window).
    xdotool mousemove --window "$window" 56 760 click 1
    sleep 2
    xdotool mousemove --window "$window" 390 138 click 1
    sleep 3
    xdotool mousemove --window "$window" 168 760 click 1
    sleep 2
fi

running=$(measure)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" F8
sleep 1
stopped=$(measure)
awk -v r="$running" -v s="$stopped" \
    'BEGIN { printf "idle CPU, loop running: %s %%   loop stopped: %s %%   ratio %.1f\n", r, s, (s > 0 ? r / s : r / 0.01) }'
