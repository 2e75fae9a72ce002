#include "platform/gfx/Effect.h"

#include <gtest/gtest.h>

#include "engine/render/GfxFixture.h"
#include "engine/render/Render.h"

namespace {

// Draws a full-screen quad in the colour parameter "Tint".
const char* kTintEffect = R"(
shared %{ uniform vec4 Tint; %}
vertex VS %{ void main() { gl_Position = vec4(aPosition, 1.0); } %}
fragment PS %{ void main() { oColor = Tint; } %}
technique T {
    pass P0 {
        VertexShader = VS; PixelShader = PS;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = Zero;
    }
}
)";

struct V3 {
    float x, y, z;
};
const V3 kScreen[4] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};

void DrawScreen() {
    g_pDevice->SetFVF(kFvfXyz);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, kScreen, sizeof(V3));
}

}  // namespace

using Effects = GfxFixture;

TEST_F(Effects, BadFilesGiveNoEffect) {
    const char* bad[] = {
        "",
        "technique T { pass P { ZEnable = true; }",                         // unbalanced brace
        "technique T { pass P { ZEnable = true; } } }",                     // one too many
        "technique T { pass P { NoSuchState = 1; } }",                      // unknown state
        "technique T { pass P { ZFunc = Sideways; } }",                     // unknown value
        "technique T { pass P { ZEnable true; } }",                         // no '='
        "technique T { pass P { VertexShader = VS; PixelShader = PS; } }",  // no code
        "vertex VS %{ void main() { gl_Position = vec4(0.0); } ",           // unclosed code
        "vertex VS %{ void main() { gl_Position = vec4(0.0); } %}\n"
        "fragment PS %{ void main() { oColor = undefinedThing; } %}\n"
        "technique T { pass P { VertexShader = VS; PixelShader = PS; } }",  // GLSL error
        "vertex VS %{ void main() { gl_Position = vec4(0.0) } %}\n"
        "fragment PS %{ void main() { oColor = vec4(1.0); } %}\n"
        "technique T { pass P { VertexShader = VS; PixelShader = PS; } }",  // GLSL error
        "\x01\xff garbage",
    };
    for (const char* text : bad) {
        GfxEffect* e = reinterpret_cast<GfxEffect*>(1);
        EXPECT_EQ(GfxEffect::CreateFromText(g_pDevice, text, "bad", &e), kFail) << text;
        EXPECT_EQ(e, nullptr);
    }
    GfxEffect* e = nullptr;
    EXPECT_EQ(GfxEffect::CreateFromFile(g_pDevice, "effects\\missing.fx", &e), kFail);
}

TEST_F(Effects, FirstValidTechniqueIsTheFirstThatBuilds) {
    const char* text = R"(
vertex Good %{ void main() { gl_Position = vec4(aPosition, 1.0); } %}
vertex Broken %{ void main() { gl_Position = notDeclared; } %}
fragment PS %{ void main() { oColor = vec4(1.0); } %}
technique Fancy { pass P { VertexShader = Broken; PixelShader = PS; } }
technique Plain { pass P { VertexShader = Good; PixelShader = PS; } }
technique Other { pass P { VertexShader = Good; PixelShader = PS; } }
)";
    GfxEffect* e = nullptr;
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, text, "t", &e), kOk);
    EXPECT_EQ(e->FindNextValidTechnique(-1), 1);
    EXPECT_EQ(e->FindNextValidTechnique(1), 2);
    EXPECT_EQ(e->FindNextValidTechnique(2), -1);
    EXPECT_EQ(e->GetTechnique(), 1);
    EXPECT_EQ(e->SetTechnique(0), kInvalidCall);
    delete e;
}

TEST_F(Effects, EndRestoresWhatThePassesChanged) {
    const char* text = R"(
vertex VS %{ void main() { gl_Position = vec4(aPosition, 1.0); } %}
fragment PS %{ void main() { oColor = vec4(1.0); } %}
technique T {
    pass A { VertexShader = VS; PixelShader = PS; ZWriteEnable = false; StencilEnable = true;
             StencilFunc = Equal; ColorWriteEnable = Red | Alpha; }
    pass B { VertexShader = VS; PixelShader = PS; CullMode = None; FogEnd = 12.5; }
}
)";
    GfxEffect* e = nullptr;
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, text, "t", &e), kOk);
    g_pDevice->SetRenderState(RS::ZWriteEnable, 1);
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::CCW));
    g_pDevice->SetRenderStateF(RS::FogEnd, 99.0f);
    uint32_t passes = 0;
    ASSERT_EQ(e->Begin(&passes, 0), kOk);
    EXPECT_EQ(passes, 2u);
    ASSERT_EQ(e->BeginPass(0), kOk);
    EXPECT_EQ(e->BeginPass(1), kInvalidCall);  // one pass at a time
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ZWriteEnable), 0u);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::StencilFunc), uint32_t(Cmp::Equal));
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ColorWriteEnable), 9u);
    // A state the program sets itself between passes is also put back.
    g_pDevice->SetRenderState(RS::AlphaRef, 77);
    e->EndPass();
    ASSERT_EQ(e->BeginPass(1), kOk);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::CullMode), uint32_t(Cull::None));
    uint32_t fogEnd = g_pDevice->GetRenderState(RS::FogEnd);
    float f;
    std::memcpy(&f, &fogEnd, 4);
    EXPECT_FLOAT_EQ(f, 12.5f);
    e->EndPass();
    ASSERT_EQ(e->End(), kOk);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ZWriteEnable), 1u);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::StencilEnable), 0u);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::StencilFunc), uint32_t(Cmp::Always));
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ColorWriteEnable), 0xFu);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::CullMode), uint32_t(Cull::CCW));
    fogEnd = g_pDevice->GetRenderState(RS::FogEnd);
    std::memcpy(&f, &fogEnd, 4);
    EXPECT_FLOAT_EQ(f, 99.0f);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::AlphaRef), 77u);  // no pass names it
    EXPECT_EQ(e->End(), kInvalidCall);
    delete e;
}

TEST_F(Effects, ParametersReachThePassAtCommit) {
    GfxEffect* e = nullptr;
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, kTintEffect, "tint", &e), kOk);
    ASSERT_EQ(e->SetVector("Tint", {1, 0, 0, 1}), kOk);
    // Parameters the effect lacks are ignored.
    EXPECT_EQ(e->SetVector("Missing", {0, 1, 0, 1}), kFail);
    EXPECT_EQ(e->SetMatrix("World", Mat4{}), kFail);
    EXPECT_FALSE(e->HasParameter("Missing"));

    uint32_t passes = 0;
    e->Begin(&passes, 0);
    e->BeginPass(0);
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    e->SetVector("Tint", {0, 0, 1, 1});
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);  // not committed yet
    EXPECT_EQ(e->CommitChanges(), kOk);
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    e->EndPass();
    e->End();
    EXPECT_EQ(e->CommitChanges(), kInvalidCall);

    // The next pass starts with the latest values.
    e->SetVector("Tint", {0, 1, 0, 1});
    e->Begin(&passes, 0);
    e->BeginPass(0);
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    e->EndPass();
    e->End();
    delete e;
}

TEST_F(Effects, ParameterKinds) {
    const char* text = R"(
shared %{
uniform float Scale;
uniform int Pick;
uniform mat4 Palette[3];
uniform sampler2D texL0;
%}
vertex VS %{ void main() { gl_Position = vec4(aPosition, 1.0); } %}
fragment PS %{
void main() {
    vec4 m = vec4(1.0) * Palette[Pick];
    oColor = vec4(m.x * Scale, texture(texL0, vec2(0.5)).g, 0.0, 1.0);
}
%}
technique T { pass P { VertexShader = VS; PixelShader = PS; ZEnable = false; CullMode = None; } }
)";
    GfxEffect* e = nullptr;
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, text, "kinds", &e), kOk);
    Mat4 palette[3] = {MatrixScaling(0.1f, 1, 1), MatrixScaling(0.5f, 1, 1),
                       MatrixScaling(0.9f, 1, 1)};
    GfxTexture* green = nullptr;
    ASSERT_EQ(g_pDevice->CreateTexture(1, 1, 1, Pool::Managed, &green), kOk);
    const uint8_t px[4] = {0, 255, 0, 255};
    green->Upload(px, 1, 1);
    EXPECT_EQ(e->SetMatrixArray("Palette", palette, 3), kOk);
    EXPECT_EQ(e->SetFloat("Scale", 1.0f), kOk);
    EXPECT_EQ(e->SetTexture("texL0", green), kOk);
    struct Case {
        int pick;
        int red;
    } cases[] = {{0, 26}, {1, 128}, {2, 230}};
    for (const Case& c : cases) {
        e->SetInt("Pick", c.pick);
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        e->BeginPass(0);
        DrawScreen();
        e->EndPass();
        e->End();
        EXPECT_NEAR(Red(Pixel(3, 3)), c.red, 2) << c.pick;
        EXPECT_EQ(Green(Pixel(3, 3)), 255);
    }
    delete e;
    delete green;
}

TEST_F(Effects, DataTreeEffectsBuild) {
    for (const char* name : {"effects\\default.fx", "effects\\dynamic.fx", "effects\\AnimMesh.fx",
                             "Effects\\shadow.fx", "Effects\\menu.fx"}) {
        GfxEffect* e = nullptr;
        ASSERT_EQ(GfxEffect::CreateFromFile(g_pDevice, name, &e), kOk) << name;
        EXPECT_GE(e->FindNextValidTechnique(-1), 0);
        delete e;
    }
}
