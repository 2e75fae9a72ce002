// Least body until the fighter lands: it neither moves nor takes control; drawing, weapons,
// the ground position and release are its own.
#include "Fighter/Fighter.h"

#include "Fighter/FighterBody.h"
#include "game/Weapon.h"

void CFighter::Move(double, bool) {}
void CFighter::Control() {}

void CFighter::Render() {
    CAnimMesh::Render();
}

void CFighter::RenderShadow() {
    CAnimMesh::RenderShadow();
}

void CFighter::TakeWeapon(CWeapon* w) {
    if (!w) return;
    weapon = w;
    w->SetOwner(controller);
}

void CFighter::DropWeapon() {
    if (!weapon) return;
    const float still[3] = {0, 0, 0};
    weapon->Throw(still);
    weapon->throwTime = 0;
    weapon = nullptr;
}

Vec3 CFighter::GetGroundPosition(bool) {
    return {position[0], 0, position[2]};
}

void CFighter::Release() {
    delete body;
    body = nullptr;
}
