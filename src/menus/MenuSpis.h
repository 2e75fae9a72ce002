#pragma once
// The story's chapter list.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuSpis : public UIMenu {
public:
    MenuSpis();
    void Create() override;
    int Update() override;
    void Show() override;

    // The new-story question is open.
    static bool newPending;
    // The story fights won before each chapter opens.
    static const int32_t kChapterOpensAt[6];

    UITexture* texture = nullptr;
    UIImage* page = nullptr;
    UIText* comicTitle = nullptr;
    UIButton* chapter[6] = {};
    UIButton* characterButton = nullptr;
    UIButton* backButton = nullptr;
    UIButton* newButton = nullptr;
    UIButton* continueButton = nullptr;
};
