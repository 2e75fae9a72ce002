#pragma once
// The profile list with the creation, renaming and deletion of profiles.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIEdit;
class UIImage;
class UIOption;
class UIText;
class UITexture;

class MenuProfile : public UIMenu {
public:
    MenuProfile();
    void Create() override;
    int Update() override;
    // The list option holds every profile's name with the current one selected.
    void RefreshList();

    // Screen state that lives for the run.
    static bool panelOpen;
    static bool newPending;
    static bool editPending;
    static bool deletePending;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* listFrame = nullptr;
    UIImage* listPortrait = nullptr;
    UIImage* listPanel = nullptr;
    UIButton* okButton = nullptr;
    UIButton* newButton = nullptr;
    UIButton* editButton = nullptr;
    UIButton* deleteButton = nullptr;
    UIButton* characterButton = nullptr;
    UIOption* list = nullptr;
    UIImage* panelFrame = nullptr;
    UIImage* panelPortrait = nullptr;
    UIImage* panelBack = nullptr;
    UIText* nameLabel = nullptr;
    UIEdit* nameEdit = nullptr;
    UIOption* characterOption = nullptr;
    UIButton* panelOk = nullptr;
    UIButton* panelCancel = nullptr;

private:
    void OpenPanel(bool forNew);
    void ApplyPending();
};
