/*
 * Turns the text of an effect into GL programs and render states, and applies them while a pass is
 * open. Lexer cuts the text into tokens, Parser fills a ParseResult, and CreateFromText joins the
 * code blocks into programs and lists their uniforms. Uniforms of the same name in different
 * programs share one parameter, which the Set functions change by name and Upload sends to the
 * program in use. Drawing goes Begin, then BeginPass and EndPass for each pass, then End, which
 * puts back the render states the passes touched. A parameter changed inside an open pass reaches
 * GL through CommitChanges.
 */
#include "platform/gfx/Effect.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/fs/Path.h"
#include "platform/text/Text.h"

namespace {

// Decides how ParseValue reads the right-hand side of an assignment: which names in kEnums it
// accepts, whether a number is stored as float bits, and whether values may be joined with '|'.
enum class ValueKind { Bool, Int, Float, Cmp, Blend, BlendOp, StencilOp, Cull, FogMode, Mask };

struct StateName {
    const char* name;
    RS state;
    ValueKind kind;
};

// ParseAssignment compares these names without regard to case. The counter-clockwise stencil
// states are written with an underscore in effect text, unlike their RS names.
const StateName kStates[] = {
    {"ZEnable", RS::ZEnable, ValueKind::Bool},
    {"ZWriteEnable", RS::ZWriteEnable, ValueKind::Bool},
    {"ZFunc", RS::ZFunc, ValueKind::Cmp},
    {"CullMode", RS::CullMode, ValueKind::Cull},
    {"Lighting", RS::Lighting, ValueKind::Bool},
    {"SpecularEnable", RS::SpecularEnable, ValueKind::Bool},
    {"FogEnable", RS::FogEnable, ValueKind::Bool},
    {"FogTableMode", RS::FogTableMode, ValueKind::FogMode},
    {"FogStart", RS::FogStart, ValueKind::Float},
    {"FogEnd", RS::FogEnd, ValueKind::Float},
    {"FogColor", RS::FogColor, ValueKind::Int},
    {"AlphaBlendEnable", RS::AlphaBlendEnable, ValueKind::Bool},
    {"SrcBlend", RS::SrcBlend, ValueKind::Blend},
    {"DestBlend", RS::DestBlend, ValueKind::Blend},
    {"BlendOp", RS::BlendOp, ValueKind::BlendOp},
    {"AlphaTestEnable", RS::AlphaTestEnable, ValueKind::Bool},
    {"AlphaRef", RS::AlphaRef, ValueKind::Int},
    {"AlphaFunc", RS::AlphaFunc, ValueKind::Cmp},
    {"StencilEnable", RS::StencilEnable, ValueKind::Bool},
    {"TwoSidedStencilMode", RS::TwoSidedStencilMode, ValueKind::Bool},
    {"StencilFunc", RS::StencilFunc, ValueKind::Cmp},
    {"StencilRef", RS::StencilRef, ValueKind::Int},
    {"StencilMask", RS::StencilMask, ValueKind::Int},
    {"StencilWriteMask", RS::StencilWriteMask, ValueKind::Int},
    {"StencilFail", RS::StencilFail, ValueKind::StencilOp},
    {"StencilZFail", RS::StencilZFail, ValueKind::StencilOp},
    {"StencilPass", RS::StencilPass, ValueKind::StencilOp},
    {"CCW_StencilFunc", RS::CCWStencilFunc, ValueKind::Cmp},
    {"CCW_StencilFail", RS::CCWStencilFail, ValueKind::StencilOp},
    {"CCW_StencilZFail", RS::CCWStencilZFail, ValueKind::StencilOp},
    {"CCW_StencilPass", RS::CCWStencilPass, ValueKind::StencilOp},
    {"ColorWriteEnable", RS::ColorWriteEnable, ValueKind::Mask},
    {"TextureFactor", RS::TextureFactor, ValueKind::Int},
};

// The kind is part of the key because names repeat with different meanings: Zero is 1 as a blend
// factor but 2 as a stencil operation.
struct EnumName {
    ValueKind kind;
    const char* name;
    uint32_t value;
};

// The numbers go unchanged into SetRenderState, so they must stay equal to those of the enums in
// Device.h; nothing checks this at compile time.
const EnumName kEnums[] = {
    {ValueKind::Cmp, "Never", 1},          {ValueKind::Cmp, "Less", 2},
    {ValueKind::Cmp, "Equal", 3},          {ValueKind::Cmp, "LessEqual", 4},
    {ValueKind::Cmp, "Greater", 5},        {ValueKind::Cmp, "NotEqual", 6},
    {ValueKind::Cmp, "GreaterEqual", 7},   {ValueKind::Cmp, "Always", 8},
    {ValueKind::Blend, "Zero", 1},         {ValueKind::Blend, "One", 2},
    {ValueKind::Blend, "SrcColor", 3},     {ValueKind::Blend, "InvSrcColor", 4},
    {ValueKind::Blend, "SrcAlpha", 5},     {ValueKind::Blend, "InvSrcAlpha", 6},
    {ValueKind::Blend, "DestAlpha", 7},    {ValueKind::Blend, "InvDestAlpha", 8},
    {ValueKind::Blend, "DestColor", 9},    {ValueKind::Blend, "InvDestColor", 10},
    {ValueKind::Blend, "SrcAlphaSat", 11}, {ValueKind::BlendOp, "Add", 1},
    {ValueKind::BlendOp, "Subtract", 2},   {ValueKind::BlendOp, "RevSubtract", 3},
    {ValueKind::BlendOp, "Min", 4},        {ValueKind::BlendOp, "Max", 5},
    {ValueKind::StencilOp, "Keep", 1},     {ValueKind::StencilOp, "Zero", 2},
    {ValueKind::StencilOp, "Replace", 3},  {ValueKind::StencilOp, "IncrSat", 4},
    {ValueKind::StencilOp, "DecrSat", 5},  {ValueKind::StencilOp, "Invert", 6},
    {ValueKind::StencilOp, "Incr", 7},     {ValueKind::StencilOp, "Decr", 8},
    {ValueKind::Cull, "None", 1},          {ValueKind::Cull, "CW", 2},
    {ValueKind::Cull, "CCW", 3},           {ValueKind::FogMode, "None", 0},
    {ValueKind::FogMode, "Exp", 1},        {ValueKind::FogMode, "Exp2", 2},
    {ValueKind::FogMode, "Linear", 3},     {ValueKind::Mask, "Red", 1},
    {ValueKind::Mask, "Green", 2},         {ValueKind::Mask, "Blue", 4},
    {ValueKind::Mask, "Alpha", 8},
};

// For a Bad token, text holds the error message instead of source text. The line is the one the
// token starts on, counted from 1.
struct Token {
    enum Type { End, Ident, Number, Punct, Raw, Bad } type = End;
    std::string text;
    int line = 0;
};

// Reads tokens front to back and keeps only a reference to the source, so the string must outlive
// the lexer and the parser around it. Once the text is used up, Next returns End however often it
// is called.
class Lexer {
public:
    explicit Lexer(const std::string& s) : src(s) {}
    Token Next() {
        SkipSpace();
        Token t;
        t.line = line;
        if (pos >= src.size()) return t;
        char c = src[pos];
        // GLSL between %{ and %} passes through as one token, so its braces and semicolons never
        // reach the parser. The first %} ends the block, even one inside a GLSL comment.
        if (c == '%' && pos + 1 < src.size() && src[pos + 1] == '{') {
            size_t end = src.find("%}", pos + 2);
            if (end == std::string::npos) {
                t.type = Token::Bad;
                t.text = "code block without its closing %}";
                pos = src.size();
                return t;
            }
            t.type = Token::Raw;
            t.text = src.substr(pos + 2, end - pos - 2);
            // The token already carries its starting line; counting the newlines inside the block
            // keeps the lines of later tokens right.
            for (char ch : t.text) line += ch == '\n';
            pos = end + 2;
            return t;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = pos;
            while (pos < src.size() &&
                   (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == '_'))
                ++pos;
            t.type = Token::Ident;
            t.text = src.substr(b, pos - b);
            return t;
        }
        // Letters are taken too, so 0xFF8000 stays one token. Whether the whole text is a number
        // is left to ParseValue: 1.0f is one token here and is refused there, since strtof stops
        // at the f.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
            size_t b = pos++;
            while (pos < src.size() &&
                   (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == '.'))
                ++pos;
            t.type = Token::Number;
            t.text = src.substr(b, pos - b);
            return t;
        }
        if (std::strchr("{}=;|", c)) {
            ++pos;
            t.type = Token::Punct;
            t.text = std::string(1, c);
            return t;
        }
        t.type = Token::Bad;
        t.text = std::string("unexpected character '") + c + "'";
        ++pos;
        return t;
    }

private:
    void SkipSpace() {
        while (pos < src.size()) {
            char c = src[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
            } else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '/') {
                while (pos < src.size() && src[pos] != '\n') ++pos;
            } else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '*') {
                size_t end = src.find("*/", pos + 2);
                // A block comment that is never closed runs to the end of the text, and the next
                // token is then End.
                size_t stop = end == std::string::npos ? src.size() : end + 2;
                for (size_t i = pos; i < stop; ++i) line += src[i] == '\n';
                pos = stop;
            } else {
                break;
            }
        }
    }
    const std::string& src;
    size_t pos = 0;
    int line = 1;
};

// The code blocks as written, keyed by name, before the shared text is put in front of them.
// Techniques refer to them by name only.
struct ParseResult {
    std::string shared;
    std::map<std::string, std::string> vertex, fragment, geometry;
    std::vector<GfxEffect::Technique> techniques;
};

// Recursive descent with one token of lookahead: tok is the next token not yet consumed, and each
// parsing method leaves it just past what it accepted. The methods return false once error is set,
// and parsing stops there.
class Parser {
public:
    explicit Parser(const std::string& s) : lex(s) { Advance(); }

    bool Parse(ParseResult& out) {
        while (tok.type != Token::End) {
            if (!ParseItem(out)) return false;
        }
        // Names are checked after the whole text is read, so a technique may stand above the code
        // it uses. A pass with neither vertex nor fragment code is allowed and draws
        // fixed-function. With just one of the two it fails, because the empty name is never a key
        // in the maps. CreateFromText relies on this when it looks the names up.
        for (const auto& t : out.techniques)
            for (const auto& p : t.passes) {
                if (p.vertexName.empty() && p.fragmentName.empty()) continue;
                if (!out.vertex.count(p.vertexName))
                    return Fail("pass " + p.name + " names no known vertex code");
                if (!out.fragment.count(p.fragmentName))
                    return Fail("pass " + p.name + " names no known fragment code");
                if (!p.geometryName.empty() && !out.geometry.count(p.geometryName))
                    return Fail("pass " + p.name + " names no known geometry code");
            }
        if (out.techniques.empty()) return Fail("no technique");
        return true;
    }
    std::string error;

private:
    void Advance() { tok = lex.Next(); }
    // Keeps the first message, and returns false so that callers can return its result directly.
    // The line is that of the lookahead token, which may already be on the line after the mistake.
    bool Fail(const std::string& what) {
        if (error.empty()) error = "line " + std::to_string(tok.line) + ": " + what;
        return false;
    }
    bool Is(const char* punct) const { return tok.type == Token::Punct && tok.text == punct; }
    bool Expect(const char* punct) {
        if (!Is(punct)) return Fail(std::string("expected '") + punct + "'");
        Advance();
        return true;
    }
    // Leaves the name empty when no identifier follows and still returns true, which is what makes
    // technique and pass names optional.
    bool IdentOrEmpty(std::string& name) {
        if (tok.type == Token::Ident) {
            name = tok.text;
            Advance();
        }
        return true;
    }

    bool ParseItem(ParseResult& out) {
        if (tok.type == Token::Bad) return Fail(tok.text);
        if (tok.type != Token::Ident) return Fail("expected shared, vertex, fragment or technique");
        std::string kw = tok.text;
        Advance();
        if (kw == "shared") {
            if (tok.type != Token::Raw) return Fail("expected a %{ code block %}");
            // Several shared blocks add up in the order they appear. They go in front of every
            // shader of the effect, including those written above them, since the joining happens
            // after parsing.
            out.shared += tok.text;
            Advance();
            return true;
        }
        if (kw == "vertex" || kw == "fragment" || kw == "geometry") {
            if (tok.type != Token::Ident) return Fail("expected a name for the code");
            std::string name = tok.text;
            Advance();
            // A second block of the same kind and name replaces the first, while the same name may
            // be used once in each of the three kinds.
            if (tok.type != Token::Raw) return Fail("expected a %{ code block %}");
            (kw == "vertex"     ? out.vertex
             : kw == "fragment" ? out.fragment
                                : out.geometry)[name] = tok.text;
            Advance();
            return true;
        }
        if (kw == "technique") {
            GfxEffect::Technique t;
            IdentOrEmpty(t.name);
            if (!Expect("{")) return false;
            while (!Is("}")) {
                if (tok.type == Token::End) return Fail("technique without its closing '}'");
                if (tok.type != Token::Ident || tok.text != "pass") return Fail("expected pass");
                Advance();
                GfxEffect::Pass p;
                IdentOrEmpty(p.name);
                if (!Expect("{")) return false;
                while (!Is("}")) {
                    if (tok.type == Token::End) return Fail("pass without its closing '}'");
                    if (!ParseAssignment(p)) return false;
                }
                Advance();
                t.passes.push_back(std::move(p));
            }
            Advance();
            out.techniques.push_back(std::move(t));
            return true;
        }
        return Fail("unknown word " + kw);
    }

    // Gives the 32 bits to hand to SetRenderState. A plain number is accepted for every kind, so
    // CullMode = 3 means the same as CullMode = CCW.
    bool ParseValue(ValueKind kind, uint32_t& value) {
        if (kind == ValueKind::Float) {
            if (tok.type != Token::Number) return Fail("expected a number");
            char* end = nullptr;
            float f = std::strtof(tok.text.c_str(), &end);
            if (!end || *end) return Fail("bad number " + tok.text);
            // Float states keep the bits of the float, not a rounded integer: FogStart = 1.0 is
            // stored as 0x3F800000.
            std::memcpy(&value, &f, 4);
            Advance();
            return true;
        }
        value = 0;
        for (;;) {
            uint32_t part = 0;
            if (tok.type == Token::Number) {
                char* end = nullptr;
                // Base 0 takes decimal, hexadecimal with 0x and octal with a leading 0, so 010 is
                // 8. A minus sign wraps around: -1 becomes 0xFFFFFFFF, every bit set.
                unsigned long v = std::strtoul(tok.text.c_str(), &end, 0);
                if (!end || *end) return Fail("bad number " + tok.text);
                part = static_cast<uint32_t>(v);
            } else if (tok.type == Token::Ident) {
                bool found = false;
                // A mask takes false for no channels at all, but not true; for that the channels
                // must be named.
                if (kind == ValueKind::Bool || kind == ValueKind::Mask) {
                    if (EqualsNoCase(tok.text, "true")) part = 1, found = kind == ValueKind::Bool;
                    if (EqualsNoCase(tok.text, "false")) part = 0, found = true;
                }
                for (const EnumName& e : kEnums)
                    if (!found && e.kind == kind && EqualsNoCase(tok.text, e.name)) {
                        part = e.value;
                        found = true;
                    }
                if (!found) return Fail("unknown value " + tok.text);
            } else {
                return Fail("expected a value");
            }
            value |= part;
            Advance();
            // Only masks go round again: Red | Green | Blue gives 1 | 2 | 4 = 7, which leaves
            // alpha unwritten. For any other kind a '|' is left in tok and fails the caller's
            // check for ';'.
            if (kind != ValueKind::Mask || !Is("|")) break;
            Advance();
        }
        return true;
    }

    bool ParseAssignment(GfxEffect::Pass& p) {
        if (tok.type != Token::Ident) return Fail("expected a state name");
        std::string key = tok.text;
        Advance();
        if (!Expect("=")) return false;
        // These three keys store a code name in the pass rather than a render state, so they are
        // tested before the state table. Whether the name exists is checked at the end of Parse.
        if (EqualsNoCase(key, "VertexShader") || EqualsNoCase(key, "PixelShader") ||
            EqualsNoCase(key, "GeometryShader")) {
            if (tok.type != Token::Ident) return Fail("expected a code name");
            (EqualsNoCase(key, "VertexShader")  ? p.vertexName
             : EqualsNoCase(key, "PixelShader") ? p.fragmentName
                                                : p.geometryName) = tok.text;
            Advance();
            return Expect(";");
        }
        for (const StateName& s : kStates) {
            if (!EqualsNoCase(key, s.name)) continue;
            uint32_t v = 0;
            if (!ParseValue(s.kind, v)) return false;
            // Assignments keep their written order and BeginPass applies them in it, so when a
            // pass sets a state twice the later value holds.
            p.states.push_back({s.state, v});
            return Expect(";");
        }
        return Fail("unknown state " + key);
    }

    Lexer lex;
    Token tok;
};

// The sampler types that get a texture unit. Upload passes over uniforms of other sampler types in
// its default case.
bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE;
}

}  // namespace

// Checks syntax and code names without a device or GL; the GLSL itself is not compiled. The error
// string is written only on failure.
bool GfxParseEffect(const std::string& text, std::string& error) {
    ParseResult parsed;
    Parser parser(text);
    if (parser.Parse(parsed)) return true;
    error = parser.error;
    return false;
}

// The path also serves as the effect's name in error messages.
HResult GfxEffect::CreateFromFile(GfxDevice* device, const std::string& path, GfxEffect** out) {
    *out = nullptr;
    std::vector<uint8_t> bytes;
    if (!FsReadFile(path, bytes, FileKind::Effect)) {
        std::fprintf(stderr, "effect %s: cannot read the file\n", path.c_str());
        return kFail;
    }
    return CreateFromText(device, std::string(bytes.begin(), bytes.end()), path, out);
}

// One technique that builds is enough for success; those that do not are reported, marked invalid
// and left in place, so technique indices match the text. Needs the device's GL context current,
// as programs are built here.
HResult GfxEffect::CreateFromText(GfxDevice* device, const std::string& text,
                                  const std::string& name, GfxEffect** out) {
    *out = nullptr;
    if (!device) return kFail;
    ParseResult parsed;
    Parser parser(text);
    if (!parser.Parse(parsed)) {
        std::fprintf(stderr, "effect %s: %s\n", name.c_str(), parser.error.c_str());
        return kFail;
    }
    // Owned here until release, so an early return deletes the programs built so far through the
    // destructor.
    std::unique_ptr<GfxEffect> e(new GfxEffect);
    e->device = device;
    e->name = name;
    e->techniques = std::move(parsed.techniques);
    bool anyValid = false;
    for (Technique& t : e->techniques) {
        // A technique without passes counts as invalid, so it is never chosen as the current one.
        t.valid = !t.passes.empty();
        for (Pass& p : t.passes) {
            if (p.vertexName.empty()) continue;  // drawn by the fixed-function stand-in
            std::string error;
            std::string geometry = p.geometryName.empty()
                                       ? std::string()
                                       : parsed.shared + parsed.geometry[p.geometryName];
            const std::string fragment = parsed.shared + parsed.fragment[p.fragmentName];
            p.program = GfxBuildProgram(parsed.shared + parsed.vertex[p.vertexName], fragment,
                                        error, geometry);
            if (!p.program) {
                std::fprintf(stderr, "effect %s, technique %s, pass %s: %s\n", name.c_str(),
                             t.name.c_str(), p.name.c_str(), error.c_str());
                // One failed pass rules out the whole technique, so its remaining passes are not
                // built.
                t.valid = false;
                break;
            }
            e->CollectUniforms(p.program, p.uniforms);
            // On a software renderer a second program is built for passes whose fragment code,
            // shared text included, calls gfxTexture0. It is optional: if it does not build, its
            // id stays 0 and BeginPass keeps to the ordinary program.
            if (device->GetCaps().softwareRenderer &&
                fragment.find("gfxTexture0(") != std::string::npos) {
                p.anisoProgram = GfxBuildProgram(parsed.shared + parsed.vertex[p.vertexName],
                                                 fragment, error, geometry, true);
                if (p.anisoProgram) e->CollectUniforms(p.anisoProgram, p.anisoUniforms);
            }
        }
        anyValid |= t.valid;
    }
    if (!anyValid) {
        std::fprintf(stderr, "effect %s: no technique builds\n", name.c_str());
        return kFail;
    }
    e->current = e->FindNextValidTechnique(-1);
    *out = e.release();
    return kOk;
}

// Lists the active uniforms of one program and ties each to a parameter, adding the parameter if
// the name is new. Uniforms hold an index into params rather than a pointer, because params may
// move in memory as it grows.
void GfxEffect::CollectUniforms(unsigned program, std::vector<Uniform>& out) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the program in use, so this one must be bound first.
    GfxUseProgram(program);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, i, sizeof buf, nullptr, &size, &type, buf);
        std::string u = buf;
        // Names starting with gfx belong to the device, which sends them itself, so they do not
        // become parameters of the effect.
        if (u.compare(0, 3, "gfx") == 0) continue;
        // GL reports an array under its first element, as in bones[0]; the parameter is called
        // bones, while the location is still asked for with the name GL gave.
        size_t bracket = u.find('[');
        if (bracket != std::string::npos) u.resize(bracket);
        auto [at, added] = paramIndex.emplace(u, static_cast<int>(params.size()));
        if (added) params.emplace_back();
        Uniform un{u, glGetUniformLocation(program, buf), type, size, -1, at->second};
        // Units are numbered from 0 in each program, in the order GL lists its samplers. The
        // number is stored in the program once here, and Upload then only has to bind textures to
        // those units.
        if (IsSampler(type)) {
            un.unit = unit++;
            // The diffuse texture takes the game's filter setting, kept on sampler 0; the
            // others sampler 1, which holds it without anisotropy.
            un.sampler = u == "texL0" ? 0 : 1;
            glUniform1i(un.location, un.unit);
        }
        out.push_back(un);
    }
}

GfxEffect::~GfxEffect() {
    // An effect destroyed between Begin and End still restores the render states, so its device
    // must exist at that point.
    if (begun) End();
    for (Technique& t : techniques)
        for (Pass& p : t.passes) {
            GfxDeleteProgram(p.program);
            GfxDeleteProgram(p.anisoProgram);
        }
}

// Pass -1 for the first valid technique, then each result in turn to walk through the rest; -1
// comes back when none is left.
int GfxEffect::FindNextValidTechnique(int after) const {
    for (int i = after + 1; i < static_cast<int>(techniques.size()); ++i)
        if (techniques[i].valid) return i;
    return -1;
}

HResult GfxEffect::SetTechnique(int technique) {
    if (technique < 0 || technique >= static_cast<int>(techniques.size()) ||
        !techniques[technique].valid)
        return kInvalidCall;
    current = technique;
    return kOk;
}

// Saves the current value of each state that any pass of the technique sets, before a pass can
// change it. States the technique does not mention are neither saved nor restored. The pass count
// may be declined with null, and the second argument is ignored.
HResult GfxEffect::Begin(uint32_t* passes, uint32_t) {
    if (current < 0 || begun) return kInvalidCall;
    const Technique& t = techniques[current];
    touched.clear();
    bool seen[kRenderStateCount] = {};
    for (const Pass& p : t.passes)
        for (const StateAssign& s : p.states)
            if (!seen[static_cast<int>(s.state)]) {
                seen[static_cast<int>(s.state)] = true;
                touched.push_back(s.state);
                saved[static_cast<int>(s.state)] = device->GetRenderState(s.state);
            }
    begun = true;
    if (passes) *passes = static_cast<uint32_t>(t.passes.size());
    return kOk;
}

// Passes do not undo one another: a state set by pass 0 and not by pass 1 still holds during pass
// 1. A pass must be ended before the next begins, or kInvalidCall comes back.
HResult GfxEffect::BeginPass(uint32_t pass) {
    if (!begun || activePass >= 0 || pass >= techniques[current].passes.size()) return kInvalidCall;
    activePass = static_cast<int>(pass);
    Pass& p = techniques[current].passes[pass];
    for (const StateAssign& s : p.states) device->SetRenderState(s.state, s.value);
    // Settled once per pass, so CommitChanges uploads to the same program that was made active
    // here, even if the filter settings change in between.
    activeAniso = p.anisoProgram && device->ShaderAnisotropy() > 1;
    device->SetProgram(activeAniso ? p.anisoProgram : p.program);
    Upload(p);
    return kOk;
}

HResult GfxEffect::CommitChanges() {
    if (activePass < 0) return kInvalidCall;
    Upload(techniques[current].passes[activePass]);
    return kOk;
}

HResult GfxEffect::EndPass() {
    if (activePass < 0) return kInvalidCall;
    activePass = -1;
    device->SetProgram(0);
    return kOk;
}

HResult GfxEffect::End() {
    if (!begun) return kInvalidCall;
    // A pass left open is closed first, so the device does not go on drawing with this effect's
    // program.
    if (activePass >= 0) EndPass();
    for (RS s : touched) device->SetRenderState(s, saved[static_cast<int>(s)]);
    begun = false;
    return kOk;
}

// Brings the program in use up to date with the parameters. Textures are bound on every call,
// since other drawing may have used the units. Other values are sent only when they changed.
void GfxEffect::Upload(Pass& p) {
    GfxUseProgram(activeAniso ? p.anisoProgram : p.program);
    for (Uniform& u : activeAniso ? p.anisoUniforms : p.uniforms) {
        const Param& v = params[u.param];
        if (u.unit >= 0) {
            device->BindTextureUnit(u.unit, v.texture, u.type == GL_SAMPLER_CUBE, u.sampler);
            continue;
        }
        // Version 0 means the parameter was never set, so the program keeps its own initial value.
        // The sent version is kept per uniform because GL stores values per program: with a
        // parameter at version 3, a program that has 3 is skipped while another still at 2 gets
        // the new value.
        if (v.version == 0 || u.sent == v.version) continue;
        u.sent = v.version;
        switch (u.type) {
            case GL_FLOAT:
                // The setter need not match the GLSL type: an int is converted for a float
                // uniform, and a float is cut off for an int or bool one, so 2.9 arrives as 2.
                glUniform1f(u.location, v.kind == Param::Int
                                            ? float(v.intValue)
                                            : (v.values.empty() ? 0 : v.values[0]));
                break;
            case GL_INT:
            case GL_BOOL:
                glUniform1i(u.location, v.kind == Param::Int
                                            ? v.intValue
                                            : int(v.values.empty() ? 0 : v.values[0]));
                break;
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4:
                // SetVector stores four floats; a vec2 or vec3 uniform takes the first two or
                // three of them.
                if (v.values.size() >= 4) {
                    if (u.type == GL_FLOAT_VEC4)
                        glUniform4fv(u.location, 1, v.values.data());
                    else if (u.type == GL_FLOAT_VEC3)
                        glUniform3fv(u.location, 1, v.values.data());
                    else
                        glUniform2fv(u.location, 1, v.values.data());
                }
                break;
            case GL_FLOAT_MAT4: {
                // Sends no more matrices than were set or than the GLSL array holds: 48 floats
                // make 3 matrices, and 20 matrices for an array of 12 send 12. GL_TRUE tells GL
                // that the values are row-major.
                GLsizei n = GLsizei(std::min<size_t>(v.values.size() / 16, size_t(u.size)));
                if (n > 0) glUniformMatrix4fv(u.location, n, GL_TRUE, v.values.data());
                break;
            }
            default:
                break;
        }
    }
}

bool GfxEffect::HasParameter(const std::string& n) const {
    return paramIndex.count(n) != 0;
}

// The pointer is for immediate use, as params may move when CollectUniforms adds entries.
GfxEffect::Param* GfxEffect::Find(const std::string& n) {
    auto it = paramIndex.find(n);
    return it == paramIndex.end() ? nullptr : &params[it->second];
}

// Setting the value a parameter already has changes nothing, so nothing is sent again.
HResult GfxEffect::Assign(const std::string& n, Param::Kind kind, const float* values, size_t count,
                          int intValue, GfxTexture* texture) {
    Param* p = Find(n);
    // Only uniforms active in some built program have parameters. GLSL compilers drop unused ones,
    // so a name that is declared in the code but never used fails here as well.
    if (!p) return kFail;
    // The version test lets the first assignment through even if it equals the defaults, since
    // Upload ignores parameters at version 0. Floats are compared bit by bit, so -0.0 replaces
    // 0.0, and the count test keeps memcmp away from the null that setters without floats pass.
    if (p->version && p->kind == kind && p->intValue == intValue && p->texture == texture &&
        p->values.size() == count &&
        (count == 0 || std::memcmp(p->values.data(), values, count * sizeof(float)) == 0))
        return kOk;
    p->kind = kind;
    p->values.assign(values, values + count);
    p->intValue = intValue;
    p->texture = texture;
    ++p->version;
    return kOk;
}

HResult GfxEffect::SetFloat(const std::string& n, float value) {
    return Assign(n, Param::Float, &value, 1, 0, nullptr);
}

HResult GfxEffect::SetInt(const std::string& n, int value) {
    return Assign(n, Param::Int, nullptr, 0, value, nullptr);
}

HResult GfxEffect::SetVector(const std::string& n, const Vec4& v) {
    const float f[4] = {v.x, v.y, v.z, v.w};
    return Assign(n, Param::Vector, f, 4, 0, nullptr);
}

HResult GfxEffect::SetMatrix(const std::string& n, const Mat4& m) {
    return SetMatrixArray(n, &m, 1);
}

HResult GfxEffect::SetMatrixArray(const std::string& n, const Mat4* values, uint32_t count) {
    if (!values) return kFail;
    // The whole array is read as one run of floats from the first element, which requires Mat4 to
    // have no padding.
    static_assert(sizeof(Mat4) == 16 * sizeof(float));
    // An array of one gets the same kind as SetMatrix gives, so switching between the two calls
    // with equal values counts as no change.
    return Assign(n, count == 1 ? Param::Matrix : Param::MatrixArray, &values[0].m[0][0],
                  size_t(count) * 16, 0, nullptr);
}

// Stores the pointer without taking ownership. Upload binds whatever it names at each pass, and
// null is a value like any other here.
HResult GfxEffect::SetTexture(const std::string& n, GfxTexture* texture) {
    return Assign(n, Param::Texture, nullptr, 0, 0, texture);
}
