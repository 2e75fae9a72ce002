#pragma once
// The controls: key and joystick bindings of both players.
#include "ui/UIMenu.h"
#include "Config.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIKey;
class UIOption;
class UIText;
class UITexture;

class MenuControl : public UIMenu {
public:
    MenuControl();
    void Create() override;
    int Update() override;
    // The key board, drawn first every frame.
    void CoverBackground(UICover& cover) const override;
    // The new bindings take effect once the screen closes.
    void Hide() override;

    // Binds code to the slot and unbinds it from every other action of the player's array,
    // and from the other player's keys when both play on the keyboard.
    static void AssignBinding(int slot, int32_t code, int player);

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
    UIOption* playerOption = nullptr;
    UIText* controllerLabel = nullptr;
    UIOption* controllerOption = nullptr;
    UIKey* rows[kBindingSlots] = {};
    UIButton* backButton = nullptr;
};
