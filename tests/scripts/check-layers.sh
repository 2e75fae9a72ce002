#!/bin/sh
# The layer check passes on this tree and fails on copies of it with an include planted that
# points up, closes a circle inside a layer, or comes from a folder of no layer.
set -eu
root=$1
scratch=$2
check="$root/scripts/check-layers"
"$check" "$root" || { echo "the tree itself fails the check"; exit 1; }

fails_with() {  # name, file to plant into, include line, expected text
  rm -rf "$scratch/$1"
  mkdir -p "$scratch/$1"
  cp -R "$root/src" "$scratch/$1/src"
  mkdir -p "$(dirname "$scratch/$1/src/$2")"
  printf '%s\n' "$3" >> "$scratch/$1/src/$2"
  if out=$("$check" "$scratch/$1" 2>&1); then
    echo "$1: the check passed"
    exit 1
  fi
  case "$out" in
    *"$4"*) ;;
    *) echo "$1: expected \"$4\" in:"; echo "$out"; exit 1 ;;
  esac
}

fails_with engine-up engine/render/Render.cpp '#include "game/World.h"' \
  'engine/render/Render.cpp:'
fails_with shared-up Common.cpp '#include "kestrune.h"' 'a higher layer (Common -> kestrune)'
fails_with platform-up platform/fs/Path.cpp '#include "engine/sound/Sfx.h"' \
  'a higher layer (platform -> engine/sound)'
# The fighters reach the world; the world reaching them closes a circle in one layer.
fails_with circle game/World.cpp '#include "Fighter/Fighter.h"' 'a circle between game and Fighter'
# Render already reaches the sound through VideoPlayer; the sound reaching back closes one.
fails_with circle-back engine/sound/Sfx.cpp '#include "engine/render/Render.h"' \
  'a circle between engine/sound and engine/render'
fails_with stray stray/Thing.cpp '#include "Common.h"' 'stray/Thing.cpp belongs to no layer'
echo "layer check: ok"
