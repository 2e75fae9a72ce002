#!/bin/sh
# A resolution change in the video options of the real game, by keyboard only, on an X server
# that offers several display modes: the graphics restart at once in the new mode, config.cfg
# keeps it, and the next start opens in it. Screenshots go to the scratch folder's shots/.
# Arguments: the kestrune binary, the makedata binary, a scratch folder.
set -u
lib=$(cd "$(dirname "$0")/lib" && pwd)
. "$lib/game.sh"
begin_walks "$@"
start_x_modes "$work/shots"

dir=$work/video
fresh_tree "$work/data" "$dir"
start_game "$dir"
[ "$(window_size)" = 1024x768 ] || fail "first start in a $(window_size) window"
press Down Return
press Down Down Return
settle
press Down Return
settle
# A few modes down the list, then Apply (Up from the list wraps to the last button).
press Down Left Left Left Left Left
shot video_chosen
press Up Return
sleep 4
alive "after the graphics restart"
size=$(window_size)
[ "$size" != 1024x768 ] || fail "the window kept 1024x768 after Apply"
[ "$(xdotool getdisplaygeometry | tr ' ' x)" = "$size" ] ||
    fail "the display is $(xdotool getdisplaygeometry) for a $size window"
shot video_restarted
quit_game
[ "$(cfg width)x$(cfg height)" = "$size" ] ||
    fail "config.cfg holds $(cfg width)x$(cfg height) for a $size window"

# The next start opens in the stored mode and keeps it.
start_game "$dir"
[ "$(window_size)" = "$size" ] || fail "second start in a $(window_size) window, not $size"
press Down Return
shot video_second_start
quit_game
[ "$(cfg width)x$(cfg height)" = "$size" ] || fail "config.cfg now holds $(cfg width)x$(cfg height)"
echo "ok ($size)"
