// The sound layer's interface with its least body: nothing is heard yet. A frequency
// outside the device's range is refused, as the real device does.
#include "engine/sound/Sfx.h"

namespace {
constexpr int32_t kMinFrequency = 100;
constexpr int32_t kMaxFrequency = 200000;
}  // namespace

CSfxManager* g_pSfxManager = nullptr;

CSfx::CSfx(CSfxManager* manager_, const char16_t* name, const SfxParams* params_)
    : manager(manager_) {
    if (manager) Load(name, params_);
}

CSfx::CSfx(CSfxManager* manager_, const char16_t*, const char16_t* name, const SfxParams* params_)
    : manager(manager_) {
    if (manager) Load(name, params_);
}

CSfx::CSfx(CSfxManager* manager_, const char*, const SfxParams* params_) : manager(manager_) {
    if (manager) Load(nullptr, params_);
}

CSfx::~CSfx() {
    Release();
}

HResult CSfx::Load(const char16_t*, const SfxParams* params_) {
    if (params_) params = *params_;
    return kFail;
}
HResult CSfx::Play(bool) {
    return manager && loaded ? kOk : kFail;
}
HResult CSfx::Stop() {
    return manager && loaded ? kOk : kFail;
}
HResult CSfx::Update(uint32_t) {
    return manager ? kOk : kFail;
}
bool CSfx::IsPlaying() {
    return false;
}
HResult CSfx::SetVolume(float volume) {
    params.volume = volume;
    return manager ? kOk : kFail;
}
int32_t CSfx::GetVolumeDb() {
    return -10000;
}
HResult CSfx::SetFrequency(int32_t hz) {
    if (!manager || hz < kMinFrequency || hz > kMaxFrequency) return kFail;
    currentFrequency = hz;
    return kOk;
}
HResult CSfx::SetPitchSpread(int32_t hz) {
    params.pitchSpread = hz;
    return manager ? kOk : kFail;
}
int32_t CSfx::GetPitchSpread() {
    return params.pitchSpread;
}
HResult CSfx::SetPosition(const Vec3& p) {
    params.position[0] = p.x;
    params.position[1] = p.y;
    params.position[2] = p.z;
    return manager ? kOk : kFail;
}
HResult CSfx::SetMinDistance(float d) {
    params.minDistance = d;
    return manager ? kOk : kFail;
}
HResult CSfx::SetUserValue(float v) {
    params.userValue = v;
    return manager ? kOk : kFail;
}
HResult CSfx::SetPlayPosition(float) {
    return manager ? kOk : kFail;
}
HResult CSfx::SetParams(const SfxParams* p) {
    if (p) params = *p;
    return manager ? kOk : kFail;
}
void CSfx::Release() {
    loaded = false;
}

CSfxManager::CSfxManager(WindowHandle w) {
    Init(w);
}
CSfxManager::~CSfxManager() {
    ClearMenuSounds();
    ClearGameSounds();
    ClearFighterSounds();
}
HResult CSfxManager::Init(WindowHandle w) {
    window = w;
    return kFail;
}
HResult CSfxManager::Set3DAlgorithm(int algorithm) {
    return algorithm >= 0 && algorithm <= 2 ? kOk : kFail;
}
HResult CSfxManager::SetListenerPosition(const Vec3&) {
    return kFail;
}
HResult CSfxManager::SetListenerOrientation(const Vec3&, const Vec3&) {
    return kFail;
}
HResult CSfxManager::SetFrequencyScale(float) {
    return kFail;
}
void CSfxManager::SetMasterVolume(float) {}
void CSfxManager::SetMusicVolume(float) {}
void CSfxManager::SetWorldVolume(float) {}
void CSfxManager::SetFightersVolume(float) {}
CSfx* CSfxManager::CreateGameSound(const char16_t* name, const SfxParams* params) {
    return AddGameSound(new CSfx(this, name, params));
}
CSfx* CSfxManager::AddMenuSound(CSfx* s) {
    menuSounds.push_back(s);
    return s;
}
CSfx* CSfxManager::AddGameSound(CSfx* s) {
    gameSounds.push_back(s);
    return s;
}
CSfx* CSfxManager::AddFighterSound(CSfx* s) {
    fighterSounds.push_back(s);
    return s;
}
static void ClearList(std::vector<CSfx*>& list) {
    for (CSfx* s : list) delete s;
    list.clear();
}
void CSfxManager::ClearMenuSounds() {
    ClearList(menuSounds);
}
void CSfxManager::ClearGameSounds() {
    ClearList(gameSounds);
}
void CSfxManager::ClearFighterSounds() {
    ClearList(fighterSounds);
}
void CSfxManager::UpdateAll(uint32_t ms) {
    for (CSfx* s : gameSounds) s->Update(ms);
    for (CSfx* s : menuSounds) s->Update(ms);
    for (CSfx* s : fighterSounds) s->Update(ms);
}
void CSfxManager::StartLevelSounds() {}

CSfx* CreateLevelSound(const ArenaSoundRecord&) {
    return nullptr;
}
