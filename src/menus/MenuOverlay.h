#pragma once
// The in-match overlays: while one is open the world stands still and the cursor shows.
#include "ui/UIMenu.h"

#include <cstdint>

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

    int32_t item;
};
