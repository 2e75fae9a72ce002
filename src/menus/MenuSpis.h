#pragma once
// The story's chapter list.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuSpis : public UIMenu {
public:
    MenuSpis();
    void Create() override;
    int Update() override;
    void Show() override;

    UITexture* texture = nullptr;
    UIImage* page = nullptr;
};
