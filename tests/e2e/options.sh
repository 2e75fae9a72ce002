#!/bin/sh
# Walks through the options of the real game under Xvfb, by keyboard only, each on a fresh copy
# of one generated data tree: the parental lock and its password prompt, and key bindings that
# take a key another action holds. Each is checked by what the game saved in config.cfg and
# leaves screenshots in the scratch folder's shots/.
# Arguments: the kestrune binary, the makedata binary, a scratch folder.
set -u
lib=$(cd "$(dirname "$0")/lib" && pwd)
. "$lib/game.sh"
begin_walks "$@"
start_x "$work/shots"

# The lock switched on in the game options with a password typed twice; config.cfg keeps the
# lock and a digest of the password, never the password itself.
dir=$work/lock
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Return
press Down Down Return
settle
# Up from nothing focused lands on the last button, Back; once more on Game.
press Up Up Return
settle
press Down Return
press Down Return
type_text mole
press Return
press Down Return
type_text mole
press Return
shot lock_set
press Down Down Return
settle
shot lock_back_in_options
alive "after setting the lock"
quit_game
[ "$(cfg lockOn)" = 1 ] || fail "lock: lockOn $(cfg lockOn) in config.cfg"
password=$(cfg password)
[ -n "$password" ] || fail "lock: no password stored"
[ "$password" != mole ] || fail "lock: the password is stored as typed"

# The next start asks for the password over the profile choice: a wrong one is refused with
# the red alert, the right one leads to the profile choice and on to the main menu.
start_game "$dir"
shot lock_prompt
# The pointer rests on the field, which so has the focus.
press Return
type_text mule
press Return
shot lock_refused
alive "after a wrong password"
region_differs "$shots/lock_prompt.png" "$shots/lock_refused.png" 500x50+250+410 ||
    fail "lock: no alert after a wrong password"
differs "$shots/lock_prompt.png" "$shots/lock_refused.png" && fail "lock: a wrong password let through"
press Return
xdotool keydown Control_R; sleep 0.1; press BackSpace; xdotool keyup Control_R
type_text mole
press Return
settle
shot lock_passed
differs "$shots/lock_refused.png" "$shots/lock_passed.png" || fail "lock: the right password was refused"
press Down Return
settle
shot lock_main_menu
differs "$shots/lock_passed.png" "$shots/lock_main_menu.png" || fail "lock: no main menu after the prompt"
quit_game
[ "$(cfg lockOn)" = 1 ] || fail "lock: lockOn $(cfg lockOn) after the second run"

# Cancel in the prompt ends the game.
start_game "$dir"
press Down Down Return
game_ended 10

# Bindings that take a key already in use: player 1's forward takes player 1's punch 2 key (I),
# player 1's punch 1 takes player 2's forward key (the left arrow); each loses its old owner,
# which is left unbound. The other bindings stay as they were.
dir=$work/keys
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Return
press Down Down Return
settle
press Down Down Return
settle
press Down Down Return
press i
press Down Down Down Down Down Down Return
press Left
shot keys_player1
# Back up to the player choice, then player 2's rows.
press Up Up Up Up Up Up Up Right
shot keys_player2
region_differs "$shots/keys_player1.png" "$shots/keys_player2.png" 600x400+350+250 ||
    fail "keys: player 2's rows not shown"
press Up Return
settle
alive "after the bindings"
quit_game
for row in "1 0 23" "1 7 -1" "1 6 203" "2 0 -1" "1 1 30" "1 11 57" "2 1 205" "2 6 71"; do
    set -- $row
    [ "$(cfg key "$1" "$2")" = "$3" ] ||
        fail "keys: player $1 slot $2 holds $(cfg key "$1" "$2"), not $3"
done
stop_game
echo ok
