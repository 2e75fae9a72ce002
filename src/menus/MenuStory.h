#pragma once
// The story told as comic slides between the story fights: one step of a 40-step show per
// frame, with fades, blended layers, the fights, chapter replays and the closing credits.
#include "ui/UIMenu.h"

#include <cstdint>
#include <vector>

class UIImage;
class UITexture;

class MenuStory : public UIMenu {
public:
    MenuStory();
    ~MenuStory() override;
    void Create() override;
    void Release() override;
    int Update() override;
    // The page, drawn first, covers the background where its picture is opaque.
    void CoverBackground(UICover& cover) const override;
    void Show() override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    // c 0 continues the story from the current profile, 1..6 replays a chapter.
    void ShowChapter(int c);

    // The slide texture of a file name without folder and extension, or null.
    UITexture* Slide(const char* name) const;

    static constexpr int kSteps = 40;
    static constexpr int kSlideCount = 44;

    int32_t step = 0;
    int32_t chapter = 0;
    double timer = 0;

    UITexture* frameTexture = nullptr;
    // Kept out of the texture list: only the running step's slides are loaded.
    std::vector<UITexture*> slides;
    UIImage* layerA = nullptr;
    UIImage* layerB = nullptr;
    UIImage* layerC = nullptr;
    UIImage* frameImage = nullptr;

private:
    void RunStep(bool escape);
    void RunSlide(int index, bool escape);
    // The character sheet, when the profile has points to spend.
    void OfferSheet();
    void StartFight();
    // A fight that was not won ends the show.
    bool EndUnlessWon();
};
