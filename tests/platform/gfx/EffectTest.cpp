/*
 * Builds small effects from text and drives them through Begin, BeginPass, draws, EndPass and End,
 * then judges the outcome by pixels read back from the screen or by render states read back from
 * the device. The effects, the draw helper and the pixel reads share the global g_pDevice, so what
 * an open pass sets is in force for whatever is drawn until it ends. Parameter values wait in the
 * effect for the next BeginPass or for CommitChanges, and several tests depend on that order. Each
 * test deletes the effects and textures it creates.
 */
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

// Holds a position and nothing else, to match kFvfXyz. Its 12 bytes are the stride given to
// DrawPrimitiveUP, so a field added here would need another vertex format.
struct V3 {
    float x, y, z;
};
const V3 kScreen[4] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};

// Sets only the vertex format. Shaders, blending and depth states come from the open pass, so a
// call belongs between BeginPass and EndPass.
void DrawScreen() {
    g_pDevice->SetFVF(kFvfXyz);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, kScreen, sizeof(V3));
}

}  // namespace

using Effects = GfxFixture;

// A text that cannot be turned into an effect must be refused as a whole: the call returns kFail
// and hands back a null pointer, whether the fault lies in the syntax, a state name or value, or
// the shader code.
TEST_F(Effects, BadFilesGiveNoEffect) {
    // Each shader fault sits in one stage while the other stage is sound: first the fragment code
    // uses an undeclared name, then the vertex code lacks a semicolon. So an error in either stage
    // has to be noticed.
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
        // Starts as a non-null dummy, so the null check below passes only if the failing call
        // really writes the out pointer.
        GfxEffect* e = reinterpret_cast<GfxEffect*>(1);
        EXPECT_EQ(GfxEffect::CreateFromText(g_pDevice, text, "bad", &e), kFail) << text;
        EXPECT_EQ(e, nullptr);
    }
    GfxEffect* e = nullptr;
    EXPECT_EQ(GfxEffect::CreateFromFile(g_pDevice, "effects\\missing.fx", &e), kFail);
}

// Fancy, at index 0, names a vertex shader that uses an undeclared variable, so it cannot build.
// The effect as a whole is still created, because Plain and Other can.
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
    // The argument is the index to search after, so -1 starts at the first technique. The search
    // skips 0 and finds 1, goes from 1 to 2, and answers -1 when nothing is left after 2.
    EXPECT_EQ(e->FindNextValidTechnique(-1), 1);
    EXPECT_EQ(e->FindNextValidTechnique(1), 2);
    EXPECT_EQ(e->FindNextValidTechnique(2), -1);
    // The test has not called SetTechnique, yet the current technique is already the first one
    // that builds rather than index 0.
    EXPECT_EQ(e->GetTechnique(), 1);
    EXPECT_EQ(e->SetTechnique(0), kInvalidCall);
    delete e;
}

// Two passes change different states, and both sets have to be back at their earlier values after
// the one End.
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
    // These values differ from what the passes set (1 against false, CCW against None, 99 against
    // 12.5), so a state that was not put back would show.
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
    // Red is 1 and Alpha is 8, so the mask written as Red | Alpha in the effect text reads back as
    // 9.
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ColorWriteEnable), 9u);
    // A state the program sets itself between passes is also put back.
    g_pDevice->SetRenderState(RS::AlphaRef, 77);
    e->EndPass();
    ASSERT_EQ(e->BeginPass(1), kOk);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::CullMode), uint32_t(Cull::None));
    // A float state is read back as its raw 32 bits, so the bits are copied into a float before
    // comparing. A cast would convert the integer's value instead.
    uint32_t fogEnd = g_pDevice->GetRenderState(RS::FogEnd);
    float f;
    std::memcpy(&f, &fogEnd, 4);
    EXPECT_FLOAT_EQ(f, 12.5f);
    e->EndPass();
    ASSERT_EQ(e->End(), kOk);
    // The states the test set itself return to those values. The stencil states and the colour
    // mask were not touched by the test, so they return to what the device held before Begin: off,
    // Always and all four channels (0xF). AlphaRef, set from outside while pass A was open, keeps
    // its 77.
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ZWriteEnable), 1u);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::StencilEnable), 0u);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::StencilFunc), uint32_t(Cmp::Always));
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ColorWriteEnable), 0xFu);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::CullMode), uint32_t(Cull::CCW));
    fogEnd = g_pDevice->GetRenderState(RS::FogEnd);
    std::memcpy(&f, &fogEnd, 4);
    EXPECT_FLOAT_EQ(f, 99.0f);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::AlphaRef), 77u);  // no pass names it
    // Begin and End go in pairs: a second End with no Begin before it is refused.
    EXPECT_EQ(e->End(), kInvalidCall);
    delete e;
}

// The effect turns the depth test off and blends One with Zero, so each quad replaces the one
// before it, and the pixel shows the colour used by the latest draw.
TEST_F(Effects, ParametersReachThePassAtCommit) {
    GfxEffect* e = nullptr;
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, kTintEffect, "tint", &e), kOk);
    ASSERT_EQ(e->SetVector("Tint", {1, 0, 0, 1}), kOk);
    // Parameters the effect lacks are ignored.
    EXPECT_EQ(e->SetVector("Missing", {0, 1, 0, 1}), kFail);
    // An unknown name gives kFail and nothing worse, so a caller may set a parameter that only
    // some effects have and go on.
    EXPECT_EQ(e->SetMatrix("World", Mat4{}), kFail);
    EXPECT_FALSE(e->HasParameter("Missing"));

    uint32_t passes = 0;
    e->Begin(&passes, 0);
    e->BeginPass(0);
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    // Inside an open pass SetVector only stores the value. The next quad is still red, and the one
    // after CommitChanges is blue.
    e->SetVector("Tint", {0, 0, 1, 1});
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);  // not committed yet
    EXPECT_EQ(e->CommitChanges(), kOk);
    DrawScreen();
    EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    e->EndPass();
    e->End();
    // With no pass open there is nothing to commit to, so the call is refused.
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

// One shader reads a float, an int, a matrix array and a texture, and puts them in separate colour
// channels: red is the picked matrix's x scale times Scale, and green comes from the texture.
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
    // The x scale differs in each matrix, so the red channel tells which array element was read.
    // That checks both the array upload and the index.
    Mat4 palette[3] = {MatrixScaling(0.1f, 1, 1), MatrixScaling(0.5f, 1, 1),
                       MatrixScaling(0.9f, 1, 1)};
    GfxTexture* green = nullptr;
    ASSERT_EQ(g_pDevice->CreateTexture(1, 1, 1, Pool::Managed, &green), kOk);
    const uint8_t px[4] = {0, 255, 0, 255};
    green->Upload(px, 1, 1);
    EXPECT_EQ(e->SetMatrixArray("Palette", palette, 3), kOk);
    EXPECT_EQ(e->SetFloat("Scale", 1.0f), kOk);
    EXPECT_EQ(e->SetTexture("texL0", green), kOk);
    // With Scale at 1, red is the matrix's x scale times 255: 0.1 gives 25.5, 0.5 gives 127.5 and
    // 0.9 gives 229.5. The tolerance of 2 used below covers the rounding.
    struct Case {
        int pick;
        int red;
    } cases[] = {{0, 26}, {1, 128}, {2, 230}};
    for (const Case& c : cases) {
        // Set before Begin, so the pass picks up the new index when it starts and no CommitChanges
        // is needed.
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

// Loads effects from the data tree by paths with backslashes and with the folder spelt both
// effects and Effects; each must open and have at least one technique that builds on this device.
TEST_F(Effects, DataTreeEffectsBuild) {
    for (const char* name : {"effects\\default.fx", "effects\\dynamic.fx", "effects\\AnimMesh.fx",
                             "Effects\\shadow.fx", "Effects\\menu.fx"}) {
        GfxEffect* e = nullptr;
        ASSERT_EQ(GfxEffect::CreateFromFile(g_pDevice, name, &e), kOk) << name;
        EXPECT_GE(e->FindNextValidTechnique(-1), 0);
        delete e;
    }
}

namespace {

// Tints a one-texel texture.
const char* kTintTextureEffect = R"(
shared %{ uniform vec4 Tint; uniform sampler2D Tex; %}
vertex VS %{ void main() { gl_Position = vec4(aPosition, 1.0); } %}
fragment PS %{ void main() { oColor = Tint * texture(Tex, vec2(0.5)); } %}
technique T {
    pass P0 { VertexShader = VS; PixelShader = PS; ZEnable = false; CullMode = None; }
}
)";

// Returns null if the texture cannot be created, which the caller has to check; otherwise the
// caller owns the texture. Alpha is fixed at 255.
GfxTexture* OneTexel(uint8_t r, uint8_t g, uint8_t b) {
    GfxTexture* t = nullptr;
    if (g_pDevice->CreateTexture(1, 1, 1, Pool::Managed, &t) != kOk) return nullptr;
    const uint8_t px[4] = {r, g, b, 255};
    t->Upload(px, 1, 1);
    return t;
}

}  // namespace

// Values are sent only when they change: every change, and every return to an earlier value,
// must still reach the next draw, whichever effect drew in between.
TEST_F(Effects, EveryChangeReachesTheNextDraw) {
    // Both effects come from the same text, so their parameters have the same names, and a value
    // of one that leaked into the other would change the colour drawn.
    GfxEffect* a = nullptr;
    GfxEffect* b = nullptr;
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, kTintTextureEffect, "a", &a), kOk);
    ASSERT_EQ(GfxEffect::CreateFromText(g_pDevice, kTintTextureEffect, "b", &b), kOk);
    GfxTexture* white = OneTexel(255, 255, 255);
    GfxTexture* cyan = OneTexel(0, 255, 255);
    ASSERT_TRUE(white && cyan);
    // Set once for the whole test: b must still draw green times white after every step of a,
    // however often a has changed its own values.
    b->SetVector("Tint", {0, 1, 0, 1});
    b->SetTexture("Tex", white);
    // The colour shown is the tint times the texel, channel by channel. A red tint on cyan is
    // (1,0,0) times (0,1,1), which is black; a white tint on cyan stays cyan.
    struct Step {
        Vec4 tint;
        GfxTexture* texture;
        bool commit;      // else the change waits for the next pass
        bool otherDraws;  // effect b draws in between
        uint32_t shown;
    } steps[] = {
        {{1, 0, 0, 1}, white, true, false, 0xFF0000},
        {{0, 0, 1, 1}, white, true, false, 0x0000FF},
        {{1, 0, 0, 1}, white, true, false, 0xFF0000},  // back to an earlier value
        {{1, 0, 0, 1}, cyan, true, false, 0x000000},   // texture switched, tint kept
        {{1, 1, 1, 1}, cyan, true, true, 0x00FFFF},
        {{1, 1, 1, 1}, white, true, true, 0xFFFFFF},
        {{1, 1, 0, 1}, white, false, true, 0xFFFF00},
        {{1, 1, 0, 1}, white, false, false, 0xFFFF00},  // the same value set again
    };
    uint32_t passes = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << s.shown);
        // Without a commit the values must be in place before BeginPass, which is what takes them
        // up.
        if (!s.commit) {
            a->SetVector("Tint", s.tint);
            a->SetTexture("Tex", s.texture);
        }
        a->Begin(&passes, 0);
        a->BeginPass(0);
        // Here the pass has already started with the previous step's values, so the new ones reach
        // the draw only through CommitChanges.
        if (s.commit) {
            a->SetVector("Tint", s.tint);
            a->SetTexture("Tex", s.texture);
            a->CommitChanges();
        }
        DrawScreen();
        a->EndPass();
        a->End();
        EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, s.shown);
        // Effect b puts its own tint in between. The sixth step then sets the same white tint as
        // the fifth, and still has to show 0xFFFFFF, not b's green: a value unchanged within a
        // must not be taken for one still in force.
        if (s.otherDraws) {
            b->Begin(&passes, 0);
            b->BeginPass(0);
            DrawScreen();
            b->EndPass();
            b->End();
            EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
        }
    }
    delete a;
    delete b;
    delete white;
    delete cyan;
}

// A clear writes through the colour, depth and stencil masks; the states set before it still
// hold for the draws after it.
TEST_F(Effects, StatesHoldAcrossAClear) {
    // The colour mask bits are 1 red, 2 green, 4 blue and 8 alpha. A white quad over black
    // therefore shows just the channels that the mask lets through, for example 2 | 4 gives
    // 0x00FFFF.
    struct Case {
        RS state;
        uint32_t value;
        uint32_t shown;  // a white quad over a black clear
    } cases[] = {
        {RS::ColorWriteEnable, 1 | 8, 0xFF0000},
        {RS::ColorWriteEnable, 2 | 4, 0x00FFFF},
        {RS::ColorWriteEnable, 0, 0x000000},
        {RS::ZWriteEnable, 0, 0xFFFFFF},
    };
    const V3 farQuad[4] = {{-1, -1, 0.8f}, {-1, 1, 0.8f}, {1, -1, 0.8f}, {1, 1, 0.8f}};
    // No effect is used here, so the transforms are set to identity to let the quad's corners land
    // on the screen's corners.
    g_pDevice->SetTransform(TS::World, Mat4{});
    g_pDevice->SetTransform(TS::View, Mat4{});
    g_pDevice->SetTransform(TS::Projection, Mat4{});
    g_pDevice->SetRenderState(RS::Lighting, 0);
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    g_pDevice->SetRenderState(RS::ZEnable, 1);
    // With Less, a second quad at the same depth 0.5 passes only if the clear in between has put
    // the depth back to 1.
    g_pDevice->SetRenderState(RS::ZFunc, uint32_t(Cmp::Less));
    g_pDevice->SetFVF(kFvfXyz);
    for (const Case& c : cases) {
        uint32_t before = g_pDevice->GetRenderState(c.state);
        g_pDevice->SetRenderState(c.state, c.value);
        // Drawing before the clear brings the state under test into use, so the clear then runs
        // while that mask is in force.
        g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, kScreen, sizeof(V3));
        // The clear must reach channels that the mask shuts off. In the second case the screen
        // still holds red from the first; if the clear kept to 2 | 4, that red would stay and the
        // pixel would read 0xFFFFFF instead of 0x00FFFF.
        g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
        g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, kScreen, sizeof(V3));
        EXPECT_EQ(Pixel(7, 7) & 0xFFFFFF, c.shown) << int(c.state) << " " << c.value;
        // Where no depth was written, a farther quad still passes the depth test.
        if (c.state == RS::ZWriteEnable) {
            // Only the colour is cleared, so the depth stays as the last draw left it. If that
            // draw had written 0.5, the quad at 0.8 would fail the Less test and the pixel would
            // stay black.
            g_pDevice->Clear(1, 0xFF000000u, 1.0f, 0);
            g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, farQuad, sizeof(V3));
            EXPECT_EQ(Pixel(7, 7) & 0xFFFFFF, 0xFFFFFFu) << "depth written";
        }
        // Put back so that one case's mask does not carry over into the next.
        g_pDevice->SetRenderState(c.state, before);
    }
}
