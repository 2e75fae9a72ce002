#pragma once
// Effects: techniques of passes, each pass a set of render-state assignments and a GLSL 330
// program. The file format is described in docs/effects.md.
//
// Use, as with any effect:
//   effect->SetMatrix("World", world);           // parameters by name, any time
//   uint32_t passes; effect->Begin(&passes, 0);  // remembers the states the passes change
//   for (p < passes) { effect->BeginPass(p);     // states, program, parameters, textures
//       ... draw; effect->SetMatrix(...); effect->CommitChanges(); draw ...
//       effect->EndPass(); }
//   effect->End();                               // restores the remembered states
// A parameter set inside a pass reaches the program at the next CommitChanges or BeginPass.
// Setting a parameter that no program of the effect declares does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Device.h"

// Reads an effect file's techniques, passes, states and code without building them; false,
// with the reason, for a file that does not parse.
bool GfxParseEffect(const std::string& text, std::string& error);

class GfxEffect {
public:
    // Parses and compiles; a file that does not parse, or whose techniques all fail to
    // compile or link, gives no effect (kFail) and the reason on stderr.
    static HResult CreateFromFile(GfxDevice* device, const std::string& path, GfxEffect** out);
    static HResult CreateFromText(GfxDevice* device, const std::string& text,
                                  const std::string& name, GfxEffect** out);
    ~GfxEffect();

    // The first technique after `after` (-1: from the start) whose passes all built, or -1.
    int FindNextValidTechnique(int after = -1) const;
    HResult SetTechnique(int technique);
    int GetTechnique() const { return current; }
    int TechniqueCount() const { return static_cast<int>(techniques.size()); }
    const std::string& TechniqueName(int t) const { return techniques[t].name; }

    HResult Begin(uint32_t* passes, uint32_t flags);
    HResult BeginPass(uint32_t pass);
    HResult CommitChanges();
    HResult EndPass();
    HResult End();

    bool HasParameter(const std::string& name) const;
    HResult SetFloat(const std::string& name, float value);
    HResult SetInt(const std::string& name, int value);
    HResult SetVector(const std::string& name, const Vec4& value);
    HResult SetMatrix(const std::string& name, const Mat4& value);
    HResult SetMatrixArray(const std::string& name, const Mat4* values, uint32_t count);
    HResult SetTexture(const std::string& name, GfxTexture* texture);
    // Device loss keeps nothing on the GPU side to restore; kept for the callers' symmetry.
    void OnLostDevice() {}
    void OnResetDevice() {}

    struct StateAssign {
        RS state;
        uint32_t value;
    };
    struct Uniform {
        std::string name;
        int location;
        unsigned type;
        int size;
        int unit;           // texture unit for samplers, else -1
        int param;          // index into the effect's parameters
        uint32_t sent = 0;  // the parameter's version this program holds
        int sampler = 0;    // for samplers: the filter's sampler object
    };
    struct Pass {
        std::string name;
        std::vector<StateAssign> states;
        std::string vertexName, fragmentName, geometryName;
        unsigned program = 0;
        std::vector<Uniform> uniforms;
        // The same with the shaders' anisotropic taps, where the device filters that way.
        unsigned anisoProgram = 0;
        std::vector<Uniform> anisoUniforms;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
        bool valid = false;
    };
    struct Param {
        enum Kind { Float, Int, Vector, Matrix, MatrixArray, Texture } kind = Float;
        std::vector<float> values;
        int intValue = 0;
        GfxTexture* texture = nullptr;
        uint32_t version = 0;  // bumped by every change; 0 until first set
    };

private:
    GfxEffect() = default;
    void Upload(Pass& pass);
    // The effect parameters a program reads, its samplers given their units.
    void CollectUniforms(unsigned program, std::vector<Uniform>& out);
    Param* Find(const std::string& name);
    HResult Assign(const std::string& name, Param::Kind kind, const float* values, size_t count,
                   int intValue, GfxTexture* texture);

    GfxDevice* device = nullptr;
    std::string name;
    std::vector<Technique> techniques;
    std::vector<Param> params;
    std::unordered_map<std::string, int> paramIndex;
    int current = -1;
    bool begun = false;
    int activePass = -1;
    bool activeAniso = false;  // the active pass draws with its anisoProgram
    uint32_t saved[kRenderStateCount] = {};
    std::vector<RS> touched;
};
