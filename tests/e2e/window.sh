#!/bin/sh
# The real game in an empty folder: it opens its window, quits on left Alt+F4 with exit
# code 0 and leaves its settings and profile files; with no display at all it ends on its own.
# Arguments: the kestrune binary, the makedata binary, a scratch folder.
set -u
game=$1
work=$3
rm -rf "$work"
mkdir -p "$work/xvfb" "$work/nodisplay"

fail() { echo "FAIL: $*"; exit 1; }

# No display: the start-up fails cleanly, without hanging.
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= timeout 60 "$game" >out.log 2>&1)
rc=$?
[ $rc -eq 124 ] && fail "hangs without a display"
[ $rc -ge 128 ] && fail "crashed without a display (status $rc)"
grep -q "Init3D() Failed!" "$work/nodisplay/out.log" || fail "no Init3D message without a display"

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    echo "xvfb-run or xdotool missing"; exit 1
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
xdotool keydown Alt_L; sleep 0.2; xdotool key F4; sleep 0.2; xdotool keyup Alt_L
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "still running after Alt+F4"; kill $pid; exit 1; fi
wait $pid
exit $?
INNER
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/drive.sh" "$game" "$work/xvfb"
rc=$?
[ $rc -eq 0 ] || fail "exit status $rc"
[ -f "$work/xvfb/config.cfg" ] || fail "no config.cfg written"
size=$(wc -c <"$work/xvfb/config.cfg")
[ "$size" -ge 1292 ] || fail "config.cfg is $size bytes"
[ -f "$work/xvfb/profile.prf" ] || fail "no profile.prf written"
echo "ok"
