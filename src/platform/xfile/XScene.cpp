/*
 * Converts between the generic object tree of an X file and typed scene data, and loads and saves
 * scenes through it. On loading, the file's bytes are parsed into a document, and a Reader indexes
 * its named objects before walking the top level, so that a reference can point forward in the
 * file. Each object's values are taken in order through a Members cursor, and the first failure
 * stops the whole read with one message. On saving, free functions build the node tree from the
 * scene, giving values and text separators in the order the reader takes them. Triangles,
 * per-triangle materials and one normal per vertex are the form that passes between the two
 * halves, whatever polygons the file held.
 */
#include "platform/xfile/XScene.h"

#include "platform/fs/Path.h"
#include "platform/text/Text.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// Takes an object's members in order; any shortfall marks the read as failed.
class Members {
public:
    // Keeps a reference to the node's values, so the node must outlive the cursor.
    explicit Members(const XNode& n) : v(n.values) {}
    size_t Remaining() const { return v.size() - i; }
    bool Ok() const { return ok; }
    // Takes a whole number that fits 32 bits; a fraction is cut off, so 2.7 reads as 2. On a
    // string, a negative or too large number, or the end of the values, it returns 0 and leaves
    // the cursor in place. The failure flag is never cleared, so a caller can read a whole run and
    // test Ok() once at the end.
    uint32_t U() {
        if (!Has() || v[i].kind == XValue::String || v[i].number < 0 ||
            v[i].number > 4294967295.0) {
            ok = false;
            return 0;
        }
        return uint32_t(v[i++].number);
    }
    float F() {
        if (!Has() || v[i].kind == XValue::String) {
            ok = false;
            return 0;
        }
        return float(v[i++].number);
    }
    std::string S() {
        if (!Has() || v[i].kind != XValue::String) {
            ok = false;
            return {};
        }
        return v[i++].text;
    }
    // A count that needs at least perItem values each.
    uint32_t Count(size_t perItem) {
        // The check comes before the caller sizes a vector by the count, so a huge count in a tiny
        // file cannot cause a huge allocation. With 10 values left and 3 per item, 3 is accepted
        // and 4 fails. Dividing what remains, rather than multiplying n, avoids overflow. A failed
        // count is 0, so loops over it do nothing.
        uint32_t n = U();
        if (ok && perItem && n > Remaining() / perItem) ok = false;
        return ok ? n : 0;
    }
    Mat4 Matrix() {
        Mat4 m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.m[r][c] = F();
        return m;
    }
    Vec3 V3() {
        // Separate initialisers run from left to right, which keeps the file order; as arguments
        // of a function call the three reads could run in any order.
        float x = F(), y = F(), z = F();
        return {x, y, z};
    }

private:
    bool Has() {
        if (i < v.size()) return true;
        ok = false;
        return false;
    }
    const std::vector<XValue>& v;
    size_t i = 0;
    bool ok = true;
};

// Size of a subtree: one for each node plus its values. A reference inside it counts as a node and
// is not followed; its target is charged when Follow reaches it.
size_t CountValues(const XNode& n) {
    size_t total = 1 + n.values.size();
    for (const XNode& c : n.children) total += CountValues(c);
    return total;
}

// State of one conversion. The maps and stacks hold pointers into the document's nodes, so the
// document must stay alive and unchanged while the reader is in use. The read methods return false
// on failure, with the reason in `error`.
struct Reader {
    std::string error;
    std::vector<std::pair<std::string, XMaterial>> namedMaterials;
    // Every named object, for references "{ name }"; the first of a name wins.
    std::unordered_map<std::string, const XNode*> named;
    // Top-level frames and meshes that frames take by reference, read only there.
    std::unordered_set<const XNode*> placed;
    std::vector<const XNode*> reading;  // referenced objects being read, against loops
    size_t referenceBudget = 0;         // values that references may still bring in

    // Makes two passes with an explicit stack: the first fills `named` and totals the file's size,
    // the second finds what frames refer to. They can't be merged, since a frame may refer to an
    // object that the first pass has not reached yet.
    void Index(const std::vector<XNode>& objects) {
        std::vector<const XNode*> stack;
        size_t total = 0;
        for (const XNode& n : objects) stack.push_back(&n);
        while (!stack.empty()) {
            const XNode* n = stack.back();
            stack.pop_back();
            total += 1 + n->values.size();
            // A reference carries the name of its target, so indexing it would let the name
            // resolve to the reference itself.
            if (n->isReference) continue;
            if (!n->name.empty()) named.try_emplace(n->name, n);
            for (const XNode& c : n->children) stack.push_back(&c);
        }
        // References may share an object several times over, but not blow a small file up.
        referenceBudget = 4 * total + 65536;
        for (const XNode& n : objects) stack.push_back(&n);
        while (!stack.empty()) {
            const XNode* n = stack.back();
            stack.pop_back();
            for (const XNode& c : n->children) {
                if (!c.isReference) {
                    stack.push_back(&c);
                } else if (n->type == "Frame") {
                    const XNode* target = Resolve(c);
                    // Only references directly inside a frame count here. Without this set, a
                    // top-level mesh that a frame refers to would be read twice, once in that
                    // frame and once on its own.
                    if (target && (target->type == "Frame" || target->type == "Mesh"))
                        placed.insert(target);
                }
            }
        }
    }

    // Gives null for a name that no object bears; callers choose between skipping the reference
    // and failing.
    const XNode* Resolve(const XNode& ref) const {
        auto it = named.find(ref.name);
        return it == named.end() ? nullptr : it->second;
    }

    // Whether a referenced object may be read where it is named: not from within itself, and
    // not beyond what the file's own size allows.
    bool Follow(const XNode& target) {
        // Compares addresses, not names, against the references now open. An object shared by two
        // sibling frames passes, since the first use has been popped by the time of the second.
        for (const XNode* r : reading)
            if (r == &target) return Fail("reference loop at " + target.name);
        // The cost is charged at every use, not once per object. In a file whose total is 1000,
        // the budget is 69536, so a 10000-value mesh can be referenced 6 times and the seventh
        // fails.
        size_t cost = CountValues(target);
        if (cost > referenceBudget) return Fail("references beyond the file's size");
        referenceBudget -= cost;
        return true;
    }

    bool Fail(const std::string& why) {
        // Keeps the first message, which is the one nearest the cause, and returns false so that
        // callers can fail in one statement.
        if (error.empty()) error = why;
        return false;
    }

    // The values run in a fixed order: diffuse, power, specular, emissive. The texture name is a
    // child object and may be absent, in which case the material's own name field is left as it
    // was.
    bool ReadMaterial(const XNode& n, XMaterial& m) {
        Members r(n);
        for (float& c : m.diffuse) c = r.F();
        m.power = r.F();
        for (float& c : m.specular) c = r.F();
        for (float& c : m.emissive) c = r.F();
        if (!r.Ok()) return Fail("short material");
        for (const XNode& c : n.children)
            if (!c.isReference && (c.type == "TextureFilename" || c.type == "TextureFileName")) {
                Members t(c);
                m.textureFilename = t.S();
                if (!t.Ok()) return Fail("bad texture name");
            }
        return true;
    }

    // Expects a fresh mesh, since indices and texture sets are appended. Positions and faces are
    // the node's own values and are read first, because the child objects are checked against
    // their counts. Polygons become triangle fans, while `corners` and `firstTri` remember which
    // triangles each polygon turned into.
    bool ReadMesh(const XNode& n, XMeshData& mesh) {
        mesh.name = n.name;
        Members r(n);
        uint32_t nv = r.Count(3);
        mesh.positions.resize(nv);
        for (Vec3& p : mesh.positions) p = r.V3();
        uint32_t nf = r.Count(1);
        if (!r.Ok()) return Fail("mesh counts beyond the data");
        // Corner lists of the polygons, kept for the normals' face lists.
        std::vector<uint32_t> corners(nf);
        std::vector<uint32_t> firstTri(nf);
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t k = r.Count(1);
            if (!r.Ok() || k < 3) return Fail("bad face");
            corners[f] = k;
            firstTri[f] = uint32_t(mesh.indices.size() / 3);
            // Every triangle of the fan shares the first corner. A quad 4, 5, 6, 7 gives the
            // triangles 4, 5, 6 and 4, 6, 7, so k corners make k - 2 triangles, and k below 3 was
            // refused above because that count would wrap.
            uint32_t first = r.U(), prev = r.U();
            if (first >= nv || prev >= nv) return Fail("face index past the vertex count");
            for (uint32_t c = 2; c < k; ++c) {
                // A value that is no valid index reads as 0 and can pass the range test; the
                // failure flag is then caught at the next face's count or after the loop.
                uint32_t idx = r.U();
                if (idx >= nv) return Fail("face index past the vertex count");
                mesh.indices.insert(mesh.indices.end(), {first, prev, idx});
                prev = idx;
            }
        }
        if (!r.Ok()) return Fail("short face list");
        uint32_t triCount = uint32_t(mesh.indices.size() / 3);
        // Material 0 stands for every triangle until a material list says otherwise.
        mesh.faceAttributes.assign(triCount, 0);
        auto trisOf = [&](uint32_t f) { return corners[f] - 2; };
        std::vector<Vec3> cornerNormals;  // the normal of every triangle corner

        for (const XNode& c : n.children) {
            if (c.isReference) continue;
            if (c.type == "MeshNormals") {
                Members m(c);
                uint32_t nn = m.Count(3);
                std::vector<Vec3> normals(nn);
                for (Vec3& v : normals) v = m.V3();
                // Normals have their own index list, separate from the position indices, but it
                // must have the same number of faces and corners, as it is laid over the same
                // fans.
                uint32_t nfn = m.U();
                if (!m.Ok() || nfn != nf) return Fail("normals do not match the faces");
                cornerNormals.assign(mesh.indices.size(), Vec3{0, 0, 0});
                for (uint32_t f = 0; f < nf; ++f) {
                    uint32_t k = m.U();
                    if (!m.Ok() || k != corners[f]) return Fail("normals do not match the faces");
                    // Corner j of the polygon: 0 starts every triangle of the fan, 1 is the
                    // first triangle's second corner, and j >= 2 ends triangle j - 2 and
                    // (but for the last) begins the next one's edge.
                    uint32_t t = firstTri[f];
                    // For a quad whose first triangle is 5, corner 0 fills slots 15 and 18, corner
                    // 1 slot 16, corner 2 slots 17 and 19, and corner 3 slot 20. That matches the
                    // index order of the triangles 0, 1, 2 and 0, 2, 3.
                    for (uint32_t j = 0; j < k; ++j) {
                        uint32_t ni = m.U();
                        if (!m.Ok() || ni >= nn) return Fail("normal index out of range");
                        const Vec3& v = normals[ni];
                        if (j == 0) {
                            for (uint32_t i = 0; i < k - 2; ++i) cornerNormals[(t + i) * 3] = v;
                        } else if (j == 1) {
                            cornerNormals[t * 3 + 1] = v;
                        } else {
                            cornerNormals[(t + j - 2) * 3 + 2] = v;
                            if (j + 1 < k) cornerNormals[(t + j - 1) * 3 + 1] = v;
                        }
                    }
                }
            } else if (c.type == "MeshTextureCoords") {
                // Sets beyond the second are skipped without being checked. The sets take their
                // slots in the order the file gives them.
                if (mesh.texSets >= 2) continue;
                Members m(c);
                uint32_t nt = m.Count(2);
                if (!m.Ok() || nt != nv)
                    return Fail("texture coordinates do not match the vertices");
                std::vector<Vec2>& set = mesh.tex[mesh.texSets++];
                set.resize(nt);
                for (Vec2& t : set) {
                    t.x = m.F();
                    t.y = m.F();
                }
            } else if (c.type == "MeshMaterialList") {
                Members m(c);
                // Read as a plain number because the materials follow as child objects, not as
                // values in this node. Whether enough of them exist is checked once the children
                // have been read.
                uint32_t nm = m.U();
                uint32_t nfi = m.Count(1);
                if (!m.Ok() || nfi > nf) return Fail("bad material list");
                std::vector<uint32_t> faceMat(nfi);
                for (uint32_t& a : faceMat) {
                    a = m.U();
                    if (a >= nm) return Fail("material index out of range");
                }
                for (uint32_t f = 0; f < nf && nfi; ++f) {
                    // A list shorter than the faces repeats its last entry: with 5 faces and the
                    // list 0, 3 the faces get 0, 3, 3, 3, 3. An empty list leaves everything at 0.
                    // Entries are per polygon, so each one is copied to all triangles of that
                    // polygon's fan.
                    uint32_t a = faceMat[f < nfi ? f : nfi - 1];
                    for (uint32_t t = 0; t < trisOf(f); ++t)
                        mesh.faceAttributes[firstTri[f] + t] = a;
                }
                for (const XNode& mc : c.children) {
                    // Face ids index this vector, so child order is what ties an id to its
                    // material. Children past the declared number are ignored, and too few fail
                    // below.
                    if (mesh.materials.size() == nm) break;
                    XMaterial mat;
                    if (mc.isReference) {
                        bool found = false;
                        for (const auto& [name, named] : namedMaterials)
                            if (name == mc.name) {
                                mat = named;
                                found = true;
                            }
                        // Top-level materials that were already read are tried first; the name
                        // index then covers one declared later in the file or nested in another
                        // object. ReadMaterial follows no references, so this path can't loop.
                        const XNode* declared = found ? nullptr : Resolve(mc);
                        if (declared && declared->type == "Material") {
                            if (!ReadMaterial(*declared, mat)) return false;
                            found = true;
                        }
                        if (!found) return Fail("unknown material " + mc.name);
                    } else if (mc.type == "Material") {
                        if (!ReadMaterial(mc, mat)) return false;
                    } else {
                        continue;
                    }
                    mesh.materials.push_back(mat);
                }
                if (mesh.materials.size() != nm) return Fail("missing materials");
            } else if (c.type == "XSkinMeshHeader") {
                Members m(c);
                mesh.hasSkin = true;
                mesh.maxWeightsPerVertex = m.U();
                mesh.maxWeightsPerFace = m.U();
                m.U();  // the bone count; the SkinWeights objects are counted instead
                if (!m.Ok()) return Fail("bad skin header");
            } else if (c.type == "SkinWeights") {
                Members m(c);
                XSkinBone bone;
                bone.name = m.S();
                // Each influence needs two values, a vertex index and a weight. All the indices
                // come first, then all the weights, then the offset matrix.
                uint32_t count = m.Count(2);
                bone.vertices.resize(count);
                bone.weights.resize(count);
                for (uint32_t& v : bone.vertices) {
                    v = m.U();
                    // SplitByNormals later uses these indices to look up copies without a test of
                    // its own, so the range must hold here.
                    if (m.Ok() && v >= nv) return Fail("skin weight past the vertex count");
                }
                for (float& w : bone.weights) w = m.F();
                bone.offset = m.Matrix();
                if (!m.Ok()) return Fail("bad skin weights");
                mesh.hasSkin = true;
                mesh.bones.push_back(std::move(bone));
            }
        }
        // Must wait until all children are read. The split adds vertices, and texture sets and
        // bones can come after the normals in the file: their data is checked against the file's
        // own vertex count and must be present to be copied.
        if (!cornerNormals.empty()) SplitByNormals(mesh, cornerNormals);
        return true;
    }

    // A vertex whose corners have different normals gets a copy for each further normal,
    // added after the file's vertices with its position, texture coordinates and skin
    // weights, and those corners use the copy.
    static void SplitByNormals(XMeshData& mesh, const std::vector<Vec3>& cornerNormals) {
        const uint32_t nv = uint32_t(mesh.positions.size());
        constexpr uint32_t kNone = 0xffffffffu;
        // For each vertex, the next copy made of it, forming a chain that starts at the file's
        // vertex and ends at kNone. If vertex 4 of 8 meets normals A, B, A, B, the first corner
        // keeps vertex 4, the second adds vertex 8 and links 4 to it, the third stays on 4 and the
        // fourth finds 8.
        std::vector<uint32_t> nextCopy(nv, kNone);
        std::vector<bool> hasNormal(nv, false);
        // A vertex that no face uses keeps this zero normal.
        mesh.normals.assign(nv, Vec3{0, 0, 0});
        // Compares bits, so 0 and -0 count as different normals, while a NaN equals an identical
        // NaN and doesn't produce a new copy at every corner.
        auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        for (size_t s = 0; s < mesh.indices.size(); ++s) {
            // Each slot is visited once and rewritten only after this read, so v is always one of
            // the file's vertices and within hasNormal.
            uint32_t v = mesh.indices[s];
            const Vec3& n = cornerNormals[s];
            if (!hasNormal[v]) {
                hasNormal[v] = true;
                mesh.normals[v] = n;
                continue;
            }
            uint32_t at = v, last = v;
            while (at != kNone && !same(mesh.normals[at], n)) {
                last = at;
                at = nextCopy[at];
            }
            if (at == kNone) {
                at = uint32_t(mesh.positions.size());
                mesh.positions.push_back(mesh.positions[v]);
                // Every per-vertex array must grow together here, or the index `at` would point to
                // different vertices in different arrays. A new per-vertex field in the mesh needs
                // its own copy step too.
                mesh.normals.push_back(n);
                for (int t = 0; t < mesh.texSets; ++t) mesh.tex[t].push_back(mesh.tex[t][v]);
                nextCopy.push_back(kNone);
                nextCopy[last] = at;
            }
            mesh.indices[s] = at;
        }
        for (XSkinBone& bone : mesh.bones) {
            // The count is fixed before the loop because the bone's lists grow inside it; copies
            // added at the end must not be visited as if they were file entries.
            size_t count = bone.vertices.size();
            for (size_t i = 0; i < count; ++i)
                for (uint32_t c = nextCopy[bone.vertices[i]]; c != kNone; c = nextCopy[c]) {
                    bone.vertices.push_back(c);
                    bone.weights.push_back(bone.weights[i]);
                }
        }
    }

    bool ReadFrame(const XNode& n, XFrameData& frame, int depth = 0) {
        // Depth grows through inline and referenced frames alike, which bounds the recursion and
        // so the stack it uses.
        if (depth > kXMaxNesting) return Fail("frames nested too deeply");
        frame.name = n.name;
        for (const XNode& child : n.children) {
            const XNode* target = &child;
            if (child.isReference) {
                target = Resolve(child);
                // A reference to an unknown name or to some other kind of object is skipped, not
                // treated as an error.
                if (!target || (target->type != "Frame" && target->type != "Mesh")) continue;
                if (!Follow(*target)) return false;
            }
            // Inline children are entered as null to keep push and pop paired. A frame read inline
            // that refers to itself is thus followed once, and the loop is caught when the same
            // reference comes up again inside it.
            reading.push_back(child.isReference ? target : nullptr);
            bool ok = ReadFrameChild(*target, frame, depth);
            reading.pop_back();
            if (!ok) return false;
        }
        return true;
    }

    bool ReadFrameChild(const XNode& c, XFrameData& frame, int depth) {
        if (c.type == "FrameTransformMatrix") {
            Members m(c);
            frame.transform = m.Matrix();
            if (!m.Ok()) return Fail("bad frame matrix");
        } else if (c.type == "Frame") {
            // The new child is filled in place. The recursion appends only to the child's own
            // lists, so the reference from back() stays valid throughout.
            frame.children.emplace_back();
            if (!ReadFrame(c, frame.children.back(), depth + 1)) return false;
        } else if (c.type == "Mesh") {
            frame.meshes.emplace_back();
            if (!ReadMesh(c, frame.meshes.back())) return false;
        }
        return true;
    }

    // Collects the keys of one animated frame into separate tracks by key type. The frame is kept
    // by name only and never looked up here, so a name that matches no frame is no error.
    bool ReadAnimation(const XNode& n, XAnimationData& a) {
        for (const XNode& c : n.children) {
            if (c.isReference) {
                a.frameName = c.name;
                continue;
            }
            if (c.type != "AnimationKey") continue;
            Members m(c);
            uint32_t type = m.U();
            // A key holds at least a tick and a value count, hence two values per key; the loop
            // checks that the count suits the type.
            uint32_t keys = m.Count(2);
            if (!m.Ok()) return Fail("bad animation key");
            for (uint32_t k = 0; k < keys; ++k) {
                uint32_t tick = m.U();
                uint32_t count = m.U();
                if (!m.Ok()) return Fail("short animation key");
                if (type == 0 && count == 4) {
                    // The file stores w first, while Quat takes it last.
                    float w = m.F(), x = m.F(), y = m.F(), z = m.F();
                    a.rotation.push_back({tick, Quat{x, y, z, w}});
                } else if (type == 1 && count == 3) {
                    a.scale.push_back({tick, m.V3()});
                } else if (type == 2 && count == 3) {
                    a.position.push_back({tick, m.V3()});
                } else if ((type == 3 || type == 4) && count == 16) {
                    // Matrix types 3 and 4 are read alike into one track; saving writes that track
                    // as type 4.
                    a.matrix.push_back({tick, m.Matrix()});
                } else {
                    return Fail("unknown animation key");
                }
            }
            if (!m.Ok()) return Fail("short animation key");
        }
        return true;
    }

    // Indexing must come first, since the loop needs both `placed` and the names. Object types not
    // listed here are ignored.
    bool ReadTop(const std::vector<XNode>& objects, XSceneData& out) {
        Index(objects);
        for (const XNode& n : objects) {
            if (n.isReference || placed.count(&n)) continue;
            if (n.type == "Material") {
                XMaterial m;
                if (!ReadMaterial(n, m)) return false;
                namedMaterials.emplace_back(n.name, m);
            } else if (n.type == "Frame") {
                out.frames.emplace_back();
                if (!ReadFrame(n, out.frames.back())) return false;
            } else if (n.type == "Mesh") {
                // A mesh outside any frame gets a frame of its own, so users of the scene find
                // every mesh through the frames. Saving it then writes that frame around it.
                XFrameData holder;
                holder.meshes.emplace_back();
                if (!ReadMesh(n, holder.meshes.back())) return false;
                out.frames.push_back(std::move(holder));
            } else if (n.type == "AnimTicksPerSecond" || n.type == "AnimationTicksPerSecond") {
                Members m(n);
                uint32_t t = m.U();
                // Zero is refused, so a loaded rate can be used as a divisor.
                if (!m.Ok() || t == 0) return Fail("bad ticks per second");
                out.ticksPerSecond = t;
            } else if (n.type == "AnimationSet") {
                XAnimationSetData set;
                set.name = n.name;
                for (const XNode& child : n.children) {
                    const XNode* c = child.isReference ? Resolve(child) : &child;
                    if (!c || c->type != "Animation") continue;
                    // Follow is used here for its size budget. ReadAnimation follows no references
                    // itself, so the target needs no entry in `reading`.
                    if (child.isReference && !Follow(*c)) return false;
                    set.animations.emplace_back();
                    if (!ReadAnimation(*c, set.animations.back())) return false;
                }
                out.animationSets.push_back(std::move(set));
            }
        }
        return true;
    }
};

// Text separators: ";" ends a member, "," separates array elements, and the last element's
// own ";" is followed by the array's.
void AddMatrix(XNode& n, const Mat4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) n.AddFloat(m.m[r][c], ",");
    n.EndWith(";;");
}

void AddVec3List(XNode& n, const std::vector<Vec3>& v) {
    n.AddInt(uint32_t(v.size()));
    for (const Vec3& p : v) {
        n.AddFloat(p.x);
        n.AddFloat(p.y);
        n.AddFloat(p.z, ";,");
    }
    // An empty list has no element to close, only the count, so it ends with a single separator.
    n.EndWith(v.empty() ? ";" : ";;");
}

// Writes each triangle as a polygon of 3 corners. Polygons from a loaded file were split into
// fans, so they are saved as triangles.
void AddTriangles(XNode& n, const std::vector<uint32_t>& indices) {
    n.AddInt(uint32_t(indices.size() / 3));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        n.AddInt(3);
        n.AddInt(indices[t], ",");
        n.AddInt(indices[t + 1], ",");
        n.AddInt(indices[t + 2], ";,");
    }
    n.EndWith(indices.size() >= 3 ? ";;" : ";");
}

void AddColor(XNode& n, const float* c, int count) {
    for (int i = 0; i < count; ++i) n.AddFloat(c[i]);
    n.EndWith(";;");
}

XNode MaterialNode(const XMaterial& m) {
    XNode n;
    n.type = "Material";
    AddColor(n, m.diffuse, 4);
    n.AddFloat(m.power);
    AddColor(n, m.specular, 3);
    AddColor(n, m.emissive, 3);
    if (!m.textureFilename.empty()) {
        XNode t;
        t.type = "TextureFilename";
        t.AddString(m.textureFilename);
        n.children.push_back(t);
    }
    return n;
}

void AddList(XNode& n, const std::vector<uint32_t>& v) {
    for (uint32_t x : v) n.AddInt(x, ",");
    n.EndWith(";");
}

// Expects normals, when present, and each texture set to run parallel to the positions, as
// ReadMesh leaves them. Child objects follow the node's own values.
XNode MeshNode(const XMeshData& mesh) {
    XNode n;
    n.type = "Mesh";
    n.name = mesh.name;
    AddVec3List(n, mesh.positions);
    AddTriangles(n, mesh.indices);
    if (!mesh.normals.empty()) {
        XNode nn;
        nn.type = "MeshNormals";
        AddVec3List(nn, mesh.normals);
        // Normals are per vertex, so their index list equals that of the positions. On reading
        // back, each vertex then meets a single normal and no copies are made, which keeps the
        // vertex order.
        AddTriangles(nn, mesh.indices);
        n.children.push_back(std::move(nn));
    }
    // A second set of coordinates is a second coordinates object.
    for (int s = 0; s < mesh.texSets && s < 2; ++s) {
        XNode t;
        t.type = "MeshTextureCoords";
        t.AddInt(uint32_t(mesh.tex[s].size()));
        for (const Vec2& uv : mesh.tex[s]) {
            t.AddFloat(uv.x);
            t.AddFloat(uv.y, ";,");
        }
        t.EndWith(mesh.tex[s].empty() ? ";" : ";;");
        n.children.push_back(std::move(t));
    }
    // Without materials no list is written, so the face ids are not saved and read back as 0.
    if (!mesh.materials.empty()) {
        XNode ml;
        ml.type = "MeshMaterialList";
        ml.AddInt(uint32_t(mesh.materials.size()));
        // One entry per triangle, which matches the face count written above because every
        // triangle is saved as its own face.
        ml.AddInt(uint32_t(mesh.faceAttributes.size()));
        AddList(ml, mesh.faceAttributes);
        for (const XMaterial& m : mesh.materials) ml.children.push_back(MaterialNode(m));
        n.children.push_back(std::move(ml));
    }
    if (mesh.hasSkin) {
        XNode h;
        h.type = "XSkinMeshHeader";
        h.AddInt(mesh.maxWeightsPerVertex);
        h.AddInt(mesh.maxWeightsPerFace);
        h.AddInt(uint32_t(mesh.bones.size()));
        n.children.push_back(std::move(h));
        for (const XSkinBone& b : mesh.bones) {
            XNode w;
            w.type = "SkinWeights";
            w.AddString(b.name);
            // This one count covers both lists below, so a bone's vertices and weights must have
            // equal length.
            w.AddInt(uint32_t(b.vertices.size()));
            AddList(w, b.vertices);
            for (float f : b.weights) w.AddFloat(f, ",");
            w.EndWith(";");
            AddMatrix(w, b.offset);
            n.children.push_back(std::move(w));
        }
    }
    return n;
}

// Objects that were shared by reference are separate copies in the scene data, so each use is
// written out in full.
XNode FrameNode(const XFrameData& f) {
    XNode n;
    n.type = "Frame";
    n.name = f.name;
    XNode m;
    m.type = "FrameTransformMatrix";
    AddMatrix(m, f.transform);
    n.children.push_back(std::move(m));
    for (const XMeshData& mesh : f.meshes) n.children.push_back(MeshNode(mesh));
    for (const XFrameData& c : f.children) n.children.push_back(FrameNode(c));
    return n;
}

template <typename T, typename Put>
void AddKeys(XNode& anim, uint32_t type, const std::vector<XKey<T>>& keys, uint32_t count,
             Put put) {
    // An empty track is left out entirely. For the others, `type` and `count` must be a pair
    // ReadAnimation accepts, and `put` must write exactly `count` values, or the reader would take
    // the next key from the wrong place.
    if (keys.empty()) return;
    XNode k;
    k.type = "AnimationKey";
    k.AddInt(type);
    k.AddInt(uint32_t(keys.size()));
    for (const XKey<T>& key : keys) {
        k.AddInt(key.tick);
        k.AddInt(count);
        put(k, key.value);
        k.EndWith(";;,");
    }
    k.EndWith(";;;");
    anim.children.push_back(std::move(k));
}

}  // namespace

bool XSceneFromDocument(const XDocument& doc, XSceneData& out, std::string* error) {
    // `out` is emptied at the start and again on failure, so a caller never sees old contents or a
    // half-read scene. `error` may be null.
    out = XSceneData{};
    Reader reader;
    if (!reader.ReadTop(doc.objects, out)) {
        if (error) *error = reader.error;
        out = XSceneData{};
        return false;
    }
    return true;
}

// Materials are written inside each mesh rather than as shared top-level objects, so no material
// references need resolving on loading.
XDocument XSceneToDocument(const XSceneData& scene) {
    XDocument doc;
    XNode ticks;
    ticks.type = "AnimTicksPerSecond";
    // Must not be 0, as ReadTop refuses such a file.
    ticks.AddInt(scene.ticksPerSecond);
    doc.objects.push_back(ticks);
    for (const XFrameData& f : scene.frames) doc.objects.push_back(FrameNode(f));
    for (const XAnimationSetData& set : scene.animationSets) {
        XNode s;
        s.type = "AnimationSet";
        s.name = set.name;
        for (const XAnimationData& a : set.animations) {
            XNode an;
            an.type = "Animation";
            XNode ref;
            ref.isReference = true;
            ref.name = a.frameName;
            an.children.push_back(ref);
            // Writes w first to match the order in which ReadAnimation takes it.
            AddKeys(an, 0, a.rotation, 4, [](XNode& k, const Quat& q) {
                k.AddFloat(q.w, ",");
                k.AddFloat(q.x, ",");
                k.AddFloat(q.y, ",");
                k.AddFloat(q.z, ",");
            });
            auto v3 = [](XNode& k, const Vec3& v) {
                k.AddFloat(v.x, ",");
                k.AddFloat(v.y, ",");
                k.AddFloat(v.z, ",");
            };
            AddKeys(an, 1, a.scale, 3, v3);
            AddKeys(an, 2, a.position, 3, v3);
            AddKeys(an, 4, a.matrix, 16, [](XNode& k, const Mat4& m) {
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) k.AddFloat(m.m[r][c], ",");
            });
            s.children.push_back(std::move(an));
        }
        doc.objects.push_back(std::move(s));
    }
    return doc;
}

// If the file can't be read or parsed, `out` keeps its previous contents; if the parsed document
// is no valid scene, it is left empty.
bool XLoadScene(const std::string& gamePath, XSceneData& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!FsReadFile(gamePath, bytes, FileKind::Mesh)) {
        if (error) *error = "cannot read " + gamePath;
        return false;
    }
    XDocument doc;
    if (!XParse(bytes.data(), bytes.size(), doc, error)) return false;
    return XSceneFromDocument(doc, out, error);
}

// The result tells only whether the write succeeded; the scene itself is not checked for indices
// or counts that the reader would refuse.
bool XSaveScene(const std::string& gamePath, const XSceneData& scene, bool binary) {
    std::vector<uint8_t> bytes = XWrite(XSceneToDocument(scene), binary);
    return FsWriteFileAtomic(gamePath, bytes.data(), bytes.size());
}
