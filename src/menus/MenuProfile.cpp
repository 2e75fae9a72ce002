/*
 * Runs a profile list and, over it, a panel for creating or editing one profile. Update is a small
 * state machine on four static flags: an open delete question takes the frame first, then an open
 * panel, and only then the list and its buttons. Closing the panel with OK saves nothing by
 * itself; it leaves newPending or editPending set, and ApplyPending writes the profile on the next
 * pass that finds the panel closed. RefreshList has to follow each change to g_Profiles, because
 * the list holds its own items.
 */
#include "menus/MenuProfile.h"

#include "game/GameSettings.h"
#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>

bool MenuProfile::panelOpen = false;
bool MenuProfile::newPending = false;
bool MenuProfile::editPending = false;
bool MenuProfile::deletePending = false;

namespace {

// Indexed by character number, so the order must match the portraits in the fighters sheet and the
// value stored in a profile.
const char16_t* const kCharacterKeys[kCharacterCount] = {u"MF_SKIN",  u"MF_DRES",   u"MF_METAL",
                                                         u"MF_KIBOL", u"MF_ZIOMAL", u"MF_PUNK"};

// A name of blanks shows as nothing in the list.
bool IsBlank(const char16_t* s) {
    // A null name counts as blank, so callers can pass what the edit field returns without a test.
    if (!s) return true;
    for (; *s; ++s)
        if (*s != u' ' && *s != u'\t') return false;
    return true;
}

}  // namespace

MenuProfile::MenuProfile() : UIMenu("profile") {
    Create();
}

// Creates both the list and the panel controls at once; Update later shows or disables them
// according to panelOpen. The texts are looked up here, so they keep the language in force at this
// moment.
void MenuProfile::Create() {
    texture = new UITexture("textures\\menu\\profile.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    listFrame = AddImage(*this, 0, 340, 250, 160, 200, 1410, 10, 180, 225, fightersTexture);
    listPortrait = AddImage(*this, 0, 340, 250, 160, 200, 10, 10, 180, 225, fightersTexture);
    listPanel = AddImage(*this, 0, 250, 180, 520, 400, 0, 100, 480, 400, texture);
    const bool hu = GetLanguage() == LanguageHU;
    okButton = AddButton(*this, 0.12f, 570, 220, 150, 60, u"MP_OK");
    newButton = AddButton(*this, -0.13f, 570, 287, 150, 60, u"MP_NEW");
    editButton =
        AddButton(*this, 0.07f, hu ? 550.0f : 570.0f, 354, hu ? 190.0f : 150.0f, 60, u"MP_EDIT");
    deleteButton = AddButton(*this, -0.07f, 570, 421, 150, 60, u"MP_DELETE");
    characterButton = AddButton(*this, -0.07f, 545, 488, 200, 60, u"MP_CHARACTER");
    for (UIButton* b : {okButton, newButton, editButton, deleteButton, characterButton})
        b->label->scale = 1.0f;
    list = new UIOption(0.09f, 295, 490, 1, 1);
    AddControl(list);
    panelFrame = AddImage(*this, 0, 425, 255, 150, 200, 1410, 0, 180, 240, fightersTexture);
    panelPortrait = AddImage(*this, 0, 425, 255, 150, 200, 10, 0, 180, 240, fightersTexture);
    panelBack = AddImage(*this, 0, 250, 130, 500, 550, 500, 100, 500, 550, texture);
    nameLabel = AddText(*this, 0.05f, 340, 180, 200, 40, GetMenuText(u"MP_NAME", nullptr), 0.6f,
                        kUIFormatVCenter);
    nameEdit = new UIEdit(-0.03f, 460, 180, GetMenuText(u"MP_DEFNAME", nullptr), 1, 1);
    // The profile record holds 255 units and the terminator.
    nameEdit->maxLength = kProfileNameLength - 1;
    AddControl(nameEdit);
    characterOption = new UIOption(0.06f, 380, 480, 1, 1);
    for (const char16_t* key : kCharacterKeys)
        characterOption->AddItem(GetMenuText(key, nullptr), -1);
    characterOption->list->SetIndex(GameRand() % kCharacterCount);
    AddControl(characterOption);
    panelOk = AddButton(*this, 0.13f, 330, 540, 150, 60, u"M_OK", 0, 0, 200, 60, texture);
    panelCancel =
        AddButton(*this, -0.09f, 520, 540, 150, 60, u"M_CANCEL", 200, 0, 200, 60, texture);
    for (UIButton* b : {panelOk, panelCancel}) b->label->scale = 1.0f;
    // Runs last because it fills list, which has to exist by now.
    RefreshList();
}

// Rebuilds the items from g_Profiles in profile order, so that an item's index is also its profile
// index. Update relies on this when it passes the selected index to SetCurrent.
void MenuProfile::RefreshList() {
    list->ClearItems();
    for (int i = 0; i < g_Profiles.GetCount(); ++i)
        list->AddItem(g_Profiles.GetProfile(i)->name, -1);
    list->list->SetIndex(g_Profiles.GetCurrentIndex());
}

// Sets exactly one of the two pending flags, which tells ApplyPending what to do once the panel
// closes. A new profile starts with the default name and a random character; an edit starts from
// the current record.
void MenuProfile::OpenPanel(bool forNew) {
    DropFocus();
    panelOpen = true;
    newPending = forNew;
    editPending = !forNew;
    const ProfileRecord* p = g_Profiles.GetProfile(-1);
    if (forNew || !p) {
        nameEdit->SetText(GetMenuText(u"MP_DEFNAME", nullptr));
        characterOption->list->SetIndex(GameRand() % kCharacterCount);
    } else {
        nameEdit->SetText(p->name);
        // The stored character goes through ProfileCharacter, since a damaged record could hold an
        // index outside the option's items.
        characterOption->list->SetIndex(ProfileCharacter(*p));
    }
}

// Writes what the panel's controls still hold, then clears the flag so that it happens once. With
// neither flag set, as after Cancel, it changes nothing.
void MenuProfile::ApplyPending() {
    const char16_t* name = nameEdit->GetText();
    // The selection is forced into the character range before it is stored; a selection of -1
    // would become 0.
    const int character = std::clamp(characterOption->list->selected, 0, kCharacterCount - 1);
    if (newPending) {
        // The panel lets no blank name through; a name lost on the way becomes the default.
        g_Profiles.AddProfile(IsBlank(name) ? GetMenuText(u"MP_DEFNAME", nullptr) : name,
                              character);
        // The new profile is taken to be the last one and becomes current, so RefreshList then
        // selects it.
        g_Profiles.SetCurrent(g_Profiles.GetCount() - 1);
        newPending = false;
        RefreshList();
    }
    if (editPending) {
        const ProfileRecord* p = g_Profiles.GetProfile(-1);
        if (p) {
            // A copy, so that the name handed to SetProfile does not point into the very record
            // being set.
            const std::u16string kept(p->name);
            g_Profiles.SetProfile(IsBlank(name) ? kept.c_str() : name, character, -1);
        }
        editPending = false;
        RefreshList();
    }
}

// Sets the state of the controls, draws them, then handles input for whichever layer is open. Each
// layer returns early, so the buttons beneath it are not polled.
int MenuProfile::Update() {
    UIMenuManager& m = *g_MenuManager;
    const bool any = g_Profiles.GetCount() > 0;
    Enable(newButton, !panelOpen);
    Enable(listPanel, !panelOpen);
    // Without a profile there is nothing to accept, edit or delete, which leaves New as the way
    // forward.
    for (UIButton* b : {okButton, editButton, deleteButton}) Enable(b, !panelOpen && any);
    list->enabled = !panelOpen && any ? 1 : 0;
    Enable(characterButton, any);
    // The casts give the braced list a single element type; the edit field and the buttons are
    // images too.
    for (UIImage* i : {panelFrame, panelPortrait, panelBack, static_cast<UIImage*>(nameEdit),
                       static_cast<UIImage*>(panelOk), static_cast<UIImage*>(panelCancel)})
        SetShown(i, panelOpen);
    SetShown(nameLabel, panelOpen);
    characterOption->visible = panelOpen ? 1 : 0;

    DrawControls();
    UIMenu::Update();

    if (deletePending) {
        // 1 is yes and 2 is no; with another result the question stays open and is asked again
        // next frame.
        const int answer = m.menuYesNo->Update();
        if (answer == 1) {
            // The list is rebuilt after the deletion, as the later profiles' indices may no longer
            // match its items.
            g_Profiles.DeleteProfile(g_Profiles.GetCurrentIndex());
            RefreshList();
            deletePending = false;
        } else if (answer == 2) {
            deletePending = false;
        }
        return 0;
    }

    if (panelOpen) {
        // An existing profile keeps its character.
        characterOption->enabled = newPending ? 1 : 0;
        const int index = std::clamp(characterOption->Update(), 0, kCharacterCount - 1);
        // Portraits lie 200 pixels apart in the sheet, so character 3 starts at 600.
        panelPortrait->srcX = 200.0f * float(index);
        nameEdit->Update();
        Enable(panelOk, !IsBlank(nameEdit->GetText()));
        if (Pressed(panelOk)) {
            // The pending flag stays set here on purpose: ApplyPending needs it on the next
            // Update. Cancel below clears both flags, which discards the input.
            panelOpen = false;
            DropFocus();
        } else if (Pressed(panelCancel)) {
            panelOpen = false;
            newPending = editPending = false;
            DropFocus();
        }
        return 0;
    }

    // Has to come before the buttons, so that a profile just confirmed is stored before the screen
    // can close or the panel reopen with other text.
    ApplyPending();
    if (Pressed(okButton)) {
        Hide();
        return 0;
    }
    if (Pressed(editButton)) {
        OpenPanel(false);
        return 0;
    }
    if (Pressed(newButton)) {
        OpenPanel(true);
        return 0;
    }
    if (Pressed(deleteButton)) {
        DropFocus();
        deletePending = true;
        m.menuYesNo->question->SetText(
            GetMenuText(u"MP_DELETEQUESTION", u"Czy na pewno\nchcesz usunąć ten profil?"), -1);
        return 0;
    }
    if (Pressed(characterButton)) {
        MenuCharacter::spendMode = 0;
        m.menuCharacter->Show();
        return 0;
    }
    const int selected = list->Update();
    // Moving through the list changes the current profile at once; OK merely closes the screen.
    if (g_Profiles.GetCount() > 0) g_Profiles.SetCurrent(selected);
    const ProfileRecord* p = g_Profiles.GetProfile(-1);
    // With no profile the picture moves to 1600, beyond the cells of characters 0..5, which start
    // at 0 to 1000.
    listPortrait->srcX = p ? 200.0f * float(ProfileCharacter(*p)) : 1600.0f;
    return 0;
}
