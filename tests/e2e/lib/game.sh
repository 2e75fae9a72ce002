# Shared by the menu walks: one Xvfb, the game started in a copy of the data tree, held key
# presses, screenshots and readers of the files the game writes. Sourced, not run.
# The game samples the keys once per frame, so each key is held for a few frames.

fail() { echo "FAIL: $*"; [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; exit 1; }

# start_x SHOTDIR: an X server of its own for the whole run.
start_x() {
    shots=$1
    mkdir -p "$shots"
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
        fail "Xvfb, xdotool or import missing"
    exec 8>"$shots/.displayfd"
    Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp >"$shots/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for i in $(seq 1 100); do [ -s "$shots/.displayfd" ] && break; sleep 0.1; done
    [ -s "$shots/.displayfd" ] || fail "Xvfb did not start"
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

# press KEY...: each key held for a few frames, then a short pause.
press() {
    for k in "$@"; do
        xdotool keydown "$k"; sleep 0.15; xdotool keyup "$k"; sleep 0.25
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
