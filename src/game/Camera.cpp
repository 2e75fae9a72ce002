// Least body until the match camera lands: a fixed view, applied as the renderer expects.
#include "game/Camera.h"

#include "engine/render/Render.h"
#include "platform/gfx/Device.h"

CCamera g_Camera;

void CCamera::Apply() {
    g_matView = MatrixLookAtLH(GetEye(), GetLookAt(), {up[0], up[1], up[2]});
    if (g_pDevice) g_pDevice->SetTransform(TS::View, g_matView);
    UpdateProjection();
}

void CCamera::UpdateProjection() {
    g_matProjection = MatrixPerspectiveFovLH(fov, aspect, nearPlane, farPlane);
    if (g_pDevice) g_pDevice->SetTransform(TS::Projection, g_matProjection);
    g_matViewProj = g_matView * g_matProjection;
}
