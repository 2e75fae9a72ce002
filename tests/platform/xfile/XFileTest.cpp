/*
 * Follows .x files through every stage of loading: XParse turns bytes into an XDocument,
 * XSceneFromDocument turns that into plain scene data, and the hierarchy and mesh loaders build
 * frames and CXMesh objects from files. Inputs are hand-written text, a binary file assembled
 * token by token, and a sample scene sent through XSceneToDocument and XWrite. Broken, cut and
 * randomly damaged inputs have to fail cleanly or give data that is still consistent. CXMesh
 * objects are reference counted, and frames are freed through the same allocator that made them,
 * so the tests pair each creation with its release.
 */
#include "platform/xfile/XData.h"
#include "platform/xfile/XHierarchy.h"
#include "platform/xfile/XMesh.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Small, but full of special cases: a four-cornered face, normals indexed apart from positions, a
// material given by reference next to an inline one, and bones whose vertices have to be copied.
// The expected numbers in the next test are worked out from this text.
const char* kTextFixture = R"(xof 0303txt 0032
// a hand-written file
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
Material Red {
 1.0;0.0;0.0;1.0;;
 5.0;
 0.5;0.5;0.5;;
 0.0;0.0;0.0;;
}
AnimTicksPerSecond { 30; }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,3,4,1;; }
  Frame Child {
    FrameTransformMatrix { 1.0,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1;; }
    Mesh Quad {
      5;
      0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;;
      2;
      4;0,3,2,1;,
      3;0,1,4;;
      MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 4;0,0,0,0;, 3;1,1,1;; }
      MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }
      MeshMaterialList { 2; 2; 1, 0;;
        {Red}
        Material { 0;1;0;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { "wood.jpg"; } }
      }
      XSkinMeshHeader { 2; 4; 2; }
      SkinWeights { "Root"; 2; 0, 1; 1.0, 0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
      SkinWeights { "Child"; 1; 1; 0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,-1,0,1;; }
    }
  }
}
AnimationSet Wave {
  Animation {
    {Child}
    AnimationKey { 0; 2; 0; 4; 1,0,0,0;;, 30; 4; 0.7071068,0,0,0.7071068;;; }
    AnimationKey { 2; 2; 0;3;0,1,0;;, 30;3;0,2,0;;; }
  }
}
)";

// Runs both stages and returns false if either fails, so a caller cannot tell a syntax error from
// bad contents except by the error text. The pointer for that text may be null.
bool ParseText(const std::string& text, XSceneData& scene, std::string* error = nullptr) {
    XDocument doc;
    if (!XParse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), doc, error))
        return false;
    return XSceneFromDocument(doc, scene, error);
}

TEST(XFile, ReadsHandWrittenTextFile) {
    XSceneData s;
    std::string error;
    ASSERT_TRUE(ParseText(kTextFixture, s, &error)) << error;
    EXPECT_EQ(s.ticksPerSecond, 30u);
    // The material, the tick rate and the animation set also stand at the top level, but only Root
    // counts as a frame.
    ASSERT_EQ(s.frames.size(), 1u);
    const XFrameData& root = s.frames[0];
    EXPECT_EQ(root.name, "Root");
    // The translation is in the last row of the matrix: the 2, 3, 4 before the closing 1 become
    // m[3][0] to m[3][2].
    EXPECT_FLOAT_EQ(root.transform.m[3][0], 2);
    EXPECT_FLOAT_EQ(root.transform.m[3][2], 4);
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0].meshes.size(), 1u);
    const XMeshData& m = root.children[0].meshes[0];
    EXPECT_EQ(m.name, "Quad");
    // The quad splits into a fan; vertices keep their file order. Corners 0 and 1 are shared
    // by faces of different normals, so the triangle gets copies of them after the file's.
    ASSERT_EQ(m.positions.size(), 7u);
    // Vertex 4 is used by the triangle alone, so it needs no copy and keeps its place; only 0 and
    // 1 are repeated, as 5 and 6.
    EXPECT_EQ(m.positions[4], Vec3(0, 0, 1));
    EXPECT_EQ(m.positions[5], Vec3(0, 0, 0));
    EXPECT_EQ(m.positions[6], Vec3(1, 0, 0));
    // The face 0, 3, 2, 1 fans out from its first corner into 0, 3, 2 and 0, 2, 1. The triangle 0,
    // 1, 4 becomes 5, 6, 4 because its first two corners use the copies.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 3, 2, 0, 2, 1, 5, 6, 4}));
    // The file gives one material for each face, 1 and then 0. Both halves of the quad inherit its
    // 1, which makes three entries for three triangles.
    EXPECT_EQ(m.faceAttributes, (std::vector<uint32_t>{1, 1, 0}));
    ASSERT_EQ(m.normals.size(), 7u);
    EXPECT_EQ(m.normals[0], Vec3(0, 0, -1));
    EXPECT_EQ(m.normals[2], Vec3(0, 0, -1));
    EXPECT_EQ(m.normals[4], Vec3(0, 1, 0));
    EXPECT_EQ(m.normals[5], Vec3(0, 1, 0));
    EXPECT_EQ(m.texSets, 1);
    EXPECT_FLOAT_EQ(m.tex[0][4].x, 0.5f);
    // A copy carries all the data of its source: vertex 6 has the texture coordinates of vertex 1.
    EXPECT_FLOAT_EQ(m.tex[0][6].x, 1.0f);
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_FLOAT_EQ(m.materials[0].diffuse[0], 1);
    EXPECT_FLOAT_EQ(m.materials[0].power, 5);
    EXPECT_EQ(m.materials[0].textureFilename, "");
    EXPECT_EQ(m.materials[1].textureFilename, "wood.jpg");
    ASSERT_TRUE(m.hasSkin);
    ASSERT_EQ(m.bones.size(), 2u);
    EXPECT_EQ(m.bones[1].name, "Child");
    // Copies must follow the bones of their sources, or the triangle would tear off when the mesh
    // is posed. Root had vertices 0 and 1 with weights 1 and 0.5, so 5 and 6 are added with the
    // same weights.
    EXPECT_EQ(m.bones[0].vertices, (std::vector<uint32_t>{0, 1, 5, 6}));
    EXPECT_EQ(m.bones[0].weights, (std::vector<float>{1, 0.5f, 1, 0.5f}));
    EXPECT_EQ(m.bones[1].vertices, (std::vector<uint32_t>{1, 6}));
    EXPECT_FLOAT_EQ(m.bones[1].offset.m[3][1], -1);
    ASSERT_EQ(s.animationSets.size(), 1u);
    const XAnimationData& a = s.animationSets[0].animations[0];
    EXPECT_EQ(a.frameName, "Child");
    ASSERT_EQ(a.rotation.size(), 2u);
    // Rotation keys are stored w first.
    EXPECT_FLOAT_EQ(a.rotation[1].value.z, 0.7071068f);
    EXPECT_FLOAT_EQ(a.rotation[1].value.w, 0.7071068f);
    EXPECT_EQ(a.rotation[1].tick, 30u);
    ASSERT_EQ(a.position.size(), 2u);
    EXPECT_EQ(a.position[1].value, Vec3(0, 2, 0));
}

// A binary file assembled token by token.
struct BinaryBuilder {
    std::vector<uint8_t> b;
    int floatBytes;
    explicit BinaryBuilder(int floatBytes) : floatBytes(floatBytes) {
        const char* h = floatBytes == 8 ? "xof 0303bin 0064" : "xof 0303bin 0032";
        // Exactly 16 characters are copied, without the string's terminator. The last four of them
        // tell the reader how wide the floats are.
        b.assign(h, h + 16);
    }
    // Tokens are 16 bits wide, while counts and integer values are 32 bits; both are stored low
    // byte first.
    void W(uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void D(uint32_t v) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    // A name is its token, its length and its characters. There is no terminator, so the length
    // must be exact.
    void Name(const char* s) {
        W(1);
        D(uint32_t(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s));
    }
    // One token and one count stand for the whole list, so the values follow without separators.
    void Ints(std::vector<uint32_t> v) {
        W(6);
        D(uint32_t(v.size()));
        for (uint32_t x : v) D(x);
    }
    // The token is the same for both widths; only the file header tells them apart. At 4 bytes the
    // doubles are rounded to float first.
    void Floats(std::vector<double> v) {
        W(7);
        D(uint32_t(v.size()));
        for (double x : v) {
            // Large enough for either width; only the first floatBytes bytes are filled and
            // appended.
            uint8_t raw[8];
            if (floatBytes == 8)
                std::memcpy(raw, &x, 8);
            else {
                float f = float(x);
                std::memcpy(raw, &f, 4);
            }
            b.insert(b.end(), raw, raw + floatBytes);
        }
    }
};

// Builds a skipped template and then a frame with one mesh and one textured material. Token 10
// opens a body and 11 closes it, so each object written here needs both or the nesting breaks.
std::vector<uint8_t> BinaryFixture(int floatBytes) {
    BinaryBuilder f(floatBytes);
    // A template, which readers skip.
    f.W(31);
    f.Name("Thing");
    f.W(10);
    f.W(5);
    // These 16 bytes follow their token with no count, as the value has a fixed size.
    for (int i = 0; i < 16; ++i) f.b.push_back(uint8_t(i));
    f.W(41);
    f.Name("x");
    f.W(20);
    f.W(11);
    f.Name("Frame");
    f.Name("Bone");
    f.W(10);
    f.Name("FrameTransformMatrix");
    f.W(10);
    f.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25, -1.5, 3, 1});
    f.W(11);
    f.Name("Mesh");
    f.W(10);
    // The vertex count, then nine floats for three positions, then one list holding the face count
    // 1, the corner count 3 and the indices 0, 1, 2. The reader has to take counts and values out
    // of the same list.
    f.Ints({3});
    f.Floats({0, 0, 0, 0, 1, 0, 1, 0, 0});
    f.Ints({1, 3, 0, 1, 2});
    f.Name("MeshMaterialList");
    f.W(10);
    // One material, one face, and material 0 for that face.
    f.Ints({1, 1, 0});
    f.Name("Material");
    f.W(10);
    // Eleven numbers: four of colour, the power 8, and three each for the specular and emissive
    // colours.
    f.Floats({0.2, 0.4, 0.6, 1, 8, 0, 0, 0, 0, 0, 0});
    f.Name("TextureFilename");
    f.W(10);
    f.W(2);
    // The text skin.png has 8 characters, and exactly that many are appended below.
    f.D(8);
    const char* tex = "skin.png";
    f.b.insert(f.b.end(), tex, tex + 8);
    f.D(20);  // the terminator, written as a dword
    // Five closings in a row, from the inside out: texture name, material, material list, mesh and
    // frame.
    f.W(11);
    f.W(11);
    f.W(11);
    f.W(11);
    f.W(11);
    return f.b;
}

TEST(XFile, ReadsBinaryFilesOfBothFloatSizes) {
    for (int floatBytes : {4, 8}) {
        SCOPED_TRACE(floatBytes);
        std::vector<uint8_t> bytes = BinaryFixture(floatBytes);
        XDocument doc;
        XSceneData s;
        std::string error;
        ASSERT_TRUE(XParse(bytes.data(), bytes.size(), doc, &error)) << error;
        ASSERT_TRUE(XSceneFromDocument(doc, s, &error)) << error;
        ASSERT_EQ(s.frames.size(), 1u);
        EXPECT_EQ(s.frames[0].name, "Bone");
        // Each value checked here is either exact in both widths or compared as a float, so one
        // set of expectations fits the 4 and the 8 byte file.
        EXPECT_FLOAT_EQ(s.frames[0].transform.m[3][1], -1.5f);
        ASSERT_EQ(s.frames[0].meshes.size(), 1u);
        const XMeshData& m = s.frames[0].meshes[0];
        EXPECT_EQ(m.positions[1], Vec3(0, 1, 0));
        EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
        ASSERT_EQ(m.materials.size(), 1u);
        EXPECT_FLOAT_EQ(m.materials[0].diffuse[1], 0.4f);
        EXPECT_EQ(m.materials[0].textureFilename, "skin.png");
    }
}

// Sets all the kinds of data the round trip compares, with values that differ from element to
// element so that mixed-up entries show. The parts are copied as they are pushed into their
// parents, so each must be finished before that.
XSceneData SampleScene() {
    XSceneData s;
    s.ticksPerSecond = 160;
    XFrameData root;
    root.name = "Bip01";
    // Rotation times translation leaves 1, 2, 3 as the last row. The sine and cosine parts have no
    // short decimal form, which puts the text writer's precision to the test.
    root.transform = MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
    XFrameData child;
    child.name = "Bip01_Spine";
    child.transform = MatrixTranslation(0, 0.1f, 0);
    XMeshData m;
    m.name = "body";
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // All four vertices share one normal, so the reader has no reason to split any of them, and
    // the positions can be compared one to one.
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.texSets = 2;
    m.tex[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.tex[1] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    m.indices = {0, 3, 2, 0, 2, 1};
    m.faceAttributes = {0, 1};
    XMaterial a, b;
    a.diffuse[0] = 0.25f;
    a.textureFilename = "skin.jpg";
    b.power = 12;
    b.specular[2] = 0.75f;
    m.materials = {a, b};
    m.hasSkin = true;
    m.maxWeightsPerVertex = 2;
    m.maxWeightsPerFace = 4;
    // Over both bones the weights of each vertex add up to 1: vertex 1 has 0.5 and 0.5, vertex 2
    // has 0.25 and 0.75. No vertex has more than two, in line with the limit set above.
    m.bones.push_back({"Bip01", {0, 1, 2}, {1, 0.5f, 0.25f}, MatrixTranslation(-1, -2, -3)});
    m.bones.push_back({"Bip01_Spine", {1, 2, 3}, {0.5f, 0.75f, 1}, MatrixIdentity()});
    child.meshes.push_back(m);
    root.children.push_back(child);
    s.frames.push_back(root);
    XAnimationSetData set;
    set.name = "stand";
    XAnimationData an;
    an.frameName = "Bip01_Spine";
    // At 160 ticks a second, tick 80 is half a second in. The other kinds of key use different
    // ticks and counts, so the lists cannot be swapped unnoticed.
    an.rotation = {{0, QuatIdentity()}, {80, QuatRotationAxis({1, 0, 0}, 0.3f)}};
    an.scale = {{0, {1, 1, 1}}, {80, {1, 2, 1}}};
    an.position = {{0, {0, 0, 0}}, {40, {0, 1, 0}}};
    an.matrix = {{10, MatrixTranslation(4, 5, 6)}};
    set.animations.push_back(an);
    s.animationSets.push_back(set);
    return s;
}

// Compares exactly, with no tolerance: a float written out and read back must be the same number,
// in text as well as in binary.
void ExpectSameMatrix(const Mat4& a, const Mat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
}

TEST(XFile, WriterRoundTripsInBothEncodings) {
    const XSceneData in = SampleScene();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // Both encodings start from the same document, so a failure in only one of them points at
        // that writer or its parser and not at the scene conversion.
        std::vector<uint8_t> bytes = XWrite(XSceneToDocument(in), binary);
        XDocument doc;
        XSceneData out;
        std::string error;
        ASSERT_TRUE(XParse(bytes.data(), bytes.size(), doc, &error)) << error;
        ASSERT_TRUE(XSceneFromDocument(doc, out, &error)) << error;
        EXPECT_EQ(out.ticksPerSecond, 160u);
        ASSERT_EQ(out.frames.size(), 1u);
        EXPECT_EQ(out.frames[0].name, "Bip01");
        ExpectSameMatrix(out.frames[0].transform, in.frames[0].transform);
        ASSERT_EQ(out.frames[0].children.size(), 1u);
        const XMeshData& a = in.frames[0].children[0].meshes[0];
        // Uses at, which throws on an empty list, so a lost mesh ends as a reported failure and
        // not as a read past the end.
        const XMeshData& b = out.frames[0].children[0].meshes.at(0);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.positions, a.positions);
        EXPECT_EQ(b.normals, a.normals);
        EXPECT_EQ(b.texSets, 2);
        for (int s = 0; s < 2; ++s)
            for (size_t i = 0; i < a.tex[s].size(); ++i) {
                // Coordinates are compared one by one for both sets, since a swap of the two sets
                // would leave the sizes equal.
                EXPECT_EQ(b.tex[s][i].x, a.tex[s][i].x);
                EXPECT_EQ(b.tex[s][i].y, a.tex[s][i].y);
            }
        EXPECT_EQ(b.indices, a.indices);
        EXPECT_EQ(b.faceAttributes, a.faceAttributes);
        ASSERT_EQ(b.materials.size(), 2u);
        EXPECT_EQ(b.materials[0].textureFilename, "skin.jpg");
        EXPECT_EQ(b.materials[0].diffuse[0], 0.25f);
        EXPECT_EQ(b.materials[1].power, 12);
        EXPECT_EQ(b.materials[1].specular[2], 0.75f);
        EXPECT_EQ(b.maxWeightsPerVertex, 2u);
        ASSERT_EQ(b.bones.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(b.bones[i].name, a.bones[i].name);
            EXPECT_EQ(b.bones[i].vertices, a.bones[i].vertices);
            EXPECT_EQ(b.bones[i].weights, a.bones[i].weights);
            ExpectSameMatrix(b.bones[i].offset, a.bones[i].offset);
        }
        ASSERT_EQ(out.animationSets.size(), 1u);
        EXPECT_EQ(out.animationSets[0].name, "stand");
        const XAnimationData& ka = in.animationSets[0].animations[0];
        const XAnimationData& kb = out.animationSets[0].animations.at(0);
        EXPECT_EQ(kb.frameName, "Bip01_Spine");
        ASSERT_EQ(kb.rotation.size(), 2u);
        EXPECT_EQ(kb.rotation[1].tick, 80u);
        // Checks x and w because the file stores w first, so the writer and the reader must agree
        // on the reordering.
        EXPECT_EQ(kb.rotation[1].value.x, ka.rotation[1].value.x);
        EXPECT_EQ(kb.rotation[1].value.w, ka.rotation[1].value.w);
        EXPECT_EQ(kb.scale[1].value, ka.scale[1].value);
        EXPECT_EQ(kb.position[1].value, ka.position[1].value);
        ASSERT_EQ(kb.matrix.size(), 1u);
        ExpectSameMatrix(kb.matrix[0].value, ka.matrix[0].value);
    }
}

TEST(XFile, MalformedFilesFailToLoad) {
    const std::string head = "xof 0303txt 0032\n";
    // Three good vertices, closed and ready for the face count. Cases that add to it go wrong only
    // in the part they add.
    const std::string mesh3 = "3; 0;0;0;, 1;0;0;, 0;1;0;; ";
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text breaks one rule and is otherwise well formed, so a check that goes missing shows
    // up under its own name. Some fail while parsing, such as the stray brace; others parse and
    // are refused by the scene stage, such as the face index 3 in a mesh of three vertices.
    const Case cases[] = {
        {"no header", "Frame A { }"},
        {"compressed", "xof 0303tzip0032 Frame A { }"},
        {"missing close brace", head + "Frame A { Frame B { }"},
        {"stray close brace", head + "Frame A { } }"},
        {"unterminated string",
         head + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"a.jpg; } }"},
        {"vertex count beyond the data", head + "Mesh M { 40; 0;0;0;, 1;0;0;; 1; 3;0,1,0;; }"},
        {"face count beyond the data", head + "Mesh M { " + mesh3 + "7; 3;0,1,2;; }"},
        {"face index past the vertex count", head + "Mesh M { " + mesh3 + "1; 3;0,1,3;; }"},
        {"polygon with two corners", head + "Mesh M { " + mesh3 + "1; 2;0,1;; }"},
        {"skin weight past the vertex count",
         head + "Mesh M { " + mesh3 +
             "1; 3;0,1,2;; SkinWeights { \"B\"; 1; 5; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }"},
        {"short skin weights",
         head + "Mesh M { " + mesh3 + "1; 3;0,1,2;; SkinWeights { \"B\"; 3; 0,1,2; 1.0; } }"},
        {"material index out of range", head + "Mesh M { " + mesh3 +
                                            "1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; Material { "
                                            "1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"missing material", head + "Mesh M { " + mesh3 +
                                 "1; 3;0,1,2;; MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; "
                                 "0; 0;0;0;; 0;0;0;; } } }"},
        {"unknown material reference",
         head + "Mesh M { " + mesh3 + "1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; {Nope} } }"},
        {"normals for other faces",
         head + "Mesh M { " + mesh3 +
             "1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
        {"normal index out of range",
         head + "Mesh M { " + mesh3 + "1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 3;0,0,9;; } }"},
        {"texture coordinates for other vertices",
         head + "Mesh M { " + mesh3 + "1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        {"short frame matrix", head + "Frame A { FrameTransformMatrix { 1,0,0; } }"},
        {"unknown key type",
         head + "AnimationSet S { Animation { {A} AnimationKey { 7; 1; 0; 2; 1,2;;; } } }"},
        {"key count beyond the data",
         head + "AnimationSet S { Animation { {A} AnimationKey { 2; 9; 0; 3; 1,2,3;;; } } }"},
        {"zero ticks per second", head + "AnimTicksPerSecond { 0; }"},
    };
    for (const Case& c : cases) {
        XSceneData s;
        EXPECT_FALSE(ParseText(c.text, s)) << c.what;
        // A failure must leave no half-built frames in the result, whichever stage it came from.
        EXPECT_TRUE(s.frames.empty()) << c.what;
    }
}

TEST(XFile, TruncatedFilesFail) {
    XDocument doc = XSceneToDocument(SampleScene());
    // A cut between two top-level objects would leave a valid shorter file. With a single object
    // left, any cut after its start falls inside it and must fail.
    doc.objects.erase(doc.objects.begin(), doc.objects.begin() + 1);  // the frame tree alone
    doc.objects.resize(1);
    for (bool binary : {false, true}) {
        std::vector<uint8_t> bytes = XWrite(doc, binary);
        // In text, blank characters may follow the last closing brace, and cutting those does no
        // harm. The loop below steps back to that brace.
        size_t whole = bytes.size();
        while (bytes[whole - 1] != '}' && !binary) --whole;
        // Binary files are tried up to one byte short of the whole. The lengths start at 18, just
        // past the 16 byte header.
        size_t cut = binary ? bytes.size() : whole - 1;
        // A header alone is an empty file; any cut inside the frame is an error.
        for (size_t n = 18; n < cut; ++n) {
            XDocument out;
            EXPECT_FALSE(XParse(bytes.data(), n, out)) << (binary ? "binary " : "text ") << n;
        }
        XDocument out;
        // The uncut bytes must still parse, or the failures above would prove nothing about the
        // cuts.
        EXPECT_TRUE(XParse(bytes.data(), bytes.size(), out));
    }
}

TEST(XFile, DeepNestingFailsWithoutCrashing) {
    // The braces balance, so depth alone is what has to make this fail. A parser that recursed
    // without a limit could run out of stack instead of returning false.
    std::string text = "xof 0303txt 0032\n";
    for (int i = 0; i < 5000; ++i) text += "Frame {";
    for (int i = 0; i < 5000; ++i) text += "}";
    XSceneData s;
    EXPECT_FALSE(ParseText(text, s));
}

// Records the callbacks; can fail the n-th.
class RecordingAllocator : public IXAllocateHierarchy {
public:
    std::vector<std::string> log;
    // The number of successful calls to let through before one fails; -1 never matches, so nothing
    // fails.
    int failAt = -1;
    int live = 0;

    HResult CreateFrame(const char* name, XFrame** out) override {
        *out = nullptr;
        // Tested before logging, so the log holds only successes: with failAt 2 two entries are
        // written and the third call fails. The out pointer is already null by then.
        if (int(log.size()) == failAt) return kFail;
        log.push_back(std::string("frame:") + name);
        XFrame* f = new XFrame;
        // The name has to be a copy of its own, because DestroyFrame frees it with delete[].
        f->name = XStrDup(name);
        ++live;
        *out = f;
        return kOk;
    }
    HResult CreateMeshContainer(const char* name, const XMeshDataRef* data,
                                const XContainerMaterial*, const void*, uint32_t, const uint32_t*,
                                CXSkinInfo* skin, XMeshContainer** out) override {
        *out = nullptr;
        if (int(log.size()) == failAt) return kFail;
        log.push_back(std::string("mesh:") + name);
        XMeshContainer* c = new XMeshContainer;
        c->name = XStrDup(name);
        c->meshData = *data;
        // Copying the mesh data copies just the pointer, so the container takes a reference of its
        // own. DestroyMeshContainer gives it back.
        data->mesh->AddRef();
        ++live;
        *out = c;
        return kOk;
    }
    HResult DestroyFrame(XFrame* f) override {
        // Frees this one frame and its name; visiting the children and siblings is left to
        // XFrameDestroy.
        delete[] f->name;
        delete f;
        --live;
        return kOk;
    }
    HResult DestroyMeshContainer(XMeshContainer* c) override {
        delete[] c->name;
        // The reference must be released while the container still exists, as the pointer is
        // stored in it.
        c->meshData.mesh->Release();
        delete c;
        --live;
        return kOk;
    }
};

const char* kTree = R"(xof 0303txt 0032
Frame Root {
  Mesh A { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
  Frame Bip01_L_Hand { Mesh C { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }
  Frame D { }
}
)";

TEST(XHierarchy, CallbacksRunInFileOrderAndAFailureEndsTheLoad) {
    ScopedWorkingDir cwd;
    std::string dir = cwd.dir;
    std::string path = "tree.x";
    WriteText(path, kTree);
    // The order is depth first: a frame, then its mesh, then its child frames, each finished
    // before the next sibling starts.
    const std::vector<std::string> order = {"frame:Root", "mesh:A", "frame:Bip01_L_Hand", "mesh:C",
                                            "frame:D"};
    {
        RecordingAllocator alloc;
        XFrame* root = nullptr;
        CXAnimationController* ctrl = nullptr;
        ASSERT_TRUE(Succeeded(
            XLoadMeshHierarchyFromFile(path.c_str(), kMeshManaged, &alloc, &root, &ctrl)));
        EXPECT_EQ(alloc.log, order);
        EXPECT_EQ(ctrl, nullptr);  // no animation sets
        ASSERT_NE(root, nullptr);
        // Finding a frame ignores case, but the stored name keeps the spelling of the file.
        XFrame* hand = XFrameFind(root, "bip01_l_HAND");
        ASSERT_NE(hand, nullptr);
        EXPECT_STREQ(hand->name, "Bip01_L_Hand");
        ASSERT_NE(hand->meshContainer, nullptr);
        EXPECT_STREQ(hand->meshContainer->name, "C");
        // D comes after the hand under the same parent, so it is linked as the hand's sibling and
        // not as its child.
        EXPECT_EQ(hand->sibling, XFrameFind(root, "d"));
        EXPECT_EQ(XFrameFind(root, "Bip01_R_Hand"), nullptr);
        // The frames go back to the allocator that made them; the count of live objects then has
        // to be 0.
        XFrameDestroy(root, &alloc);
        EXPECT_EQ(alloc.live, 0);
    }
    // Lets each of the five callbacks fail in turn, so the cleanup is tried with every possible
    // part of the tree built.
    for (int fail = 0; fail < int(order.size()); ++fail) {
        RecordingAllocator alloc;
        alloc.failAt = fail;
        // The non-null dummy shows that a failed load clears the caller's pointer.
        XFrame* root = reinterpret_cast<XFrame*>(1);
        EXPECT_TRUE(Failed(XLoadMeshHierarchyFromFile(path.c_str(), 0, &alloc, &root, nullptr)))
            << fail;
        EXPECT_EQ(root, nullptr);
        // The log must end right at the failing call. With fail 3 it holds Root, A and the hand,
        // and D is not attempted afterwards.
        EXPECT_EQ(alloc.log, std::vector<std::string>(order.begin(), order.begin() + fail));
        EXPECT_EQ(alloc.live, 0) << "everything built is destroyed again";
    }
    RecordingAllocator alloc;
    XFrame* root = nullptr;
    EXPECT_TRUE(Failed(
        XLoadMeshHierarchyFromFile("missing.x", 0, &alloc, &root, nullptr)));
}

// Thousands of frames, each moved by an animation of one set: every frame must be bound to
// its animation, and the binding must not cost a pass over all sets per frame (a file of this
// size took minutes that way).
TEST(XHierarchy, ManyFramesAreEachBoundToTheirAnimation) {
    ScopedWorkingDir cwd;
    const int kFrames = 6000;
    std::string text = "xof 0303txt 0032\nAnimTicksPerSecond { 10; }\nFrame Root {\n";
    for (int i = 0; i < kFrames; ++i) text += " Frame Bone" + std::to_string(i) + " { }\n";
    text += "}\nAnimationSet Spread {\n";
    // Animations name their frames in lower case while the frames are written as Bone, so the
    // binding must ignore case. Each moves its frame to i, 1, 2, a place that no other frame
    // shares.
    for (int i = 0; i < kFrames; ++i)
        text += " Animation { {bone" + std::to_string(i) + "} AnimationKey { 2; 1; 0;3;" +
                std::to_string(i) + ",1,2;;; } }\n";
    text += "}\n";
    std::string path = "many.x";
    ASSERT_TRUE(WriteText(path, text));
    RecordingAllocator alloc;
    XFrame* root = nullptr;
    CXAnimationController* ctrl = nullptr;
    ASSERT_TRUE(
        Succeeded(XLoadMeshHierarchyFromFile(path.c_str(), kMeshManaged, &alloc, &root, &ctrl)));
    ASSERT_NE(ctrl, nullptr);
    // At 10 ticks a second this is half a tick in. There is a single key, so the position is the
    // key's own at any time; the call is needed to write it into the frames.
    ctrl->AdvanceTime(0.05);
    int moved = 0, i = 0;
    // Siblings are linked in file order, so i also gives the number expected in the name. Frames
    // missing from the list would leave moved below kFrames.
    for (XFrame* f = root->firstChild; f; f = f->sibling, ++i) {
        ASSERT_EQ(f->name, "Bone" + std::to_string(i));
        const Mat4& m = f->transformationMatrix;
        // These comparisons can be exact, as whole numbers up to 5999 have exact float values.
        if (m.m[3][0] == float(i) && m.m[3][1] == 1 && m.m[3][2] == 2) ++moved;
    }
    EXPECT_EQ(moved, kFrames);
    // The controller moves the frames, so it is released before they are destroyed.
    ctrl->Release();
    XFrameDestroy(root, &alloc);
}

TEST(XMesh, ClonesToTheLayoutsTheGameUses) {
    XMeshData d;
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    d.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    d.texSets = 1;
    d.tex[0] = {{0, 0}, {0, 1}, {1, 0}};
    d.indices = {0, 1, 2};
    d.faceAttributes = {0};
    CXMesh* m = CXMesh::FromData(d, kMeshManaged);
    // The layout follows from the data present: normals and one texture set, and no blend weights.
    EXPECT_EQ(m->GetFVF(), kFvfXyz | kFvfNormal | kFvfTex1);
    struct Case {
        uint32_t fvf, stride;
    };
    // A position takes 12 bytes, a normal 12 and a texture set 8, so 0x112 gives 32 and the second
    // set of 0x212 makes it 40. The skinned layout has three weights and four index bytes, 16 in
    // all: 12 + 16 + 12 + 8 = 48.
    for (Case c : {Case{0x212, 40}, Case{0x112, 32}, Case{kFvfXyz, 12},
                   Case{kFvfXyzB4 | kFvfNormal | kFvfTex1 | kFvfLastBetaUByte4, 48}}) {
        CXMesh* clone = nullptr;
        ASSERT_TRUE(Succeeded(m->CloneMeshFVF(kMeshManaged, c.fvf, &clone)));
        EXPECT_EQ(clone->GetNumBytesPerVertex(), c.stride) << std::hex << c.fvf;
        EXPECT_EQ(clone->positions, d.positions);
        EXPECT_EQ(clone->indices, d.indices);
        if (c.fvf & kFvfNormal) {
            EXPECT_EQ(clone->normals, d.normals);
        }
        if (CXMesh::TexSets(c.fvf) == 2) {
            // Vertex 2 is looked at because its first coordinate is 1 in the old set. A new set
            // filled by copying would show 1 instead of 0.
            EXPECT_EQ(clone->tex[0][2].x, 1);  // kept
            EXPECT_EQ(clone->tex[1][2].x, 0);  // new, zero
        }
        clone->Release();
    }
    CXMesh* bad = nullptr;
    // A layout without a position is refused.
    EXPECT_TRUE(Failed(m->CloneMeshFVF(0, kFvfNormal, &bad)));
    m->Release();
}

TEST(XMesh, VertexBytesFollowTheLayout) {
    CXMesh* m = nullptr;
    {
        XMeshData d;
        d.positions = {{1, 2, 3}, {4, 5, 6}};
        d.normals = {{0, 1, 0}, {0, 0, 1}};
        d.texSets = 1;
        d.tex[0] = {{0.25f, 0.5f}, {0.75f, 1}};
        CXMesh* src = CXMesh::FromData(d, 0);
        ASSERT_TRUE(Succeeded(
            src->CloneMeshFVF(0, kFvfXyzB4 | kFvfNormal | kFvfTex2 | kFvfLastBetaUByte4, &m)));
        // The source mesh and its data are gone before the clone is used, so the clone must own
        // its arrays.
        src->Release();
    }
    // Vertex 1 is filled in, not vertex 0, so the checks below also depend on the stride being
    // right.
    m->blendWeights[1] = {0.5f, 0.25f, 0.25f, 0};
    m->blendIndices[1] = {7, 3, 1, 0};
    m->tex[1][1] = {9, 8};
    std::vector<uint8_t> bytes = m->VertexBytes();
    const uint32_t stride = m->GetNumBytesPerVertex();
    // Position 12, three weights 12, palette indices 4, normal 12 and two texture sets of 8 each
    // make 56.
    ASSERT_EQ(stride, 56u);
    ASSERT_EQ(bytes.size(), 2 * stride);
    const uint8_t* v = bytes.data() + stride;
    auto f = [&](size_t offset) {
        float x;
        // Copies the four bytes out, because a byte buffer may not be read as a float through a
        // cast pointer.
        std::memcpy(&x, v + offset, 4);
        return x;
    };
    EXPECT_EQ(f(0), 4);
    EXPECT_EQ(f(8), 6);
    EXPECT_EQ(f(12), 0.5f);  // the weights, all but the last
    EXPECT_EQ(f(20), 0.25f);
    EXPECT_EQ(v[24], 7);  // then the palette indices
    EXPECT_EQ(v[25], 3);
    EXPECT_EQ(f(36), 1);      // normal z
    EXPECT_EQ(f(40), 0.75f);  // first texture set
    EXPECT_EQ(f(48), 9);      // second
    // The device reads the same bytes: float weights, byte palette indices, normal, sets.
    VertexDecl decl = m->Declaration();
    EXPECT_EQ(decl.stride, stride);
    struct Want {
        uint16_t offset;
        VertexType type;
        VertexUsage usage;
    };
    // Offsets grow by the size of the element before: after three weight floats at 12 come the
    // index bytes at 24, then the normal at 28. A mismatch with the bytes checked above would make
    // the device read the wrong fields.
    const Want wants[] = {{0, VertexType::Float3, VertexUsage::Position},
                          {12, VertexType::Float3, VertexUsage::BlendWeight},
                          {24, VertexType::UByte4, VertexUsage::BlendIndices},
                          {28, VertexType::Float3, VertexUsage::Normal},
                          {40, VertexType::Float2, VertexUsage::Tex0},
                          {48, VertexType::Float2, VertexUsage::Tex1}};
    ASSERT_EQ(decl.elements.size(), std::size(wants));
    for (size_t i = 0; i < std::size(wants); ++i) {
        EXPECT_EQ(decl.elements[i].offset, wants[i].offset) << i;
        EXPECT_EQ(decl.elements[i].type, wants[i].type) << i;
        EXPECT_EQ(decl.elements[i].usage, wants[i].usage) << i;
    }
    m->Release();
}

TEST(XMesh, ComputedNormalsFaceTheFront) {
    XMeshData d;
    // A floor quad whose front faces up: clockwise seen from above.
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {5, 5, 5}};
    d.indices = {0, 1, 2, 0, 2, 3};
    CXMesh* m = CXMesh::FromData(d, 0);
    EXPECT_FALSE(m->GetFVF() & kFvfNormal);
    CXMesh* n = nullptr;
    // The data has no normals, so a clone with room for them is made first; the original keeps its
    // layout.
    ASSERT_TRUE(Succeeded(m->CloneMeshFVF(0, m->GetFVF() | kFvfNormal, &n)));
    ASSERT_TRUE(Succeeded(n->ComputeNormals()));
    // With clockwise winding the first triangle's edges from vertex 0 are 0, 0, 1 and 1, 0, 1.
    // Their cross product is 0, 1, 0, which points up.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(n->normals[i].y, 1, 1e-6);
        EXPECT_NEAR(n->normals[i].x, 0, 1e-6);
    }
    // With no face to add to it the sum stays zero, and scaling it to unit length must not divide
    // by that zero.
    EXPECT_EQ(n->normals[4], Vec3(0, 0, 0));  // used by no face
    std::vector<uint32_t> adj = n->GenerateAdjacency();
    // Three entries for each triangle, one per edge in corner order. The shared edge is the third
    // of triangle 0, from 2 to 0, and the first of triangle 1, from 0 to 2, so entry 2 is 1 and
    // entry 3 is 0; the other edges are open.
    EXPECT_EQ(adj, (std::vector<uint32_t>{kNoEntry, kNoEntry, 1, 0, kNoEntry, kNoEntry}));
    m->Release();
    n->Release();
}

TEST(XMesh, LoadsAllMeshesOfAFileIntoOne) {
    ScopedWorkingDir cwd;
    std::string dir = cwd.dir;
    std::string path = "two.x";
    WriteText(path, R"(xof 0303txt 0032
Frame A {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "a.jpg"; } } } }
  Frame B {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
    Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,2,1;;
      MeshMaterialList { 1; 1; 0;; Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "b.jpg"; } } } }
  }
}
)");
    CXMesh* m = nullptr;
    std::vector<XMaterial> mats;
    ASSERT_TRUE(Succeeded(XLoadMeshFromFile(path.c_str(), kMeshManaged, &m, &mats)));
    ASSERT_EQ(m->GetNumVertices(), 6u);
    // Positions are moved into the space of the whole file: x = 1 under frame A's offset of 10
    // gives 11.
    EXPECT_EQ(m->positions[1], Vec3(11, 0, 0));
    EXPECT_EQ(m->positions[4], Vec3(11, 5, 0));  // both frames' offsets
    // The second mesh's vertices come after the first three, so its indices 0, 2, 1 become 3, 5,
    // 4.
    EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2, 3, 5, 4}));
    // Both meshes use their own material 0. The second list is appended after the first, so its
    // faces must now say 1.
    EXPECT_EQ(m->attributes, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[1].textureFilename, "b.jpg");
    m->Release();
}

}  // namespace

namespace {

// Damaged copies of valid files: bytes changed, removed or repeated. Loading them may fail
// or succeed, but must stay within the data (the sanitizer build checks that).
TEST(XFile, DamagedFilesNeverReadOutOfBounds) {
    // Covers both encodings of the sample scene and the hand-written text, which has constructs of
    // its own such as a material by reference.
    std::vector<std::vector<uint8_t>> sources = {
        XWrite(XSceneToDocument(SampleScene()), true),
        XWrite(XSceneToDocument(SampleScene()), false),
        std::vector<uint8_t>(kTextFixture, kTextFixture + std::strlen(kTextFixture))};
    // The fixed seed makes each run apply the same edits, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Drops the low 8 bits, which repeat after a short cycle in this kind of generator and
        // would make the choices by remainder regular.
        return (seed >> 8) & 0xffffff;
    };
    int loaded = 0;
    for (const auto& source : sources) {
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> bytes = source;
            int edits = 1 + int(next() % 4);
            for (int e = 0; e < edits; ++e) {
                // Leaves the 16 byte header alone, so the damage reaches the parser and the file
                // is not turned away at once. The sources are far longer than the header, and at
                // most four bytes are removed, so the remainder is never taken by zero.
                size_t at = 16 + next() % (bytes.size() - 16);
                switch (next() % 3) {
                    case 0:
                        bytes[at] = uint8_t(next());
                        break;
                    case 1:
                        // Removing or repeating a byte shifts all that follows. In binary this
                        // puts lengths and counts out of step with their data.
                        bytes.erase(bytes.begin() + long(at));
                        break;
                    default:
                        // The inserted value is an element of the same vector, which insert has to
                        // handle even when the storage moves.
                        bytes.insert(bytes.begin() + long(at), bytes[at]);
                        break;
                }
            }
            XDocument doc;
            XSceneData scene;
            // Being refused by either stage is a fine outcome; only files that pass both are
            // looked at further.
            if (!XParse(bytes.data(), bytes.size(), doc) || !XSceneFromDocument(doc, scene))
                continue;
            ++loaded;
            // What loads must be consistent enough to build meshes from.
            std::vector<const XFrameData*> frames;
            // Walks the tree with a list of its own and not by recursion. The pointers stay valid
            // because the scene is not changed meanwhile.
            for (const XFrameData& f : scene.frames) frames.push_back(&f);
            while (!frames.empty()) {
                const XFrameData* f = frames.back();
                frames.pop_back();
                for (const XFrameData& c : f->children) frames.push_back(&c);
                for (const XMeshData& m : f->meshes) {
                    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
                    // There is one attribute for each triangle and three indices.
                    ASSERT_EQ(m.faceAttributes.size() * 3, m.indices.size());
                    // Without a material list there is nothing for the attributes to index, so
                    // they are checked only when materials exist.
                    if (!m.materials.empty()) {
                        for (uint32_t a : m.faceAttributes) ASSERT_LT(a, m.materials.size());
                    }
                    CXMesh* mesh = CXMesh::FromData(m, 0);
                    // Goes through the indices once more while matching edges, so a bad index that
                    // passed the checks above could show up here as a read outside the arrays.
                    mesh->GenerateAdjacency();
                    mesh->Release();
                }
            }
        }
    }
    // If every damaged file were refused, the checks in the loop would not run at all and the test
    // would pass without having looked at anything.
    EXPECT_GT(loaded, 0);  // some damage (inside numbers, say) still reads
}

}  // namespace
