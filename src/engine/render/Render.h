#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

class CLight;
struct ShadowVolume;
class GfxEffect;
class GfxFont;
class GfxSurface;

// The graphics device, its resources and the shared matrices.
extern GfxDevice* g_pDevice;
extern Caps* g_pDeviceCaps;
extern PresentParams g_PresentParams;
// Passes: the volumes (world-space positions), the darkening quad, the fade quad.
extern GfxEffect* g_pShadowEffect;
constexpr uint32_t kVolumePass = 0, kShadePass = 1, kFadePass = 2;
extern GfxFont* g_pFont;
// Four vertices, position and one texture coordinate (20 bytes each), a triangle fan.
extern GfxVertexBuffer* g_pScreenQuad;
extern Mat4 g_matProjection, g_matView, g_matViewProj, g_matWorld, g_matWorldView;
// 0 clear to 1 black.
extern float g_ScreenFade;
extern uint8_t g_DeviceLost;

HResult Init3D(WindowHandle window);
void Shutdown3D();
HResult CreateDeviceResources();
void ReleaseDeviceResources();
// One frame of a running match.
void RenderFrame();
// The match's scene inside a begun frame: camera, world, shadows and fade.
void RenderScene();
void RenderShadows();
// The volumes counted in the stencil, then the darkening of what they hold, drawn only over
// the screen rectangles the casters' boxes cover.
void DrawShadows(const ShadowVolume& volumes);
void RenderFade();
void DrawHelpText();
// Where the "Help [F1]" hint's text lies on the screen: at the top left, below what the
// overlays draw there.
TextRect HelpTextRect();
// Clears the back buffer to black and shows it.
void ClearAndPresent();
// Depth testing on with writes, less-or-equal.
void EnableDepthTest();

// The display mode for the configured size: the walk over the modes in their order.
DisplayMode ChooseDisplayMode(const std::vector<DisplayMode>& modes, int width, int height);
// As ChooseDisplayMode, but when no mode fits, the smallest listed mode (by area), or the
// configured size itself when none is listed, instead of 0 x 0.
DisplayMode FitDisplayMode(const std::vector<DisplayMode>& modes, int width, int height);
// The mode Init3D starts the device in for the video settings: the fitted display mode when
// full screen, else the configured size. The main window is made and resized to it.
DisplayMode ConfiguredDisplayMode();
// The stored texture filter limited by the device's maximum anisotropy.
int ClampTextureFilter(int filter, uint32_t maxAnisotropy);
// Sampler 0's filters for a texture filter setting (0 bilinear .. 6 anisotropic x32).
void ApplyTextureFilter(GfxDevice* device, int filter);
// What a match frame shows, handed to the renderer from above: the camera that places the
// view (it writes the matrices and g_View), the world, its shadow volumes and its light.
struct RenderSceneSource {
    void (*setAspect)(float aspect);
    void (*applyView)();
    void (*draw)();
    void (*appendShadowVolumes)(ShadowVolume& out);
    const CLight* (*light)();
};
// What is drawn over a match frame: the screens on top, and whether they hide the scene.
struct RenderOverlaySource {
    bool (*hidesScene)();
    void (*draw)();
    // The lowest screen row the overlays draw at the top of the screen; 0 when none.
    int (*topCovered)();
};
void SetRenderScene(const RenderSceneSource* scene);
void SetRenderOverlay(const RenderOverlaySource* overlay);

// Called when presenting reports the device lost during a match; ends the process.
using DeviceLostExit = void (*)();
void SetDeviceLostExit(DeviceLostExit handler);
