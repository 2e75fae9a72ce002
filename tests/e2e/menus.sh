#!/bin/sh
# Walks through the menus of the real game under Xvfb, by keyboard only, each on a fresh copy
# of one generated data tree; each is checked by what the game saved and leaves screenshots
# in the scratch folder's shots/.
# Arguments: the kestrune binary, the makedata binary, a scratch folder.
set -u
lib=$(cd "$(dirname "$0")/lib" && pwd)
. "$lib/game.sh"
begin_walks "$@"
start_x "$work/shots"

# A fresh start: the profile choice, Select leads to the main menu, one default profile saved.
dir=$work/fresh
fresh_tree "$work/data" "$dir"
start_game "$dir"
shot fresh_profile_choice
press Down Return
shot fresh_main_menu
alive "after choosing the profile"
# The profile choice lies on the main menu in the screen stack; only the top one is drawn.
differs "$shots/fresh_profile_choice.png" "$shots/fresh_main_menu.png" ||
    fail "fresh start: no main menu under the profile choice"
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
# A new profile: New, a name typed into the cleared field, OK; it becomes the current one.
dir=$work/new
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Down Return
press Down Down Return
xdotool keydown Control_R; sleep 0.1; press BackSpace; xdotool keyup Control_R
type_text kate
press Return
shot new_profile_panel
press Down Down Return
shot new_profile_list
press Up Return
alive "after the new profile"
quit_game
[ "$(prf count)" = 2 ] || fail "new profile: $(prf count) profiles saved"
[ "$(prf name 1)" = kate ] || fail "new profile: named '$(prf name 1)'"
[ "$(prf current)" = 1 ] || fail "new profile: current profile $(prf current)"

# A quick game from the main menu to a started match; Escape there opens the pause menu and
# Main menu leads back to the menus, where left Alt+F4 quits again.
dir=$work/quick
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Return
press Down Up Return
settle
press Down Return
settle
shot quick_fighters
press Down Return
settle
press Down Return
settle
shot quick_location
press Down Return
sleep 10
shot quick_match
alive "in the match"
hold=0.6
press Escape
sleep 1
shot quick_pause
# The pause menu opens with the cursor over Main menu; the question that follows is answered Yes.
press Return
sleep 0.5
shot quick_leave_question
press Down Return
sleep 2
hold=0.15
shot quick_back_in_menus
quit_game
[ "$(prf fights)" -ge 0 ] || fail "quick game: profile.prf unreadable"
differs "$shots/quick_location.png" "$shots/quick_match.png" || fail "quick game: no match on screen"
differs "$shots/quick_match.png" "$shots/quick_pause.png" || fail "quick game: no pause menu"
# A survival game: its location, then the fight.
dir=$work/survival
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Return
press Down Up Return
settle
press Down Down Return
settle
shot survival_location
press Down Return
sleep 10
shot survival_match
alive "in the survival fight"
differs "$shots/survival_location.png" "$shots/survival_match.png" || fail "survival: no fight on screen"
stop_game

# A new story: the story button of the one-player screen asks for the difficulty first (the
# profile has none yet); the second one starts the comic at its first slide, and Escape there
# goes straight to the first story fight. Its start saves the new story in profile.prf.
dir=$work/story
fresh_tree "$work/data" "$dir"
start_game "$dir"
press Down Return
press Down Up Return
settle
# Up from nothing focused lands on Back, the last button; once more on Story.
press Up Up Return
settle
shot story_difficulty
press Down Return
sleep 2.5
shot story_first_slide
alive "in the comic"
press Escape
sleep 12
shot story_fight
alive "in the first story fight"
differs "$shots/story_difficulty.png" "$shots/story_first_slide.png" || fail "story: no comic slide"
differs "$shots/story_first_slide.png" "$shots/story_fight.png" || fail "story: no fight on screen"
[ "$(prf storyDifficulty)" = 2 ] || fail "story: difficulty $(prf storyDifficulty) saved"
[ "$(prf storyProgress)" = 0 ] || fail "story: progress $(prf storyProgress) saved"
[ "$(prf points)" = 0 ] || fail "story: $(prf points) points saved"
reward=$(prf storyFighterReward)
[ "$reward" -ge 6 ] && [ "$reward" -le 11 ] || fail "story: reward fighter $reward"
stop_game
echo ok
