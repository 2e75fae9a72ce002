/*
 * Edits both players' key and joystick bindings directly in g_ControlSettings. Each update finds
 * the chosen player, settles that player's device, then passes each row's result through
 * AssignBinding, which keeps a code on one action at a time. There is no working copy, so closing
 * the screen cannot undo a change; Hide only has the action map rebuilt.
 */
#include "menus/MenuControl.h"

#include "engine/input/Input.h"
#include "menus/ScreenParts.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

namespace {

// A row's index is also its index in keys and joyButtons, so reordering the rows would put
// captions beside other actions' bindings.
struct KeyRow {
    const char16_t* caption;
    float rotation, x, y;
};
// In slot order.
const KeyRow kRows[kBindingSlots] = {
    {u"MC_FORWARD", 0.05f, 370, 270}, {u"MC_BACK", 0.1f, 370, 330},
    {u"MC_JUMP", -0.05f, 370, 390},   {u"MC_DUCK", 0, 370, 450},
    {u"MC_LEFT", -0.08f, 370, 510},   {u"MC_RIGHT", 0.08f, 370, 570},
    {u"MC_PUNCH1", 0.12f, 610, 270},  {u"MC_PUNCH2", -0.04f, 610, 330},
    {u"MC_KICK1", 0.07f, 610, 390},   {u"MC_KICK2", 0.1f, 610, 450},
    {u"MC_WEAPON", 0, 610, 510},      {u"MC_BLOCK", -0.117f, 610, 570},
};

UIOption* AddTwoItems(UIMenu& screen, float rotation, float x, float y, const char16_t* first,
                      const char16_t* second) {
    auto* o = new UIOption(rotation, x, y, 1, 1);
    o->AddItem(GetMenuText(first, nullptr), 0);
    o->AddItem(GetMenuText(second, nullptr), 1);
    o->list->SetIndex(0);
    screen.AddControl(o);
    return o;
}

}  // namespace

MenuControl::MenuControl() : UIMenu("control") {
    Create();
}

void MenuControl::Create() {
    texture = new UITexture("Textures\\menu\\control.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
    AddLabel(*this, 0, 430, 90, 200, 50, u"MC_PLAYER", 0.6f, kUIFormatVCenter);
    playerOption = AddTwoItems(*this, -0.03f, 620, 90, u"MC_PLAYER0", u"MC_PLAYER1");
    controllerLabel =
        AddLabel(*this, 0.05f, 430, 150, 200, 50, u"MC_CONTROLER", 0.6f, kUIFormatVCenter);
    controllerOption = AddTwoItems(*this, 0.06f, 620, 150, u"MC_CONTROLER0", u"MC_CONTROLER1");
    AddLabel(*this, 0.03f, 370, 210, 300, 50, u"MC_MOVE", 0.6f, kUIFormatCenter | kUIFormatVCenter);
    AddLabel(*this, -0.02f, 610, 210, 300, 50, u"MC_ACTION", 0.6f,
             kUIFormatCenter | kUIFormatVCenter);
    for (int slot = 0; slot < kBindingSlots; ++slot) {
        const KeyRow& r = kRows[slot];
        rows[slot] =
            new UIKey(r.rotation, r.x, r.y, 300, GetMenuText(r.caption, nullptr), -1, 0, 1, 1);
        AddControl(rows[slot]);
    }
    backButton = AddTextButton(*this, 0.1f, 50, 600, 256, 100, u"M_BACK", 0, 0, 256, 100, texture,
                               true, 1.5f);
}

void MenuControl::AssignBinding(int slot, int32_t code, int player) {
    if (slot < 0 || slot >= kBindingSlots || player < 0 || player > 1) return;
    PlayerControls& self = g_ControlSettings.player[player];
    PlayerControls& other = g_ControlSettings.player[1 - player];
    const bool keyboard = self.controller == 0;
    int32_t* target = keyboard ? self.keys : self.joyButtons;
    // Controller 0 is the keyboard. The other player's keys are compared only when both use it;
    // joystick codes are compared within one player's array.
    int32_t* checked = keyboard && other.controller == 0 ? other.keys : nullptr;
    for (int i = 0; i < kBindingSlots; ++i) {
        // With 30 in slot 2 and 31 in slot 5, assigning 31 to slot 2 leaves slot 5 unbound at -1
        // and slot 2 at 31.
        if (target[i] == code) target[i] = -1;
        if (checked && checked[i] == code) checked[i] = -1;
    }
    // Must follow the loop, which clears this slot too when it already holds the code.
    target[slot] = code;
}

void MenuControl::CoverBackground(UICover& cover) const {
    if (panel) panel->AddCover(cover);
}

int MenuControl::Update() {
    DrawControls();
    UIMenu::Update();
    const int player = playerOption->Update() == 1 ? 1 : 0;
    PlayerControls& p = g_ControlSettings.player[player];
    const PlayerControls& other = g_ControlSettings.player[1 - player];
    controllerOption->enabled = 1;
    // The joystick goes to one player at a time: if the other has it, or none is present, this
    // player falls back to the keyboard.
    if (other.controller == 1 || !g_JoystickPresent) {
        p.controller = 0;
        controllerOption->enabled = 0;
    }
    controllerLabel->enabled = controllerOption->enabled;
    // Loads the stored device before the option is read; otherwise, after a change of player, the
    // device shown for the previous one would be written into this one.
    controllerOption->list->SetIndex(p.controller);
    p.controller = controllerOption->Update() == 1 ? 1 : 0;
    for (int slot = 0; slot < kBindingSlots; ++slot) {
        UIKey* row = rows[slot];
        row->device = p.controller;
        row->binding = p.controller == 0 ? p.keys[slot] : p.joyButtons[slot];
        AssignBinding(slot, row->Update(), player);
    }
    if (backButton->Update() == 2) Hide();
    return 0;
}

void MenuControl::Hide() {
    UIMenu::Hide();
    InputBuildActionMap();
}
