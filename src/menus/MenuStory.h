#pragma once
// The story told as comic slides between the story fights.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuStory : public UIMenu {
public:
    MenuStory();
    void Create() override;
    int Update() override;
    void Show() override;
    // c 0 continues the story, 1..6 replays a chapter.
    void ShowChapter(int c);

    int32_t step = 0;
    int32_t chapter = 0;
    double timer = 0;

    UITexture* frameTexture = nullptr;
    UIImage* frameImage = nullptr;
};
