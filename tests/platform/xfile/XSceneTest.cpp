/*
 * Feeds small .x documents, held as strings, through the parser and scene builder, then checks the
 * frames, meshes, materials and skin weights that come out. The first tests cover names in braces,
 * which pull a mesh or frame declared elsewhere into the frame that names it, and the inputs where
 * following such names must fail. The later ones cover normals listed per face corner, which may
 * force one position to become several vertices. Where a test runs in both encodings, the binary
 * bytes are made from the same text by parsing and rewriting it, so both runs share one set of
 * expectations.
 */
#include "platform/xfile/XData.h"
#include "platform/xfile/XScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Succeeds only if both stages do; a document that fails to parse never reaches the scene builder.
// Both stages report through the same optional error string.
bool Read(const std::vector<uint8_t>& bytes, XSceneData& scene, std::string* error = nullptr) {
    XDocument doc;
    return XParse(bytes.data(), bytes.size(), doc, error) && XSceneFromDocument(doc, scene, error);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The same file in the binary encoding.
std::vector<uint8_t> AsBinary(const std::string& text) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A failed parse is recorded against the test and the write still runs.
    XDocument doc;
    std::vector<uint8_t> bytes = Bytes(text);
    EXPECT_TRUE(XParse(bytes.data(), bytes.size(), doc));
    return XWrite(doc, true);
}

// Hand stands at the top level and belongs to Arm only through the name in braces. Its material is
// named the same way.
const char* kMeshByReference = R"(xof 0303txt 0032
Material Skin { 1;0.5;0.25;1;; 4; 0;0;0;; 0;0;0;; }
Mesh Hand { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; {Skin} } }
Frame Arm {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }
  { Hand }
}
)";

const char* kFrameByReference = R"(xof 0303txt 0032
Frame Wrist {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-2.0,0,1;; }
  Mesh Glove { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
}
Frame Arm { { Wrist } }
)";

TEST(XSceneReferences, AFrameTakesTheMeshOrFrameItNames) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        {
            XSceneData s;
            std::string error;
            ASSERT_TRUE(
                Read(binary ? AsBinary(kMeshByReference) : Bytes(kMeshByReference), s, &error))
                << error;
            // The mesh is where the frame names it, not at the origin in a frame of its own.
            ASSERT_EQ(s.frames.size(), 1u);
            EXPECT_EQ(s.frames[0].name, "Arm");
            // The matrix is listed row by row, so 5,6,7,1 is row 3 and the 7 lands in column 2.
            EXPECT_FLOAT_EQ(s.frames[0].transform.m[3][2], 7.0f);
            ASSERT_EQ(s.frames[0].meshes.size(), 1u);
            const XMeshData& m = s.frames[0].meshes[0];
            EXPECT_EQ(m.name, "Hand");
            EXPECT_EQ(m.positions.size(), 3u);
            ASSERT_EQ(m.materials.size(), 1u);
            // Third number of Skin's colour, which shows that the name inside the material list
            // was resolved too.
            EXPECT_FLOAT_EQ(m.materials[0].diffuse[2], 0.25f);
        }
        {
            XSceneData s;
            std::string error;
            ASSERT_TRUE(
                Read(binary ? AsBinary(kFrameByReference) : Bytes(kFrameByReference), s, &error))
                << error;
            // Wrist is declared at the top level but must appear only beneath Arm, so one root is
            // left, not two.
            ASSERT_EQ(s.frames.size(), 1u);
            EXPECT_EQ(s.frames[0].name, "Arm");
            ASSERT_EQ(s.frames[0].children.size(), 1u);
            const XFrameData& wrist = s.frames[0].children[0];
            EXPECT_EQ(wrist.name, "Wrist");
            EXPECT_FLOAT_EQ(wrist.transform.m[3][1], -2.0f);
            ASSERT_EQ(wrist.meshes.size(), 1u);
            EXPECT_EQ(wrist.meshes[0].name, "Glove");
        }
    }
}

TEST(XSceneReferences, LoopsAndRunawayReferencesFail) {
    // No loop here, only growth: each frame names the next one twice, so expanding F0 in full
    // would give 2^40 copies of F40. A check for loops alone would not stop it.
    std::string doubling = "xof 0303txt 0032\nFrame F40 { }\n";
    for (int i = 39; i >= 0; --i)
        doubling += "Frame F" + std::to_string(i) + " { {F" + std::to_string(i + 1) + "} {F" +
                    std::to_string(i + 1) + "} }\n";
    // In order: a frame that names itself, a loop that closes through a nested frame (A to B to C
    // to A), and the doubling chain.
    const std::string cases[] = {
        "xof 0303txt 0032\nFrame Root { { A } }\nFrame A { { A } }\n",
        "xof 0303txt 0032\nFrame Root { { A } }\nFrame A { { B } }\nFrame B { Frame C { { A } } "
        "}\n",
        doubling,
    };
    for (const std::string& text : cases) {
        // Cut short because the doubling text runs to 41 frames.
        SCOPED_TRACE(text.substr(0, 80));
        XSceneData s;
        EXPECT_FALSE(Read(Bytes(text), s));
    }
    // A name nothing declares is passed over, as before.
    XSceneData s;
    ASSERT_TRUE(Read(Bytes("xof 0303txt 0032\nFrame A { { Nowhere } }\n"), s));
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_TRUE(s.frames[0].meshes.empty());
}

// A cube of 8 corners whose 6 faces each have their own normal.
const char* kCube = R"(xof 0303txt 0032
Mesh Cube {
  8;
  0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;;
  6;
  4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;2,3,7,6;, 4;0,4,7,3;, 4;1,2,6,5;;
  MeshNormals { 6; 0;0;-1.0;, 0;0;1;, 0;-1.0;0;, 0;1;0;, -1.0;0;0;, 1;0;0;;
    6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;; }
  MeshTextureCoords { 8; 0;0;, 1;0;, 1;1;, 0;1;, 0;0;, 1;0;, 1;1;, 0.25;0.75;; }
  XSkinMeshHeader { 1; 1; 1; }
  SkinWeights { "Bone"; 2; 0, 7; 0.5, 0.25; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
}
)";

TEST(XSceneNormals, CornersWithDifferentNormalsGetVerticesOfTheirOwn) {
    // In the order of the cube's faces; face i uses normal i at all four corners.
    const Vec3 faceNormal[6] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        XSceneData s;
        std::string error;
        ASSERT_TRUE(Read(binary ? AsBinary(kCube) : Bytes(kCube), s, &error)) << error;
        const XMeshData& m = s.frames.at(0).meshes.at(0);
        // Each corner is shared by three faces: three vertices each, the file's first.
        ASSERT_EQ(m.positions.size(), 24u);
        ASSERT_EQ(m.normals.size(), 24u);
        ASSERT_EQ(m.tex[0].size(), 24u);
        // Corner 6 keeps its index from the file, so added vertices must come after the first
        // eight.
        EXPECT_EQ(m.positions[6], Vec3(1, 1, 1));
        EXPECT_EQ(m.normals[0], faceNormal[0]);
        // Six quads, two triangles each, three indices per triangle.
        ASSERT_EQ(m.indices.size(), 36u);
        const Vec3 corner[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        // Each quad a,b,c,d is split as a fan into a,b,c and a,c,d: face 0 is 0,3,2,1 and gives
        // 0,3,2 and 0,2,1.
        const uint32_t fileIndex[6][6] = {{0, 3, 2, 0, 2, 1}, {4, 5, 6, 4, 6, 7},
                                          {0, 1, 5, 0, 5, 4}, {2, 3, 7, 2, 7, 6},
                                          {0, 4, 7, 0, 7, 3}, {1, 2, 6, 1, 6, 5}};
        for (int face = 0; face < 6; ++face)
            for (int c = 0; c < 6; ++c) {
                // May be a copy numbered 8 or above, so the checks compare the position and normal
                // it leads to, not the index itself.
                uint32_t v = m.indices[face * 6 + c];
                ASSERT_LT(v, 24u);
                EXPECT_EQ(m.normals[v], faceNormal[face]) << face << " " << c;
                EXPECT_EQ(m.positions[v], corner[fileIndex[face][c]]) << face << " " << c;
            }
        // The copies keep the texture coordinates and the skin weights of their corner.
        ASSERT_EQ(m.bones.size(), 1u);
        const XSkinBone& bone = m.bones[0];
        // The file weights two corners, 0 and 7, and each now stands for three vertices.
        ASSERT_EQ(bone.vertices.size(), 6u);
        ASSERT_EQ(bone.weights.size(), 6u);
        int atFirst = 0, atLast = 0;
        // Entries are told apart by position, so the order in which copies were added to the bone
        // does not matter.
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            uint32_t v = bone.vertices[i];
            if (m.positions[v] == corner[0]) {
                ++atFirst;
                EXPECT_FLOAT_EQ(bone.weights[i], 0.5f);
            } else {
                ASSERT_EQ(m.positions[v], corner[7]);
                ++atLast;
                EXPECT_FLOAT_EQ(bone.weights[i], 0.25f);
                // No other corner has 0.25;0.75, so a copy that took its coordinates from
                // elsewhere would show.
                EXPECT_FLOAT_EQ(m.tex[0][v].x, 0.25f);
                EXPECT_FLOAT_EQ(m.tex[0][v].y, 0.75f);
            }
        }
        // The total of six alone would also allow an uneven split such as five and one.
        EXPECT_EQ(atFirst, 3);
        EXPECT_EQ(atLast, 3);
    }
}

TEST(XSceneNormals, CornersWhoseNormalsAgreeStayShared) {
    // Two triangles of a quad, with a normal listed for every corner; all of them agree.
    const char* quad = R"(xof 0303txt 0032
Mesh Quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;
  MeshNormals { 6; 0;0;1;, 0;0;1;, 0;0;1;, 0;0;1;, 0;0;1;, 0;0;1;; 2; 3;0,1,2;, 3;3,4,5;; } }
)";
    XSceneData s;
    ASSERT_TRUE(Read(Bytes(quad), s));
    const XMeshData& m = s.frames.at(0).meshes.at(0);
    EXPECT_EQ(m.positions.size(), 4u);
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    for (const Vec3& n : m.normals) EXPECT_EQ(n, Vec3(0, 0, 1));
}

}  // namespace
