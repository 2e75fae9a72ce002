/*
 * Declares a notice whose picture is cut from the locations texture and whose box has its own.
 */
#pragma once
// The notice of a newly unlocked arena.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewLocation : public MenuNotice {
public:
    MenuNewLocation();
    void Create() override;

    UITexture* texture = nullptr;
    UITexture* locationsTexture = nullptr;
    UIImage* picture = nullptr;
    UIImage* panel = nullptr;

protected:
    void ShowItem() override;
};
