#!/bin/sh
# The real game under Xvfb. On its data tree it opens its window, quits on left Alt+F4 with
# exit code 0 and leaves its settings and profile files. In an empty folder the graphics
# cannot start: it says so and ends cleanly, saving. With no display at all it ends on its own.
# Arguments: the kestrune binary, the makedata binary, a scratch folder.
set -u
game=$1
makedata=$2
work=$3
rm -rf "$work"
mkdir -p "$work/empty" "$work/nodisplay"

fail() { echo "FAIL: $*"; exit 1; }

"$makedata" "$work/data" || fail "makedata"

# No display: the start-up fails cleanly, without hanging.
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= timeout 60 "$game" >out.log 2>&1)
rc=$?
[ $rc -eq 124 ] && fail "hangs without a display"
[ $rc -eq 0 ] || fail "exit status $rc without a display"
grep -q "Init3D() Failed!" "$work/nodisplay/out.log" || fail "no Init3D message without a display"

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    fail "xvfb-run or xdotool missing"
fi

cat >"$work/drive.sh" <<'INNER'
game=$1
cd "$2"
"$game" >out.log 2>&1 &
pid=$!
wid=""
for i in $(seq 1 100); do
    wid=$(xdotool search --name '^Vandrelle$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "no window named Vandrelle"; kill $pid; exit 1; }
sleep 1
kill -0 $pid 2>/dev/null || { echo "the game ended by itself"; exit 1; }
# A loaded machine may take a while to hand the window the keyboard: try a few times.
for attempt in 1 2 3 4 5 6 7 8; do
    xdotool windowfocus "$wid" 2>/dev/null
    xdotool keydown Alt_L; sleep 0.2; xdotool key F4; sleep 0.2; xdotool keyup Alt_L
    for i in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null || break
done
if kill -0 $pid 2>/dev/null; then echo "still running after Alt+F4"; kill $pid; exit 1; fi
wait $pid
INNER

cat >"$work/empty.sh" <<'INNER'
game=$1
cd "$2"
"$game" >out.log 2>&1 &
pid=$!
# SDL has no way to show its error box under a bare Xvfb, so the box returns at once.
for i in $(seq 1 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
done
if kill -0 $pid 2>/dev/null; then echo "still running without its data"; kill $pid; exit 1; fi
wait $pid
INNER

timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/drive.sh" "$game" "$work/data"
rc=$?
[ $rc -eq 0 ] || fail "exit status $rc on the data tree"
[ -f "$work/data/config.cfg" ] || fail "no config.cfg written"
size=$(wc -c <"$work/data/config.cfg")
[ "$size" -ge 1292 ] || fail "config.cfg is $size bytes"
[ -f "$work/data/profile.prf" ] || fail "no profile.prf written"

timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/empty.sh" "$game" "$work/empty"
rc=$?
[ $rc -eq 0 ] || fail "exit status $rc in an empty folder"
grep -q "Init3D() Failed!" "$work/empty/out.log" || fail "no Init3D message in an empty folder"
[ -f "$work/empty/config.cfg" ] || fail "no config.cfg written in an empty folder"
echo "ok"
