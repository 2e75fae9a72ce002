#pragma once
// Every screen of the game; the menu manager creates them once, in this order.
#include "menus/MenuMain.h"
#include "menus/MenuOptions.h"
#include "menus/MenuCredits.h"
#include "menus/MenuSound.h"
#include "menus/MenuVideo.h"
#include "menus/MenuControl.h"
#include "menus/MenuOnePlayer.h"
#include "menus/MenuTwoPlayers.h"
#include "menus/MenuProfile.h"
#include "menus/MenuLocation.h"
#include "menus/MenuFighters.h"
#include "menus/MenuWeapons.h"
#include "menus/MenuLogin.h"
#include "menus/MenuOther.h"
#include "menus/MenuSpis.h"
#include "menus/MenuKariera.h"
#include "menus/MenuCharacter.h"
#include "menus/MenuStatistic.h"
#include "menus/MenuDifficulty.h"
#include "menus/MenuYesNo.h"
#include "menus/MenuOK.h"
#include "menus/MenuHUD.h"
#include "menus/MenuGame.h"
#include "menus/MenuHelpp.h"
#include "menus/MenuNewCombo.h"
#include "menus/MenuNewLocation.h"
#include "menus/MenuNewWeapon.h"
#include "menus/MenuNewFighter.h"
#include "menus/MenuStory.h"

class UIMenuManager;

// Creates the screens into the manager's list and fields, in creation order.
void CreateScreens(UIMenuManager& manager);
