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
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControl.h"

namespace {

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

const char* const kPortraits[kFighterTypeCount] = {
    "skin1", "dres1",  "metal1", "kibol1", "ziom1", "punk1", "skin2",
    "dres2", "metal2", "kibol2", "ziom2",  "punk2", "zul",   "kmiot",
};

constexpr size_t kPathSize = 256;
const char16_t* const kLoadingKeys[4] = {u"ML_LOADING", u"ML_LOADING.", u"ML_LOADING..",
                                         u"ML_LOADING..."};

// The loading screen, alive only while Load runs.
struct LoadingScreen {
    UITexture* pictureTexture = nullptr;
    UIImage* picture = nullptr;
    UITexture* portrait1Texture = nullptr;
    UIImage* portrait1 = nullptr;
    UITexture* portrait2Texture = nullptr;
    UIImage* portrait2 = nullptr;
    UITexture* frameTexture = nullptr;
    UIImage* frame = nullptr;
    UIImage* patch = nullptr;
    UIText* text = nullptr;
};
LoadingScreen* g_Loading = nullptr;
int g_LoadingDots = 0;
uint32_t g_LoadingRedrawTime = 0;

UIImage* FullImage(float x, float width, UITexture* texture) {
    return new UIImage(0, x, 0, width, 768, 0, 0, width, 768, texture, 1, 1, 0);
}

LoadingScreen* BuildLoadingScreen(const LocationFiles& files) {
    auto* s = new LoadingScreen;
    s->pictureTexture = new UITexture(files.loadingPicture, true);
    s->picture = FullImage(0, 1024, s->pictureTexture);
    float textX = GetLanguage() == LanguageHU ? 420.0f : 400.0f;
    s->text = new UIText(0, textX, 244, 300, 80, GetMenuText(kLoadingKeys[0], nullptr), 1.0f,
                         kUIFormatVCenter, 0);
    s->text->colour = 0xFFFFFFFFu;
    s->text->outline = 2;
    s->patch = new UIImage(0, 400, 244, 300, 80, 400, 244, 300, 80, s->pictureTexture, 1, 1, 0);
    char path[kPathSize] = "";
    GetLoadingPicture(g_GameSettings.p1Type, path);
    s->portrait1Texture = new UITexture(path, true);
    s->portrait1 = new UIImage(0, -40, 0, 512, 768, 0, 0, 512, 768, s->portrait1Texture, 1, 1, 0);
    path[0] = 0;
    GetLoadingPicture(g_GameSettings.p2Type, path);
    s->portrait2Texture = new UITexture(path, true);
    s->portrait2 = new UIImage(0, 554, 0, 512, 768, 0, 0, 512, 768, s->portrait2Texture, 1, 1, 0);
    s->frameTexture = new UITexture("textures\\loading\\frame.png", true);
    s->frame = FullImage(0, 1024, s->frameTexture);
    return s;
}

void DeleteLoadingScreen() {
    LoadingScreen* s = g_Loading;
    g_Loading = nullptr;
    if (!s) return;
    for (UIControl* c :
         {static_cast<UIControl*>(s->text), static_cast<UIControl*>(s->patch),
          static_cast<UIControl*>(s->frame), static_cast<UIControl*>(s->portrait2),
          static_cast<UIControl*>(s->portrait1), static_cast<UIControl*>(s->picture)})
        delete c;
    for (UITexture* t :
         {s->frameTexture, s->portrait2Texture, s->portrait1Texture, s->pictureTexture})
        delete t;
    delete s;
}

// The whole picture: a swap keeps nothing of the last frame, so every redraw starts clear.
// Drawn without the controls' hover update, so that the mouse never tints the screen.
void DrawLoadingPicture(bool withText) {
    if (!g_pDevice || !g_Loading) return;
    SetMenuRenderStates();
    g_pDevice->BeginScene();
    g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
    g_Loading->picture->Draw();
    g_Loading->portrait1->Draw();
    g_Loading->portrait2->Draw();
    g_Loading->frame->Draw();
    if (withText) {
        g_Loading->patch->Draw();
        g_Loading->text->Draw();
    }
    g_pDevice->EndScene();
    g_pDevice->Present();
}

void SendTick() {
    MsgSend(g_hWnd, WM_LOADING_TICK);
}

// The start weapon of a fighter, at its feet; it sounds as a gas pipe whatever its kind.
void GiveStartWeapon(CFighter* fighter, int32_t type) {
    if (!type || !fighter) return;
    static const float kOrientation[4] = {0, 0.707f, 0, 0.707f};
    Vec3 at = fighter->GetGroundPosition(false);
    const float position[3] = {at.x, at.y, at.z};
    auto* w = new CWeapon(g_World.physics, type, position, kOrientation);
    g_World.weapons.push_back(w);
    if (w->physics) {
        char sound[kPathSize] = "meshes\\weapon\\gaspipe.x";
        LoadObjectSound(sound, &w->physics->sound);
        if (CSfx*& s = w->physics->sound) {
            if (g_pSfxManager)
                g_pSfxManager->AddGameSound(s);
            else {
                delete s;
                s = nullptr;
            }
        }
    }
    fighter->weapon = w;
    w->SetOwner(fighter->controller);
}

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

}  // namespace

const LocationFiles& GetLocationFiles(int32_t location) {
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

    DeleteLoadingScreen();
    g_Loading = BuildLoadingScreen(files);
    DrawLoadingPicture(false);

    SendTick();
    PlayMusic();
    SendTick();

    CreateParticleQuad();
    g_ResourceManager.ReleaseAll();
    g_ResourceManager.LoadShaderDefs();
    g_ResourceManager.SetLightCubeMap(files.lightingCubeMap);
    g_ResourceManager.SetShadowMap(files.shadowMap);
    g_ResourceManager.SetSpecularCubeMap(files.specularCubeMap);

    Trace(files.arena, "Load", "Load", __LINE__);
    // Without its arena there is no physics world for the fighters: the match cannot start.
    if (Failed(g_World.LoadArena(files.arena))) {
        DeleteLoadingScreen();
        std::string text =
            std::string("The arena file ") + files.arena + " is missing or damaged.\r\n";
        SysMessageBox(g_hWnd, text, "Error");
        g_Shell.exitToMenu();
        return kFail;
    }

    MakeFighters();
    LoadPlayerSounds(g_GameSettings.p1Type, 0);
    LoadPlayerSounds(g_GameSettings.p2Type, 1);
    g_World.fighter1->SetOpponent(g_World.fighter2);
    g_World.fighter2->SetOpponent(g_World.fighter1);
    GiveStartWeapon(g_World.fighter1, g_GameSettings.p1Weapon);
    GiveStartWeapon(g_World.fighter2, g_GameSettings.p2Weapon);

    DeleteLoadingScreen();
    return kOk;
}

void DrawLoadingScreen() {
    if (!g_Loading) return;
    uint32_t now = SysMilliseconds();
    if (now / 1000 == g_LoadingRedrawTime / 1000) return;
    g_LoadingDots = (g_LoadingDots + 1) % 4;
    g_Loading->text->SetText(GetMenuText(kLoadingKeys[g_LoadingDots], nullptr), 0);
    g_LoadingRedrawTime = now;
    DrawLoadingPicture(true);
}
