/*
 * Builds the game's screens and registers them with the menu manager. Each screen is reachable in
 * two ways: through its own typed field and through the common screens list. A new screen needs a
 * line in both functions, or its field would keep an old pointer after clearing.
 */
#include "menus/Menus.h"

#include "ui/MenuManager.h"

namespace {

// T is deduced from the field's type, so the field alone decides which class is built. The field
// is set only after the constructor returns, so a screen cannot find itself through the manager
// while it is being built.
template <class T>
void Create(UIMenuManager& m, T*& field) {
    field = new T;
    m.screens.push_back(field);
}

}  // namespace

void CreateScreens(UIMenuManager& m) {
    Create(m, m.menuMain);
    Create(m, m.menuOptions);
    Create(m, m.menuCredits);
    Create(m, m.menuSound);
    Create(m, m.menuVideo);
    Create(m, m.menuControl);
    Create(m, m.menuOnePlayer);
    Create(m, m.menuTwoPlayers);
    Create(m, m.menuProfile);
    Create(m, m.menuLocation);
    Create(m, m.menuFighters);
    Create(m, m.menuWeapons);
    Create(m, m.menuLogin);
    Create(m, m.menuOther);
    Create(m, m.menuSpis);
    Create(m, m.menuKariera);
    Create(m, m.menuCharacter);
    Create(m, m.menuStatistic);
    Create(m, m.menuDifficulty);
    Create(m, m.menuYesNo);
    Create(m, m.menuOK);
    Create(m, m.menuHUD);
    Create(m, m.menuGame);
    Create(m, m.menuHelpp);
    Create(m, m.menuNewCombo);
    Create(m, m.menuNewLocation);
    Create(m, m.menuNewWeapon);
    Create(m, m.menuNewFighter);
    Create(m, m.menuStory);
}

// Only resets the typed fields; it deletes nothing and leaves m.screens as it is.
void ClearScreenFields(UIMenuManager& m) {
    m.menuMain = nullptr;
    m.menuOptions = nullptr;
    m.menuCredits = nullptr;
    m.menuSound = nullptr;
    m.menuVideo = nullptr;
    m.menuControl = nullptr;
    m.menuOnePlayer = nullptr;
    m.menuTwoPlayers = nullptr;
    m.menuProfile = nullptr;
    m.menuLocation = nullptr;
    m.menuFighters = nullptr;
    m.menuWeapons = nullptr;
    m.menuLogin = nullptr;
    m.menuOther = nullptr;
    m.menuSpis = nullptr;
    m.menuKariera = nullptr;
    m.menuCharacter = nullptr;
    m.menuStatistic = nullptr;
    m.menuDifficulty = nullptr;
    m.menuYesNo = nullptr;
    m.menuOK = nullptr;
    m.menuHUD = nullptr;
    m.menuGame = nullptr;
    m.menuHelpp = nullptr;
    m.menuNewCombo = nullptr;
    m.menuNewLocation = nullptr;
    m.menuNewWeapon = nullptr;
    m.menuNewFighter = nullptr;
    m.menuStory = nullptr;
}
