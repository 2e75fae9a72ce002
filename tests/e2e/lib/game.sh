# Shared by the menu walks: one X server, the game started in a copy of the data tree, held key
# presses, screenshots and readers of the files the game writes. Sourced, not run.
# The game samples the keys once per frame, so each key is held for a few frames.

fail() { echo "FAIL: $*"; [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; exit 1; }

# begin_walks GAME MAKEDATA WORK: the arguments of a walk script; the scratch folder WORK made
# anew with the generated data tree in WORK/data.
begin_walks() {
    game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    makedata=$2
    work=$3
    rm -rf "$work"
    mkdir -p "$work"
    "$makedata" "$work/data" >"$work/makedata.log" 2>&1 || fail "makedata"
}

# start_x SHOTDIR: an X server of its own for the whole run.
start_x() {
    shots=$1
    mkdir -p "$shots"
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
        fail "Xvfb, xdotool or import missing"
    exec 8>"$shots/.displayfd"
    Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp >"$shots/xvfb.log" 2>&1 &
    await_x $!
}

# start_x_modes SHOTDIR: as start_x, but an X server that offers several display modes
# (a virtual framebuffer offers only its own size, so no resolution could be changed there).
start_x_modes() {
    shots=$1
    mkdir -p "$shots"
    command -v Xorg >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
        fail "Xorg, xdotool or import missing"
    cat >"$shots/xorg.conf" <<'CONF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798
    Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624
    Modeline "640x480" 23.75 640 664 720 800 480 483 487 500
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480"
        Virtual 1024 768
    EndSubSection
EndSection
CONF
    exec 8>"$shots/.displayfd"
    Xorg -displayfd 8 -config "$shots/xorg.conf" -logfile "$shots/xorg.log" -noreset \
        -nolisten tcp -novtswitch -sharevts >"$shots/xorg.out" 2>&1 &
    await_x $!
}

# await_x PID: waits for the server just started to name its display.
await_x() {
    xvfb_pid=$1
    for i in $(seq 1 100); do [ -s "$shots/.displayfd" ] && break; sleep 0.1; done
    [ -s "$shots/.displayfd" ] || fail "the X server did not start"
    DISPLAY=:$(head -1 "$shots/.displayfd")
    export DISPLAY
    trap 'stop_game; kill $xvfb_pid 2>/dev/null' EXIT
}

# fresh_tree TEMPLATE DIR: a copy that shares the template's files; the game replaces the
# files it saves rather than writing into them, so the template stays as it was.
fresh_tree() {
    rm -rf "$2"
    cp -al "$1" "$2" || fail "copy of the data tree"
}

# start_game DIR: runs the game there and waits for its window; skips the intro.
start_game() {
    (cd "$1" && exec "$game" >>out.log 2>&1) &
    game_pid=$!
    wid=""
    for i in $(seq 1 150); do
        wid=$(xdotool search --name '^Vandrelle$' 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start"
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no game window"
    xdotool windowfocus "$wid" 2>/dev/null
    sleep 1
    press Escape
    sleep 1.5
}

# press KEY...: each key held for a few frames (for $hold seconds), then a short pause. A match
# draws far slower than the menus: set hold longer there, or a key may come and go between frames.
hold=0.15
press() {
    for k in "$@"; do
        xdotool keydown "$k"; sleep "$hold"; xdotool keyup "$k"; sleep 0.25
    done
}

# type_text TEXT: held letters, one by one.
type_text() {
    s=$1
    while [ -n "$s" ]; do
        c=${s%"${s#?}"}
        s=${s#?}
        press "$c"
    done
}

# settle: the time a newly shown screen takes before it takes keys.
settle() { sleep 0.5; }

# differs A B: true when two screenshots differ in more than a few percent of their pixels.
differs() {
    n=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1)
    [ "${n%.*}" -gt 40000 ]
}

# region_differs A B WxH+X+Y: true when a part of two screenshots differs in more than a few
# hundred pixels (a line of text appearing or going).
region_differs() {
    n=$(compare -metric AE -fuzz 10% "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1)
    [ "${n%.*}" -gt 300 ]
}

# window_size: the game window's size as WIDTHxHEIGHT.
window_size() {
    xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: *//p'
}

# shot NAME: the whole screen into SHOTDIR/NAME.png.
shot() {
    sleep 0.4
    import -window root "$shots/$1.png" 2>/dev/null || fail "screenshot $1"
}

# quit_game: left Alt+F4, then waits for the end; fails on a non-zero status.
quit_game() {
    for attempt in 1 2 3 4 5; do
        xdotool keydown Alt_L; sleep 0.2; xdotool keydown F4; sleep 0.2; xdotool keyup F4; xdotool keyup Alt_L
        for i in $(seq 1 30); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$game_pid" 2>/dev/null || break
    done
    kill -0 "$game_pid" 2>/dev/null && fail "still running after Alt+F4"
    game_ended
}

# game_ended [SECONDS]: waits for the game to end by itself; fails on a non-zero status.
game_ended() {
    for i in $(seq 1 $((${1:-3} * 10))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "the game did not end"
    wait "$game_pid"
    rc=$?
    game_pid=""
    [ $rc -eq 0 ] || fail "the game ended with status $rc"
}

stop_game() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    game_pid=""
}

alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $*"; }

# prf FIELD [INDEX]: a field of profile.prf in DIR (count, current, name, storyProgress, ...).
prf() { python3 "$lib/files.py" profile "$dir/profile.prf" "$@"; }
# cfg FIELD: a field of config.cfg in DIR (width, height, lockOn, ...).
cfg() { python3 "$lib/files.py" config "$dir/config.cfg" "$@"; }
