#pragma once
// The in-match overlays: while one is open the world stands still and the cursor shows.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIText;
class UITexture;

class MenuOverlay : public UIMenu {
public:
    using UIMenu::UIMenu;
    void Hide() override;
};

// A notice of something newly unlocked; the rules set its item before they show it.
class MenuNotice : public MenuOverlay {
public:
    explicit MenuNotice(int32_t firstItem) : MenuOverlay(nullptr), item(firstItem) {}
    void Show() override;
    int Update() override;

    int32_t item;
    UIButton* okButton = nullptr;
    UIText* title = nullptr;
    UIText* name = nullptr;

protected:
    // Points the item's picture and name at the item; an item outside the table changes nothing.
    virtual void ShowItem() = 0;
    void AddOkButton(float rotation, float x, float y, float srcX, float srcY, float srcWidth,
                     float srcHeight, UITexture* texture);
    void AddTitle(float rotation, float x, float y, float width, float height, const char16_t* key,
                  float scale);
    void AddName(float rotation, float x, float y, float width, float height, float scale);
    void SetName(const char16_t* key);
};
