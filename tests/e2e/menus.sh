#!/bin/sh
# Walks through the menus of the real game under Xvfb, by keyboard only, each on a fresh copy
# of one generated data tree; each is checked by what the game saved and leaves screenshots
# in the scratch folder's shots/.
# Arguments: the kestrune binary, the makedata binary, a scratch folder.
set -u
game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
makedata=$2
work=$3
lib=$(cd "$(dirname "$0")/lib" && pwd)
. "$lib/game.sh"
rm -rf "$work"
mkdir -p "$work"
"$makedata" "$work/data" >"$work/makedata.log" 2>&1 || fail "makedata"
start_x "$work/shots"

# A fresh start: the profile choice, Select leads to the main menu, one default profile saved.
dir=$work/fresh
fresh_tree "$work/data" "$dir"
start_game "$dir"
shot fresh_profile_choice
press Down Return
shot fresh_main_menu
alive "after choosing the profile"
quit_game
[ "$(prf count)" = 1 ] || fail "fresh start: $(prf count) profiles saved"
[ "$(prf current)" = 0 ] || fail "fresh start: current profile $(prf current)"

# Deleting a profile asks first; Yes removes it from profile.prf.
dir=$work/delete
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Down Down Down Return
shot delete_question
press Down Return
shot delete_done
alive "after deleting"
quit_game
[ "$(prf count)" = 0 ] || fail "delete: $(prf count) profiles left"

# A credits code typed on the credits screen unlocks every location of the current profile.
dir=$work/credits
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Return
press Down Down Down Return
sleep 1
shot credits_screen
# Enter first: it empties what was typed on the earlier screens.
press Return
type_text brightcanoe
press Return
press Escape
shot credits_back
alive "after the credits"
quit_game
[ "$(prf locationUnlocked)" = 11111111 ] || fail "credits code: locations $(prf locationUnlocked)"
echo ok
