#pragma once
// Pieces that the set-up, profile and story screens build themselves from.
#include <cstdint>
#include <string>

class UIButton;
class UIImage;
class UIMenu;
class UIText;
class UITexture;
struct ProfileRecord;

// A copy of a menu text, so that the next lookup cannot overwrite it.
std::u16string MenuString(const char16_t* key, const char16_t* fallback = nullptr);
// The text less its last character; an empty text stays empty.
std::u16string DropLast(std::u16string text);
// printf-style ASCII text widened.
std::u16string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

UIImage* AddImage(UIMenu& menu, float rotation, float x, float y, float w, float h, float srcX,
                  float srcY, float srcW, float srcH, UITexture* texture);
UIText* AddText(UIMenu& menu, float rotation, float x, float y, float w, float h,
                const char16_t* text, float scale = 0.6f, uint32_t format = 0);
// A button with a picture from texture (null: the label alone) and a language text.
UIButton* AddButton(UIMenu& menu, float rotation, float x, float y, float w, float h,
                    const char16_t* key, float srcX = 0, float srcY = 0, float srcW = 0,
                    float srcH = 0, UITexture* texture = nullptr);
// A button with a white, shadowed label.
UIButton* AddWhiteButton(UIMenu& menu, float rotation, float x, float y, float w, float h,
                         const char16_t* key, float srcX = 0, float srcY = 0, float srcW = 0,
                         float srcH = 0, UITexture* texture = nullptr);
// The number texts of the set-up screens: opaque white with a black outline.
UIText* AddNumber(UIMenu& menu, float rotation, float x, float y, float w, float h);

// Whether a button was activated this frame (its update's result 2).
bool Pressed(UIButton* button);
void Enable(UIImage* image, bool on);
void Enable(UIText* text, bool on);
void SetShown(UIImage* image, bool on);
void SetShown(UIText* text, bool on);
// Takes the keyboard focus away (before a dialog opens, or a panel).
void DropFocus();

// A damaged profile may hold anything: its character as a fighter 0..5 and its story
// progress as a fight count 0..13.
int32_t ProfileCharacter(const ProfileRecord& p);
int32_t ProfileProgress(const ProfileRecord& p);

// One side of a two-sided choice (fighters, weapons): the item's picture (with the back
// drawn under it, when there is one), the lock over a locked item, the arrows and the name.
struct ChoiceSide {
    UIImage* back = nullptr;
    UIImage* picture = nullptr;
    UIImage* lock = nullptr;
    UIButton* previous = nullptr;
    UIButton* next = nullptr;
    UIText* name = nullptr;
};
// The item's cell of a sheet of cellW x cellH cells, columns wide; locked items sit lockedDy
// further down.
void PickCell(UIImage* picture, int item, int columns, float cellW, float cellH, float originX,
              bool locked, float lockedDy);
// Shows the side's item plainly, or locked: the lock over it, its pictures through the
// menu effect and "???" for its name.
void ShowChoice(ChoiceSide& side, bool locked, const std::u16string& name);
// The arrows of a side step the selection through count items, wrapping.
void StepChoice(ChoiceSide& side, int32_t& selection, int count);
