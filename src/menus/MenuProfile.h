#pragma once
// The profile list with the creation, renaming and deletion of profiles.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuProfile : public UIMenu {
public:
    MenuProfile();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* listPanel = nullptr;
};
