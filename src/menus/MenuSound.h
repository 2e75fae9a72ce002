#pragma once
// The sound options: volumes, the music source and the music folder.
#include "ui/UIMenu.h"

#include <cstdint>
#include <string>

class UIButton;
class UICheckBox;
class UIEdit;
class UIImage;
class UIOption;
class UISlider;
class UIText;
class UITexture;

class MenuSound : public UIMenu {
public:
    MenuSound();
    void Create() override;
    int Update() override;
    void Show() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
    UISlider* masterSlider = nullptr;
    UISlider* musicSlider = nullptr;
    UIText* musicLabel = nullptr;
    UISlider* worldSlider = nullptr;
    UISlider* fightersSlider = nullptr;
    UIOption* sourceOption = nullptr;
    UIText* directoryLabel = nullptr;
    UIEdit* directoryEdit = nullptr;
    UICheckBox* randomBox = nullptr;
    UIButton* backButton = nullptr;

private:
    void StoreDirectory();
    void ShowStoredFolder();
    // The folder the playlist was last scanned from.
    std::u16string scanned;
};
