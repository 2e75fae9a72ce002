/*
 * Builds everything a match needs from g_GameSettings: render resources for the location, the
 * arena, both fighters, their sounds and their start weapons. Load runs these steps in a fixed
 * order, since the fighters need the arena's physics world and the weapons need the fighters'
 * positions. Ticks sent between the early steps let the loading screen redraw; it is reached
 * through g_loadingScreen, which may be null. A failed arena or fighter leaves through GiveUp,
 * which reports the reason and returns to the menus.
 */
#include "Load.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Common.h"
#include "Fighter/Fighter.h"
#include "engine/render/DebugWatch.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "engine/physics/PhysObject.h"
#include "platform/sys/Sys.h"

namespace {

// Indexed by location number, so the row order is part of the settings' meaning. Row 0 also serves
// locations out of range.
const LocationFiles kLocationFiles[kLocationCount] = {
    {"maps\\factory.arn", "textures\\loading\\fabryka.jpg", "textures\\shadows\\factory.jpg",
     "textures\\cubemaps\\factory_lighting.dds", "textures\\cubemaps\\factory_specular.dds"},
    {"maps\\basen.arn", "textures\\loading\\basen.jpg", "textures\\shadows\\basen.jpg",
     "textures\\cubemaps\\factory_lighting.dds", "textures\\cubemaps\\factory_specular.dds"},
    {"maps\\zlomowisko.arn", "textures\\loading\\zlomowisko.jpg",
     "textures\\shadows\\zlomowisko.jpg", "textures\\cubemaps\\zlomowisko_lighting.dds",
     "textures\\cubemaps\\zlomowisko_specular.dds"},
    {"maps\\budowa.arn", "textures\\loading\\budowa.jpg", "textures\\shadows\\budowa.jpg",
     "textures\\cubemaps\\budowa_lighting.dds", "textures\\cubemaps\\budowa_specular.dds"},
    {"maps\\parking.arn", "textures\\loading\\parking.jpg", "textures\\shadows\\parking.jpg",
     "textures\\cubemaps\\parking_Lighting.dds", "textures\\engine\\default_specularCM.dds"},
    {"maps\\blokowisko.arn", "textures\\loading\\blokowisko.jpg",
     "textures\\shadows\\blokowisko.jpg", "textures\\cubemaps\\blokowisko_Lighting.dds",
     "textures\\engine\\default_specularCM.dds"},
    {"maps\\klatka.arn", "textures\\loading\\klatka.jpg", "textures\\shadows\\klatka.jpg",
     "textures\\cubemaps\\fabryka_lighting.dds", "textures\\engine\\klatka_specularCM.dds"},
    {"maps\\test.arn", "textures\\loading\\test.png", "textures\\shadows\\test.jpg",
     "textures\\cubemaps\\fabryka_lighting.dds", "textures\\engine\\default_specularCM.dds"},
};

// Indexed by fighter type. Each entry is just the middle of a path: type 1 becomes
// textures\loading\dres1.png in GetLoadingPicture.
const char* const kPortraits[kFighterTypeCount] = {
    "skin1", "dres1",  "metal1", "kibol1", "ziom1", "punk1", "skin2",
    "dres2", "metal2", "kibol2", "ziom2",  "punk2", "zul",   "kmiot",
};

// Null until SetLoadingScreen is called, and loading works without it, so each use tests it first.
const LoadingScreenSource* g_loadingScreen = nullptr;

void SendTick() {
    MsgSend(g_hWnd, WM_LOADING_TICK);
}

// The start weapon of a fighter, at its feet; it sounds as a gas pipe whatever its kind.
void GiveStartWeapon(CFighter* fighter, int32_t type) {
    // Type 0 means no start weapon.
    if (!type || !fighter) return;
    static const float kOrientation[4] = {0, 0.707f, 0, 0.707f};
    Vec3 at = fighter->GetGroundPosition(false);
    const float position[3] = {at.x, at.y, at.z};
    auto* w = new CWeapon(g_World.physics, type, position, kOrientation);
    g_World.weapons.push_back(w);
    if (w->physics) {
        char sound[kPathSize] = "meshes\\weapon\\gaspipe.x";
        LoadObjectSound(sound, &w->physics->sound);
        // The reference is bound to the physics object's own pointer, so the reset below clears
        // that pointer and not a copy. With a manager the sound is registered there; without one
        // it is deleted at once, and the object must not keep the dangling address.
        if (CSfx*& s = w->physics->sound) {
            if (g_pSfxManager)
                g_pSfxManager->AddGameSound(s);
            else {
                delete s;
                s = nullptr;
            }
        }
    }
    // The link is made in both directions: the fighter points to the weapon, and the weapon
    // records the fighter's controller number. The first frame of the rules deals the weapons
    // again through GiveStartWeapons.
    fighter->weapon = w;
    w->SetOwner(fighter->controller);
}

// The first match constructs the fighters; later ones reinitialise those still there. Either
// branch leaves both pointers set, which UnmadeFighter relies on. Player 2 controls the second
// fighter in the two two-player modes, the computer in the others. Power and defense are
// percentages: a setting of 100 reaches the fighter as 1.
void MakeFighters() {
    const GameSettings& s = g_GameSettings;
    int32_t second = s.mode == GameModeQuickTwoPlayers || s.mode == GameModePracticeTwoPlayers
                         ? ControllerPlayer2
                         : ControllerComputer;
    if (!g_World.fighter1) {
        g_World.fighter1 =
            new CFighter(ControllerPlayer1, s.p1Type, s.p1Power / 100, s.p1Defense / 100);
        g_World.fighter2 = new CFighter(second, s.p2Type, s.p2Power / 100, s.p2Defense / 100);
    } else {
        g_World.fighter1->Init(ControllerPlayer1, s.p1Type, s.p1Power / 100, s.p1Defense / 100,
                               true);
        if (g_World.fighter2)
            g_World.fighter2->Init(second, s.p2Type, s.p2Power / 100, s.p2Defense / 100, true);
        else
            g_World.fighter2 = new CFighter(second, s.p2Type, s.p2Power / 100, s.p2Defense / 100);
    }
}

// A match that cannot start goes back to the menus with the reason: in the system's message box
// or, where that cannot be shown, in the game's own.
HResult GiveUp(const std::string& text) {
    // The loading screen closes before the message appears. A result of 0 from the system's box
    // means it was not shown, and the text then goes to the game's own box.
    if (g_loadingScreen) g_loadingScreen->close();
    if (SysMessageBox(g_hWnd, text, "Error") == 0 && g_loadingScreen)
        g_loadingScreen->message(text.c_str());
    g_Shell.exitToMenu();
    return kFail;
}

// The first fighter whose model or skeleton did not load, or null.
const CFighter* UnmadeFighter() {
    // Both pointers are dereferenced without a test, so this may run only after MakeFighters.
    for (const CFighter* f : {g_World.fighter1, g_World.fighter2})
        if (!f->IsLoaded()) return f;
    return nullptr;
}

}  // namespace

const LocationFiles& GetLocationFiles(int32_t location) {
    // Location 7 gives the last row; 8 or -1 gives row 0.
    return kLocationFiles[location >= 0 && location < kLocationCount ? location : 0];
}

void GetLoadingPicture(int32_t fighterType, char* buf) {
    if (!buf || fighterType < 0 || fighterType >= kFighterTypeCount) return;
    std::snprintf(buf, kPathSize, "textures\\loading\\%s.png", kPortraits[fighterType]);
}

HResult Load() {
    g_DebugWatch.Clear();
    Trace("Ladowanie...", "Load", "Load", __LINE__);
    const LocationFiles& files = GetLocationFiles(g_GameSettings.location);

    if (g_loadingScreen) g_loadingScreen->open(files);

    SendTick();
    PlayMusic();
    SendTick();

    CreateParticleQuad();
    // The release comes before the shader definitions and the location's maps are set, so that it
    // cannot take away what this match has just set up.
    g_ResourceManager.ReleaseAll();
    g_ResourceManager.LoadShaderDefs();
    g_ResourceManager.SetLightCubeMap(files.lightingCubeMap);
    g_ResourceManager.SetShadowMap(files.shadowMap);
    g_ResourceManager.SetSpecularCubeMap(files.specularCubeMap);

    Trace(files.arena, "Load", "Load", __LINE__);
    // Without its arena there is no physics world for the fighters: the match cannot start.
    if (Failed(g_World.LoadArena(files.arena)))
        return GiveUp(std::string("The arena file ") + files.arena + " is missing or damaged.\r\n");

    MakeFighters();
    // Without both fighters no round can end.
    if (const CFighter* f = UnmadeFighter()) {
        // The type is checked before it indexes the model table, because a fighter may have failed
        // on account of the type itself.
        const char* model =
            f->type >= 0 && f->type < kFighterTypeCount ? kFighterModelFiles[f->type] : "(none)";
        // The message is put together and shown while the fighters still exist: f points at one of
        // them, and the Release below deletes both.
        GiveUp(std::string("The fighter model ") + model + " or the skeleton " + kSkeletonPath +
               " is missing or damaged.\r\n");
        // Made anew, skeleton and all, by the next match.
        g_World.Release();
        return kFail;
    }
    LoadPlayerSounds(g_GameSettings.p1Type, 0);
    LoadPlayerSounds(g_GameSettings.p2Type, 1);
    // Both fighters are known to exist and to be loaded from here on, hence no null tests.
    g_World.fighter1->SetOpponent(g_World.fighter2);
    g_World.fighter2->SetOpponent(g_World.fighter1);
    // Fighter 1's weapon must enter the list first; GiveStartWeapons counts back from the end and
    // relies on this order.
    GiveStartWeapon(g_World.fighter1, g_GameSettings.p1Weapon);
    GiveStartWeapon(g_World.fighter2, g_GameSettings.p2Weapon);

    // The failing paths have closed the screen in GiveUp already, so this close belongs to success
    // alone.
    if (g_loadingScreen) g_loadingScreen->close();
    // Parsing the models peaks far above what the match keeps.
    SysReleaseFreeMemory();
    return kOk;
}

void DrawLoadingScreen() {
    if (g_loadingScreen) g_loadingScreen->tick();
}

// The pointer itself is kept, not a copy, so the table must outlive its use here. Null switches
// the loading screen off.
void SetLoadingScreen(const LoadingScreenSource* screen) {
    g_loadingScreen = screen;
}
