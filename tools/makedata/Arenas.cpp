// The eight arenas: their static halls and yards with baked lightmaps, the movable props, the
// weapons lying about, light, fog, particle emitters and sounds, written as arena files.
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "engine/physics/PhysObject.h"
#include "game/ArenaFile.h"
#include "makedata/ArenaMesh.h"
#include "makedata/ArenaTextures.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

// Turns an offset about the vertical axis by the same yaw that Object gives a prop, so that parts
// placed separately, such as a cart's wheels, line up with the turned body.
Vec3 Rot(float yaw, Vec3 v) {
    return Vec3TransformNormal(v, MatrixRotationY(yaw));
}

// The shared movable props and the fence panel.
bool WriteProps(const std::string& dir) {
    // Throughout, the write call stands before "&& ok". The other way round, the first failure
    // would short-circuit the later calls and leave their files unwritten.
    bool ok = true;
    for (Surface s : {Surface::CrateWood, Surface::Rust, Surface::SteelPlate, Surface::Rubber,
                      Surface::Plastic, Surface::ChainLink})
        ok = WriteSurface(dir, "Meshes/Dynamic/" + SurfaceFile(s), s) && ok;
    // The shopping cart's mesh is saved in this second folder and names its materials by bare file
    // name, as the others do, so the two surfaces it uses are written here as well.
    ok = WriteSurface(dir, "Meshes/Parking/Dynamic/" + SurfaceFile(Surface::ChainLink),
                      Surface::ChainLink) &&
         ok;
    ok = WriteSurface(dir, "Meshes/Parking/Dynamic/" + SurfaceFile(Surface::SteelPlate),
                      Surface::SteelPlate) &&
         ok;

    // A cube of 0.8 m about its own centre. Arena::Crate relies on that: it lifts the object by
    // 0.4 m and gives it a physics box of 0.8 m a side.
    MeshBuilder crate("skrzynka");
    crate.Box({-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f},
              crate.Material(SurfaceFile(Surface::CrateWood)), 0.8f);
    ok = SaveMesh(dir, "Meshes/Dynamic/skrzynka.x", crate.mesh) && ok;

    // The body runs from -0.45 to 0.45, so Arena::Barrel places the centre at 0.45 to stand it on
    // the floor. The two thin cylinders are hoops, 1 cm wider than the body so that they show.
    MeshBuilder barrel("beczka");
    int rust = barrel.Material(SurfaceFile(Surface::Rust));
    barrel.Cylinder({0, -0.45f, 0}, 0.29f, 0.9f, 14, rust, 0.9f);
    barrel.Cylinder({0, -0.2f, 0}, 0.3f, 0.04f, 14, rust, 0.9f);
    barrel.Cylinder({0, 0.16f, 0}, 0.3f, 0.04f, 14, rust, 0.9f);
    ok = SaveMesh(dir, "Meshes/Dynamic/beczka.x", barrel.mesh) && ok;

    // The deck is centred on y = 0 and the push handle rises at the low x end. Arena::Cart repeats
    // these measures in its two physics boxes, so a change here has to be made there too.
    MeshBuilder frame("wozek_rama");
    int steel = frame.Material(SurfaceFile(Surface::SteelPlate));
    frame.Box({-0.6f, -0.04f, -0.35f}, {0.6f, 0.04f, 0.35f}, steel, 0.6f);
    frame.Box({-0.6f, 0.04f, -0.35f}, {0.6f, 0.16f, -0.32f}, steel, 0.6f);
    frame.Box({-0.6f, 0.04f, 0.32f}, {0.6f, 0.16f, 0.35f}, steel, 0.6f);
    frame.Box({-0.64f, 0.04f, -0.3f}, {-0.6f, 0.85f, -0.26f}, steel, 0.6f);
    frame.Box({-0.64f, 0.04f, 0.26f}, {-0.6f, 0.85f, 0.3f}, steel, 0.6f);
    frame.Box({-0.66f, 0.8f, -0.3f}, {-0.6f, 0.86f, 0.3f}, steel, 0.6f);
    ok = SaveMesh(dir, "Meshes/Dynamic/wozek_rama.x", frame.mesh) && ok;

    // The radius of 0.12 is repeated in Arena::Cart, both as the wheel's height above the floor
    // and as the radius of its physics sphere.
    MeshBuilder wheel("wozek_kolko");
    wheel.Wheel({0, 0, 0}, 0.12f, 0.06f, 12, wheel.Material(SurfaceFile(Surface::Rubber)), 0.4f);
    ok = SaveMesh(dir, "Meshes/Dynamic/wozek_kolko.x", wheel.mesh) && ok;

    MeshBuilder tyre("opona");
    tyre.Cylinder({0, -0.12f, 0}, 0.36f, 0.24f, 16, tyre.Material(SurfaceFile(Surface::Rubber)),
                  0.5f);
    ok = SaveMesh(dir, "Meshes/Dynamic/opona.x", tyre.mesh) && ok;

    // A shopping cart: a wire basket on a low frame.
    MeshBuilder cart("wozek_siatka");
    int wire = cart.Material(SurfaceFile(Surface::ChainLink));
    int bar = cart.Material(SurfaceFile(Surface::SteelPlate));
    // Bit 8 is the top face, and masking it out of the six leaves the basket open. The same box is
    // then added again turned inside out, so that the wire is seen from within as well as from
    // outside.
    cart.Box({-0.45f, 0.1f, -0.28f}, {0.45f, 0.55f, 0.28f}, wire, 0.3f, 63 & ~8u);
    cart.Box({-0.45f, 0.1f, -0.28f}, {0.45f, 0.55f, 0.28f}, wire, 0.3f, 63 & ~8u, true);
    cart.Box({-0.45f, -0.3f, -0.25f}, {0.45f, -0.27f, 0.25f}, bar, 0.5f);
    for (float x : {-0.42f, 0.42f})
        for (float z : {-0.24f, 0.24f})
            cart.Box({x - 0.015f, -0.3f, z - 0.015f}, {x + 0.015f, 0.1f, z + 0.015f}, bar, 0.5f);
    // The handle sticks out past the low x end of the basket, which is why the upper physics box
    // in ShopCart reaches from -0.55 to 0.45 rather than lying centred.
    cart.Box({-0.55f, 0.55f, -0.26f}, {-0.5f, 0.6f, 0.26f}, bar, 0.5f);
    ok = SaveMesh(dir, "Meshes/Parking/Dynamic/wozek_siatka.X", cart.mesh) && ok;

    // The fence panel that keeps fighters inside open arenas: posts and chain link.
    MeshBuilder fence("Wall");
    int link = fence.Material(SurfaceFile(Surface::ChainLink));
    int post = fence.Material(SurfaceFile(Surface::SteelPlate));
    // Only the two broad faces across z are built, one for each side of the fence. The panel is 3
    // m wide about its middle with its foot at y = 0, and the arenas space their panels by that
    // width.
    fence.Box({-1.5f, 0.1f, -0.01f}, {1.5f, 2.3f, 0.01f}, link, 1.0f, 16 | 32);
    for (float x : {-1.5f, 1.5f})
        fence.Box({x - 0.04f, 0, -0.04f}, {x + 0.04f, 2.4f, 0.04f}, post, 0.5f);
    fence.Box({-1.5f, 2.28f, -0.03f}, {1.5f, 2.34f, 0.03f}, post, 0.5f);
    // One lightmap serves the panel wherever it is placed and however it is turned, so it is baked
    // with plain ambient and sun, without lamps or occluders of any one arena.
    ArenaLighting even;
    even.ambient = {0.75f, 0.75f, 0.75f};
    even.sun = true;
    even.toSun = Vec3Normalize({0.3f, 1, -0.4f});
    even.sunColour = {0.3f, 0.3f, 0.28f};
    ok = SaveLightmapped(dir, "Meshes/Dynamic/Wall.x", fence.mesh, "Wall_lm.jpg", even, 128) && ok;
    return ok;
}

// Collects one arena and writes it. Geometry added through the helpers is merged by role: shell
// for floor and walls, fixtures for what casts shadows, deco for what does not. Props become
// object records in the order they are added, linked to shapes and joints by id. The baked
// lighting is copied only in Write, so lamps and occluders may be added in any order before it.
class Arena {
public:
    Arena(std::string dir, std::string file, std::string folder)
        : dir(std::move(dir)), file(std::move(file)), folder(std::move(folder)) {}

    // Looks up a material in a mesh and notes the surface as used. Write puts out textures for the
    // noted surfaces alone, so a material added to a mesh directly must be noted by hand, as Sky
    // does.
    int M(MeshBuilder& b, Surface s) {
        used.insert(s);
        return b.Material(SurfaceFile(s));
    }
    // A room's inside: floor, walls and, indoors, a ceiling.
    void Room(Vec3 lo, Vec3 hi, Surface floorS, Surface wallS, Surface ceilingS, bool roof,
              float floorTile, float wallTile) {
        // The last argument turns the box inside out, to be seen from within. In the face mask 4
        // is the bottom, 8 the top, 1 and 2 the two x sides, 16 and 32 the two z sides. Three
        // passes over one box are needed because each takes a single material.
        shell.Box(lo, hi, M(shell, floorS), floorTile, 4, true);
        shell.Box(lo, hi, M(shell, wallS), wallTile, 1 | 2 | 16 | 32, true);
        // Without a roof the ceiling surface is ignored and its texture is not noted as used. With
        // one, the ceiling shares the walls' tile size.
        if (roof) shell.Box(lo, hi, M(shell, ceilingS), wallTile, 8, true);
    }
    // The sky over the place, walled round from lo.x, lo.z to hi.x, hi.z and up to hi.y, far
    // enough out that every view the camera can take past the walls ends on something.
    void Sky(Vec3 lo, Vec3 hi) {
        // The bottom face is left out, since the ground covers it, and the box starts at y = -1
        // whatever lo.y says, so that no gap shows at the horizon. The tile size equals the width
        // along x.
        MeshBuilder sky("sky");
        sky.Box({lo.x, -1, lo.z}, {hi.x, hi.y, hi.z}, sky.Material(SurfaceFile(Surface::Sky)),
                hi.x - lo.x, 1 | 2 | 8 | 16 | 32, true);
        used.insert(Surface::Sky);
        // Full ambient and no lamps or sun: the sky keeps its own brightness and takes no shadows
        // from the arena. With nothing to resolve, a lightmap of size 64 is enough.
        ArenaLighting bright;
        bright.ambient = {1, 1, 1};
        statics.push_back({"sky", sky.mesh, bright, 64});
    }
    // The yard a hall stands in, seen when the camera looks past or over its walls.
    void Grounds(Surface ground, float tile, Vec3 lo, Vec3 hi) {
        MeshBuilder yard("yard");
        // The slab's top lies 2 cm under y = 0, so it does not fight with the hall's own floor
        // where the two overlap. Only x and z of the corners are used here; the height goes on to
        // Sky.
        yard.Box({lo.x, -0.03f, lo.z}, {hi.x, -0.02f, hi.z}, M(yard, ground), tile, 8);
        // The yard has daylight of its own rather than the arena's lighting, so the hall's lamps
        // and occluders have no effect on it.
        ArenaLighting day;
        day.ambient = {0.5f, 0.5f, 0.52f};
        day.sun = true;
        day.toSun = Vec3Normalize({-0.5f, 0.8f, -0.35f});
        day.sunColour = {0.4f, 0.38f, 0.34f};
        statics.push_back({"yard", yard.mesh, day, 64});
        Sky(lo, hi);
    }
    // Fixtures cast baked shadows and block fighters and props.
    void Solid(Vec3 lo, Vec3 hi, Surface s, float tile = 1, unsigned faces = 63) {
        fixtures.Box(lo, hi, M(fixtures, s), tile, faces);
        lighting.occluders.push_back({lo, hi});
    }
    void Cylinder(Vec3 base, float r, float h, Surface s, float tile = 1) {
        fixtures.Cylinder(base, r, h, 12, M(fixtures, s), tile);
        // Occluders are boxes, so the cylinder is stood in for by a square of half side 0.8 r,
        // between the inscribed and the enclosing one. For r = 0.5 the sides lie at 0.4 and the
        // corners at about 0.57 from the axis, which keeps the shadow near the round one in width.
        lighting.occluders.push_back({{base.x - r * 0.8f, base.y, base.z - r * 0.8f},
                                      {base.x + r * 0.8f, base.y + h, base.z + r * 0.8f}});
    }
    // A car: body, cabin with its glass, four wheels; lengthwise along x or z.
    void Car(Vec3 at, bool alongX, Surface paint) {
        // Measures are given for a car along x. For one along z the x and z of both corners are
        // swapped, which keeps the low corner low and the high one high; turning them by an angle
        // could exchange the two.
        auto box = [&](Vec3 lo, Vec3 hi) {
            return alongX ? std::pair{at + lo, at + hi}
                          : std::pair{at + Vec3{lo.z, lo.y, lo.x}, at + Vec3{hi.z, hi.y, hi.x}};
        };
        // The body's underside at 0.28 and the cabin roof at 1.38 set how high one car sits on
        // another: the scrapyard computes its stacking step from the same two numbers.
        auto [blo, bhi] = box({-2.1f, 0.28f, -0.87f}, {2.1f, 0.85f, 0.87f});
        Solid(blo, bhi, paint, 4.2f);
        auto [clo, chi] = box({-1.0f, 0.85f, -0.8f}, {1.1f, 1.38f, 0.8f});
        Solid(clo, chi, Surface::CarGlass, 1.1f);
        // Wheels go straight into the mesh and add no occluder; the car's baked shadow comes from
        // body and cabin. Their centre height equals their radius, so they touch the ground.
        int rubber = M(fixtures, Surface::Rubber);
        for (float dx : {-1.35f, 1.35f})
            for (float dz : {-0.8f, 0.8f}) {
                Vec3 w = alongX ? Vec3{dx, 0.32f, dz} : Vec3{dz, 0.32f, dx};
                fixtures.Wheel(at + w, 0.32f, 0.2f, 10, rubber, 0.6f, !alongX);
            }
    }
    // Drawn after the fighters, no physics.
    void Deco(Vec3 lo, Vec3 hi, Surface s, float tile = 1, unsigned faces = 63) {
        // Unlike Solid this adds no occluder, so water, windows, floor markings and thin planks
        // leave no baked shadow.
        deco.Box(lo, hi, M(deco, s), tile, faces);
    }
    // Adds a light to the baked set and, if asked, a visible fitting. The light sits 0.25 m below
    // the given point while the fitting ends at 0.12 m, so it shines from just beneath it. Pass
    // false where the arena draws its own lamp head.
    void Lamp(Vec3 at, Rgb colour, float radius, bool fitting = true) {
        lighting.lights.push_back({at + Vec3{0, -0.25f, 0}, colour, radius});
        if (fitting)
            Deco(at + Vec3{-0.6f, -0.12f, -0.12f}, at + Vec3{0.6f, 0, 0.12f}, Surface::Lamp, 1);
    }

    // Appends an object with unit scale, turned about the vertical, and returns it for the caller
    // to fill in. The reference points into the vector and is good only until the next Object
    // call, so take the id out before adding anything else.
    ArenaObjectRecord& Object(const std::string& path, Vec3 pos, float yaw, bool isStatic) {
        // Zeroed first, so fields a caller does not set, such as mass, bounce, weapon and
        // decoration, stay 0.
        ArenaObjectRecord r{};
        r.id = nextId++;
        r.position[0] = pos.x;
        r.position[1] = pos.y;
        r.position[2] = pos.z;
        Quat q = QuatRotationAxis({0, 1, 0}, yaw);
        r.orientation[0] = q.x;
        r.orientation[1] = q.y;
        r.orientation[2] = q.z;
        r.orientation[3] = q.w;
        r.scale[0] = r.scale[1] = r.scale[2] = 1;
        std::snprintf(r.meshPath, sizeof r.meshPath, "%s", path.c_str());
        r.isStatic = isStatic;
        arena.objects.push_back(r);
        return arena.objects.back();
    }
    // Attaches a physics shape to the object with the given id; the position is relative to that
    // object. A box takes full side lengths in size, while the sphere in Cart passes its radius in
    // x and leaves the others 0.
    void Shape(uint32_t owner, uint32_t type, Vec3 pos, Vec3 size, Vec3 angles = {}) {
        arena.shapes.push_back({owner,
                                type,
                                {pos.x, pos.y, pos.z},
                                {size.x, size.y, size.z},
                                {angles.x, angles.y, angles.z}});
    }
    // Here y is the height of the crate's underside, so 0 means the floor and 0.8 the top of
    // another crate. The returned id lets CrateStack join crates together.
    uint32_t Crate(float x, float y, float z, float yaw) {
        ArenaObjectRecord& r = Object("Meshes\\Dynamic\\skrzynka.x", {x, y + 0.4f, z}, yaw, false);
        r.mass = 12;
        uint32_t id = r.id;
        Shape(id, PhysShapeBox, {0, 0, 0}, {0.8f, 0.8f, 0.8f});
        return id;
    }
    // Crates stacked and held together until a blow breaks them apart.
    void CrateStack(float x, float z, int count, float yaw) {
        // Object ids start at 1, so 0 can mean that there is no crate below yet. A stack of three
        // thus gets two joints, and a stack of one gets none.
        uint32_t below = 0;
        for (int i = 0; i < count; ++i) {
            // Each crate stands one crate height above the last and is turned 0.08 radians
            // further, so the stack looks piled by hand.
            uint32_t id = Crate(x, 0.8f * i, z, yaw + 0.08f * i);
            if (below) {
                ArenaJointRecord j{};
                j.objectA = below;
                j.objectB = id;
                j.type = JointFixed;
                j.breakable = 1;
                j.breakLimit = 8;
                arena.joints.push_back(j);
            }
            below = id;
        }
    }
    void Barrel(float x, float z) {
        ArenaObjectRecord& r = Object("Meshes\\Dynamic\\beczka.x", {x, 0.45f, z}, 0, false);
        r.mass = 20;
        r.bounce = 0.3f;
        r.bounceGiven = 1;
        // The box is 0.56 wide against the drawn diameter of 0.58, and its height matches the
        // mesh, so the barrel rests on the floor as drawn.
        Shape(r.id, PhysShapeBox, {0, 0, 0}, {0.56f, 0.9f, 0.56f});
    }
    // As with Crate, y is the underside. A second tyre at y = 0.24, the height of one, lies
    // exactly on the first.
    void Tyre(float x, float y, float z) {
        ArenaObjectRecord& r = Object("Meshes\\Dynamic\\opona.x", {x, y + 0.12f, z}, 0, false);
        r.mass = 9;
        r.bounce = 0.5f;
        r.bounceGiven = 1;
        Shape(r.id, PhysShapeBox, {0, 0, 0}, {0.7f, 0.24f, 0.7f});
    }
    void ShopCart(float x, float z, float yaw) {
        // At 0.34 the frame's lower shape, which reaches down to -0.32, starts 2 cm above the
        // floor.
        ArenaObjectRecord& r =
            Object("Meshes\\Parking\\Dynamic\\wozek_siatka.X", {x, 0.34f, z}, yaw, false);
        r.mass = 10;
        // The basket with the handle along its top, and the frame under the legs.
        Shape(r.id, PhysShapeBox, {-0.05f, 0.35f, 0}, {1.0f, 0.5f, 0.56f});
        Shape(r.id, PhysShapeBox, {0, -0.28f, 0}, {0.9f, 0.08f, 0.5f});
    }
    // A flat cart on four wheels, each turning on a hinge about its axle: the wheels' hinges
    // are what creaks as the cart rolls.
    void Cart(float x, float z, float yaw) {
        // The wheel height is the wheel's radius. The frame height puts the deck's underside at
        // 0.3 - 0.04 = 0.26, just over the wheel tops at 0.24, so the spheres start clear of the
        // deck.
        const float wheelY = 0.12f, frameY = 0.3f;
        ArenaObjectRecord& f = Object("Meshes\\Dynamic\\wozek_rama.x", {x, frameY, z}, yaw, false);
        f.mass = 15;
        // Copied now because the Object calls for the wheels may move the vector's storage and
        // leave f dangling.
        uint32_t frame = f.id;
        Shape(frame, PhysShapeBox, {0, 0, 0}, {1.2f, 0.08f, 0.7f});
        Shape(frame, PhysShapeBox, {-0.62f, 0.45f, 0}, {0.06f, 0.8f, 0.6f});
        // The joint's anchor and axis are given in world space, so the axle, z in the cart's own
        // frame, is turned by the cart's yaw. With yaw 0 it stays (0, 0, 1).
        const Vec3 axle = Rot(yaw, {0, 0, 1});
        for (float wx : {-0.42f, 0.42f})
            for (float wz : {-0.4f, 0.4f}) {
                // The offsets set the wheels beside the deck: centred at 0.4 and 0.06 wide, they
                // begin at 0.37, past the deck's edge at 0.35.
                Vec3 at = Vec3{x, 0, z} + Rot(yaw, {wx, 0, wz});
                at.y = wheelY;
                ArenaObjectRecord& w = Object("Meshes\\Dynamic\\wozek_kolko.x", at, yaw, false);
                w.mass = 1;
                Shape(w.id, PhysShapeSphere, {0, 0, 0}, {0.12f, 0, 0});
                ArenaJointRecord j{};
                j.objectA = frame;
                j.objectB = w.id;
                j.type = JointHinge;
                j.anchor[0] = at.x;
                j.anchor[1] = at.y;
                j.anchor[2] = at.z;
                j.axis1[0] = axle.x;
                j.axis1[1] = axle.y;
                j.axis1[2] = axle.z;
                // Set on the hinge because each wheel sits right against the frame it carries.
                j.noCollide = 1;
                arena.joints.push_back(j);
            }
    }
    // Places the shared panel as a static object with no shape record. Yaw 0 runs it along x, a
    // quarter turn along z.
    void Fence(float x, float z, float yaw) {
        Object("Meshes\\Dynamic\\Wall.x", {x, 0, z}, yaw, true);
    }
    void Weapon(const char* name, float x, float z, float yaw) {
        // Lying on its side, resting on the floor.
        Quat q =
            QuatMultiply(QuatRotationAxis({0, 0, 1}, kHalfPi), QuatRotationAxis({0, 1, 0}, yaw));
        // The resting height depends on the final orientation, so q is worked out before the
        // object is made. The name includes the extension as the file spells it, since it becomes
        // part of the mesh path.
        ArenaObjectRecord& r = Object(std::string("Meshes\\weapon\\") + name,
                                      {x, WeaponRestHeight(name, q), z}, yaw, false);
        // Object has stored a turn about the vertical only, so the full orientation replaces it.
        // Weapons get no mass or shape here.
        r.orientation[0] = q.x;
        r.orientation[1] = q.y;
        r.orientation[2] = q.z;
        r.orientation[3] = q.w;
        r.weapon = 1;
    }
    // Appends an emitter with common defaults, pointing up, and returns it for adjustment. As with
    // Object, the reference lasts until the next emitter is added. The life spread is a quarter of
    // the life: 4 gives 1.
    ArenaEmitterRecord& Emitter(const char* texture, Vec3 at, int count, float life) {
        ArenaEmitterRecord e{};
        std::snprintf(e.texture, sizeof e.texture, "Textures\\Particles\\%s.png", texture);
        e.position[0] = at.x;
        e.position[1] = at.y;
        e.position[2] = at.z;
        e.direction[1] = 1;
        e.life = life;
        e.lifeSpread = life * 0.25f;
        e.movingCount = count;
        // The effect shows brightness x (1 - alpha): the brightness fades a particle in, the
        // alpha, rising over the whole life, out. An alpha late phase starting mid-life would
        // hide the particle until then, since the alpha stands at 1 before it.
        e.alphaLateStart = 0;
        e.alphaFadeInEnd = 1;
        e.brightnessFadeInEnd = 0.15f;
        e.brightnessFadeOutStart = 1;
        e.randomStartAngle = 1;
        e.turningMode = 2;
        e.angularSpeed = 0.4f;
        e.angularSpeedSpread = 0.3f;
        arena.emitters.push_back(e);
        return arena.emitters.back();
    }
    // The look of each kind of particle, one row each.
    struct ParticleKind {
        const char* texture;
        int count;
        float life, dirSpread, speed, speedSpread, size, sizeSpread, growth, wind, gravity;
        float brightIn;
    };
    static constexpr ParticleKind kSmoke = {"smoke", 30,   4,     0.25f,  0.6f, 0.2f,  0.5f,
                                            0.15f,   0.5f, 0.15f, -0.05f, 0.15f};
    static constexpr ParticleKind kSteam = {"steam", 24,   1.6f, 0.15f, 1.6f, 0.4f,  0.25f,
                                            0,       0.7f, 0.3f, -0.2f, 0.15f};
    static constexpr ParticleKind kDust = {"dust", 30,   6,    1, 0.1f, 0,    0.6f,
                                           0.3f,   0.2f, 0.4f, 0, 0.3f};
    // Sparks stand apart from the other kinds: short-lived, small, fast, without growth or wind,
    // and with a strong gravity of 6 where smoke and steam have a slightly negative one.
    static constexpr ParticleKind kSparks = {"spark", 40, 0.8f, 0.8f, 2.5f, 1,     0.06f,
                                             0.02f,   0,  0,    6,    0.02f};
    ArenaEmitterRecord& Emit(const ParticleKind& k, Vec3 at, Vec3 dir, Vec3 spread) {
        // Starts from Emitter's defaults and overwrites what the row gives, the brightness fade-in
        // among them. Fading out and turning stay as Emitter set them.
        ArenaEmitterRecord& e = Emitter(k.texture, at, k.count, k.life);
        const float d[3] = {dir.x, dir.y, dir.z}, p[3] = {spread.x, spread.y, spread.z};
        std::memcpy(e.direction, d, sizeof d);
        std::memcpy(e.positionSpread, p, sizeof p);
        // One number spreads all three axes alike. Effects that need a flat spread, like the mist
        // over the pool, set the fields themselves on a plain Emitter.
        e.directionSpread[0] = e.directionSpread[1] = e.directionSpread[2] = k.dirSpread;
        e.speed = k.speed;
        e.speedSpread = k.speedSpread;
        e.size = k.size;
        e.sizeSpread = k.sizeSpread;
        e.growth = k.growth;
        e.windCoupling = k.wind;
        e.gravity = k.gravity;
        e.brightnessFadeInEnd = k.brightIn;
        return e;
    }
    void Smoke(Vec3 at) { Emit(kSmoke, at, {0, 1, 0}, {0.15f, 0, 0.15f}); }
    void Steam(Vec3 at, Vec3 dir) { Emit(kSteam, at, dir, {}); }
    void Dust(Vec3 at, Vec3 spread) { Emit(kDust, at, {0, 1, 0}, spread); }
    // The base turning speed is cleared after Emit has set up the record; the spread from Emitter
    // remains.
    void Sparks(Vec3 at) { Emit(kSparks, at, {0, 1, 0}, {}).angularSpeed = 0; }
    void Sound(const char* name, Vec3 at, float volume, uint32_t delayMin, uint32_t delayMax,
               uint32_t type, float minDistance = 2) {
        ArenaSoundRecord s;
        // Sound folders are named after the arena's file name, not after its mesh folder. In the
        // arenas below, steady sounds pass type 4 with both delays 0, and sounds that come now and
        // then pass type 3 with a range of delays.
        std::snprintf(s.path, sizeof s.path, "Sounds\\%s\\%s", file.c_str(), name);
        s.volume = volume;
        s.frequency = 22050;
        s.minDistance = minDistance;
        s.maxDistance = 100;
        s.delayMin = delayMin;
        s.delayMax = delayMax;
        s.position[0] = at.x;
        s.position[1] = at.y;
        s.position[2] = at.z;
        s.type = type;
        arena.sounds.push_back(s);
    }
    // The light stored in the arena file, apart from the baked lighting, which goes only into the
    // lightmaps. An outdoor place should pass the direction of its baked sun, or lit figures and
    // painted shadows will disagree.
    void Light(Vec3 toLight, Rgb ambient) {
        arena.lightPresent = true;
        Vec3 v = Vec3Normalize(toLight);
        arena.light.vector[0] = v.x;
        arena.light.vector[1] = v.y;
        arena.light.vector[2] = v.z;
        arena.light.ambient[0] = ambient.r;
        arena.light.ambient[1] = ambient.g;
        arena.light.ambient[2] = ambient.b;
        arena.light.ambient[3] = 1;
    }
    void Fog(uint8_t r, uint8_t g, uint8_t b, float start, float end) {
        // The leading 1 marks fog as present. The test arena stores zeros directly instead.
        arena.fog = {1, r, g, b, start, end};
    }

    bool Write() {
        std::string meshes = "Meshes/" + folder + "/";
        std::string game = "Meshes\\" + folder + "\\";
        bool ok = true;
        // The set holds each surface once, so a texture shared by many boxes is written a single
        // time. All arena textures go beside the meshes that name them.
        for (Surface s : used) ok = WriteSurface(dir, meshes + SurfaceFile(s), s) && ok;
        // The static meshes come first in the file, in the order they are drawn.
        std::vector<ArenaObjectRecord> props = std::move(arena.objects);
        // A moved-from vector may still hold something, so it is emptied before the static meshes
        // are put in.
        arena.objects.clear();
        // The resulting order is shell, fixtures, then yard and sky as they were added, then deco
        // last, over everything solid. The lighting is copied here, with all lamps and occluders
        // known. Because this changes statics and arena, a second Write on the same object would
        // add the meshes twice.
        statics.insert(statics.begin(), {{"shell", shell.mesh, lighting, 512},
                                         {"fixtures", fixtures.mesh, lighting, 512}});
        if (!deco.mesh.positions.empty()) statics.push_back({"deco", deco.mesh, lighting, 256});
        for (const Static& s : statics) {
            // An arena may have added nothing to one of the meshes; such a mesh gets neither file
            // nor record.
            if (s.mesh.positions.empty()) continue;
            ok = SaveLightmapped(dir, meshes + s.name + ".x", s.mesh, s.name + "_lm.jpg",
                                 s.lighting, s.size) &&
                 ok;
            // Vertices are already in world coordinates, so the record has zero position, no turn
            // and unit scale.
            ArenaObjectRecord r{};
            // Static meshes are numbered after the props although they stand before them in the
            // file. Joints and shapes refer to ids rather than places, so the reordering does not
            // disturb them.
            r.id = nextId++;
            r.orientation[3] = 1;
            r.scale[0] = r.scale[1] = r.scale[2] = 1;
            std::snprintf(r.meshPath, sizeof r.meshPath, "%s%s.x", game.c_str(), s.name.c_str());
            r.isStatic = 1;
            r.decoration = s.name == "deco";
            if (s.name == "sky") r.decoration = 0;
            arena.objects.push_back(r);
        }
        // The props follow in the order they were added, their ids unchanged.
        arena.objects.insert(arena.objects.end(), props.begin(), props.end());
        std::vector<uint8_t> bytes = WriteArenaFile(arena);
        std::string path = "maps/" + file + ".arn";
        ok = MakeParentDirs(dir, path) && ok;
        FILE* f = std::fopen(JoinDataPath(dir, path).c_str(), "wb");
        if (!f) return false;
        // A short write clears ok but does not return, so the file is still closed. The close is
        // checked too, as buffered data may fail only then.
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && ok;
        return std::fclose(f) == 0 && ok;
    }

    std::string dir, file, folder;
    ArenaFile arena;
    ArenaLighting lighting;
    MeshBuilder shell{"shell"}, fixtures{"fixtures"}, deco{"deco"};
    // A mesh waiting to be baked, with its own copy of the lighting and its lightmap size. The
    // name gives the mesh file, the lightmap file and the path in the record.
    struct Static {
        std::string name;
        XMeshData mesh;
        ArenaLighting lighting;
        int size;
    };
    std::vector<Static> statics;
    std::set<Surface> used;
    uint32_t nextId = 1;
};

// Dims a lamp colour, so that a weaker light keeps the hue of the shared constants below.
constexpr Rgb operator*(Rgb c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

constexpr Rgb kWarm{0.95f, 0.82f, 0.6f};
constexpr Rgb kCool{0.7f, 0.8f, 0.95f};
constexpr Rgb kWhite{0.9f, 0.9f, 0.88f};

bool Factory(const std::string& dir) {
    Arena a(dir, "factory", "Factory");
    a.Room({-22, 0, -10}, {15, 8, 13}, Surface::ConcreteLines, Surface::Brick, Surface::SteelPlate,
           true, 5, 3);
    a.Grounds(Surface::Asphalt, 4, {-48, -1, -40}, {40, 36, 42});
    a.lighting.ambient = {0.22f, 0.21f, 0.2f};
    for (float x : {-16.0f, -10.0f, -4.0f, 4.0f, 10.0f}) {
        a.Solid({x - 0.25f, 0, 12.2f}, {x + 0.25f, 8, 12.7f}, Surface::Rust, 1);
        a.Solid({x - 0.25f, 0, -9.7f}, {x + 0.25f, 8, -9.2f}, Surface::Rust, 1);
        a.Deco({x - 0.2f, 6.8f, -10}, {x + 0.2f, 7.2f, 13}, Surface::Rust, 2);
        a.Lamp({x, 5.6f, 0}, kWarm, 13);
    }
    // High windows along the back wall and a band of daylight through them.
    for (float x = -20.5f; x < 13; x += 4.5f) {
        a.Deco({x, 4.2f, 12.9f}, {x + 3.2f, 6.6f, 12.95f}, Surface::FactoryWindow, 3.2f, 16);
        a.lighting.lights.push_back({{x + 1.6f, 5.4f, 12.2f}, kCool * 0.6f, 7});
    }
    // A press with its cabinet, a work bench, shelving.
    a.Solid({6, 0, 7.5f}, {10, 2.4f, 10.5f}, Surface::Rust, 1.5f);
    a.Solid({7, 2.4f, 8.2f}, {9, 4.2f, 9.8f}, Surface::SteelPlate, 1);
    a.Cylinder({11.5f, 0, 9}, 0.5f, 3.5f, Surface::Rust, 1);
    a.Solid({-12, 0, 9}, {-7, 0.9f, 10.2f}, Surface::SteelPlate, 1);
    a.Solid({-21.8f, 0, 4}, {-20.8f, 3, 12}, Surface::Planks, 1.5f);
    a.Solid({-11, 0, -9.6f}, {-6, 0.15f, -8.4f}, Surface::Planks, 1);
    // A plate on the floor: just the top face, 1 cm up, so that it does not flicker against the
    // floor beneath.
    a.Deco({-2, 0.001f, 7}, {2, 0.01f, 11}, Surface::SteelPlate, 2, 8);
    a.CrateStack(-6, 4, 3, 0.1f);
    a.CrateStack(-7, 3, 2, -0.2f);
    a.Crate(-5.6f, 0, 2.6f, 0.5f);
    a.CrateStack(7, -4, 2, 0.3f);
    a.Barrel(5.2f, 3.4f);
    a.Barrel(5.9f, 3.9f);
    a.Barrel(-8.5f, -3.5f);
    a.Cart(-3, 5, 0.4f);
    // Names and the two coordinate lists are matched by index, so an added weapon needs an entry
    // in all three and a higher loop limit. The yaw grows with the index to keep the weapons from
    // lying parallel.
    const char* weapons[] = {"crowbar.x", "klucz.x", "mlotek.x",     "gaspipe.x", "pret.x",
                             "fra.x",     "rurka.x", "frenchtool.X", "kij.x"};
    float wx[] = {-6.5f, -4.8f, 5.2f, 6.8f, -2.8f, 3.5f, 8.5f, -9.5f, 1.2f};
    float wz[] = {-3.2f, 3.2f, -3.0f, 2.5f, -4.4f, 4.5f, 0.5f, 1.5f, -4.0f};
    for (int i = 0; i < 9; ++i) a.Weapon(weapons[i], wx[i], wz[i], 0.7f * i);
    a.Steam({11.5f, 3.4f, 8.6f}, {-0.3f, 1, -0.2f});
    // The point lies 0.1 m in front of the press, whose face is at z = 7.5, so the sparks are not
    // born inside it.
    a.Sparks({6.4f, 2.2f, 7.4f});
    a.Light({0.2f, 1, -0.3f}, {0.55f, 0.55f, 0.55f});
    a.Fog(70, 66, 60, 14, 55);
    a.Sound("hum.ogg", {0, 6, 5}, 0.6f, 0, 0, 4, 6);
    a.Sound("press.ogg", {8, 1.5f, 9}, 0.8f, 4000, 9000, 3);
    return a.Write();
}

bool Basen(const std::string& dir) {
    Arena a(dir, "basen", "Basen");
    a.Room({-19, 0, -9}, {14, 13, 14}, Surface::WhiteTiles, Surface::PoolTiles, Surface::Concrete,
           true, 2, 2);
    a.Grounds(Surface::Asphalt, 4, {-46, -1, -38}, {40, 36, 42});
    a.lighting.ambient = {0.35f, 0.38f, 0.4f};
    // The pool: a raised tiled rim around the water.
    a.Solid({-10, 0, 4.5f}, {10, 0.5f, 5}, Surface::WhiteTiles, 1);
    a.Solid({-10, 0, 11}, {10, 0.5f, 11.5f}, Surface::WhiteTiles, 1);
    // The short sides run only between the long ones, from z = 5 to 11, so that no two rim boxes
    // overlap at the corners.
    a.Solid({-10, 0, 5}, {-9.5f, 0.5f, 11}, Surface::WhiteTiles, 1);
    a.Solid({9.5f, 0, 5}, {10, 0.5f, 11}, Surface::WhiteTiles, 1);
    // The water is one top face at 0.42, a little below the rim at 0.5. Being decoration, it
    // throws no shadow.
    a.Deco({-9.5f, 0.3f, 5}, {9.5f, 0.42f, 11}, Surface::Water, 4, 8);
    for (float x : {-6.0f, -2.0f, 2.0f, 6.0f})
        a.Solid({x - 0.3f, 0.5f, 4.6f}, {x + 0.3f, 0.9f, 5.2f}, Surface::WhiteTiles, 1);
    // Benches along the wall, the lifeguard's chair, windows to one side.
    a.Solid({-13.5f, 0, -6}, {-12.8f, 0.45f, 2}, Surface::Planks, 1);
    a.Solid({11, 0, 2.5f}, {11.1f, 2, 2.6f}, Surface::SteelPlate);
    a.Solid({12, 0, 2.5f}, {12.1f, 2, 2.6f}, Surface::SteelPlate);
    a.Solid({10.9f, 1.9f, 2.3f}, {12.2f, 2.05f, 3.2f}, Surface::Plastic);
    for (float z = -6; z < 12; z += 4) {
        a.Deco({13.95f, 2, z}, {13.99f, 5.5f, z + 3}, Surface::FactoryWindow, 3, 1);
        a.lighting.lights.push_back({{12.8f, 4, z + 1.5f}, kCool * 0.7f, 8});
    }
    for (float x : {-8.0f, 0.0f, 8.0f})
        for (float z : {-3.0f, 8.0f}) a.Lamp({x, 9.5f, z}, kWhite, 14);
    a.Crate(-11.5f, 0, -7.5f, 0.2f);
    // Set on the crate below it by height alone, without a joint, so unlike a CrateStack it can
    // slide off at once.
    a.Crate(-11.6f, 0.8f, -7.4f, 0.5f);
    a.Crate(8.5f, 0, -6.8f, -0.3f);
    a.Cart(-7, -5, -0.3f);
    a.Barrel(12.5f, -7.5f);
    a.Weapon("bottle.x", -6, 3.2f, 0.4f);
    a.Weapon("walek.x", 5.5f, -3.6f, 1.3f);
    a.Weapon("rondel.x", 7, 3.1f, 2.0f);
    a.Weapon("przepychaczka.x", -7.5f, -2.5f, 0.2f);
    a.Weapon("kij.x", 2.5f, -5.5f, 2.6f);
    // Too different from the steam row to use Emit: wide, slow and large. The spreads of 8 and 2.5
    // are kept under the water's half sizes of 9.5 and 3. The reference must be used before
    // another emitter is added.
    ArenaEmitterRecord& mist = a.Emitter("steam", {0, 0.6f, 8}, 30, 7);
    mist.positionSpread[0] = 8;
    mist.positionSpread[2] = 2.5f;
    mist.directionSpread[0] = mist.directionSpread[2] = 1;
    mist.speed = 0.08f;
    mist.size = 1.4f;
    mist.sizeSpread = 0.5f;
    mist.growth = 0.15f;
    mist.windCoupling = 0.05f;
    mist.brightnessFadeInEnd = 0.35f;
    a.Light({-0.4f, 1, -0.2f}, {0.65f, 0.68f, 0.7f});
    a.Fog(150, 170, 180, 12, 48);
    a.Sound("hall.ogg", {0, 4, 6}, 0.35f, 0, 0, 4, 8);
    a.Sound("drip.ogg", {-8, 0.5f, 8}, 0.7f, 1500, 5000, 3);
    a.Sound("drip.ogg", {9, 0.5f, 6}, 0.6f, 2500, 7000, 3);
    return a.Write();
}

// The shared open sky and the fence ring of the outdoor places.
void Outdoors(Arena& a, Surface ground, float tile) {
    // The ground is part of the shell, so it takes the baked shadows of the fixtures. It ends at
    // 45, inside the sky walls at 48, and its top is y = 0, the level the props are placed on.
    a.shell.Box({-45, -0.01f, -45}, {45, 0, 45}, a.M(a.shell, ground), tile, 8);
    a.Sky({-48, -1, -48}, {48, 40, 48});
    // These overwrite the arena's lighting, so call this first and make any change afterwards, as
    // the housing estate does with its sun. Fences are placed by each caller to suit its own
    // ground.
    a.lighting.sun = true;
    a.lighting.toSun = Vec3Normalize({-0.5f, 0.8f, -0.35f});
    a.lighting.sunColour = {0.75f, 0.68f, 0.55f};
    a.lighting.ambient = {0.42f, 0.44f, 0.5f};
}

bool Zlomowisko(const std::string& dir) {
    Arena a(dir, "zlomowisko", "Zlomowisko");
    Outdoors(a, Surface::Dirt, 6);
    // Car wrecks, some stacked, a row of containers, tyre heaps. A stacked wreck's body rests on
    // the roof below, its wheels hanging past the cabin's ends.
    constexpr float kStack = 1.38f - 0.28f;
    a.Car({-2.4f, 0, 11}, true, Surface::CarRed);
    a.Car({-2.1f, kStack, 11.2f}, true, Surface::CarBlue);
    a.Car({2.6f, 0, 11.6f}, true, Surface::CarGrey);
    a.Car({2.4f, kStack, 11.4f}, true, Surface::CarRed);
    a.Car({2.7f, 2 * kStack, 11.5f}, true, Surface::CarBlue);
    a.Car({9, 0, 7}, true, Surface::CarBlue);
    a.Car({13.5f, 0, 2}, false, Surface::CarGrey);
    a.Car({-10, 0, 7}, true, Surface::CarGrey);
    a.Car({12, 0, -6}, true, Surface::CarRed);
    // Containers behind the fence, one on top of two.
    a.Solid({-14, 0, 18}, {-8, 2.6f, 20.4f}, Surface::Rust, 3);
    a.Solid({-7.6f, 0, 18}, {-1.6f, 2.6f, 20.4f}, Surface::Rust, 3);
    // Spans x from -11 to -5, so it bears on both containers below, across the gap between -8 and
    // -7.6.
    a.Solid({-11, 2.6f, 18.2f}, {-5, 5.2f, 20.6f}, Surface::Rust, 3);
    a.Solid({5, 0, 18}, {11, 2.6f, 20.4f}, Surface::Rust, 3);
    a.Solid({-16, 0, -9}, {-13.6f, 2.6f, -3}, Surface::Rust, 3);
    for (float x : {-14.0f, -13.2f}) a.Cylinder({x, 0, 3}, 0.38f, 1.2f, Surface::Rubber, 0.6f);
    a.Cylinder({-13.6f, 1.2f, 3.4f}, 0.38f, 0.5f, Surface::Rubber, 0.6f);
    a.Cylinder({-6, 0, 6}, 0.32f, 0.9f, Surface::Rust, 1);  // the fire barrel
    // Eleven panels of 3 m centred from -15 to 15 close the side from -16.5 to 16.5, where the
    // side runs stand.
    for (float x = -15; x <= 15; x += 3) {
        a.Fence(x, 16, 0);
        a.Fence(x, -13, 0);
    }
    // Nine panels, centred from -11.5 to 12.5, since the next centre would be 15.5. They cover z
    // from -13 to 14.
    for (float z = -11.5f; z <= 14.5f; z += 3) {
        a.Fence(-16.5f, z, kHalfPi);
        a.Fence(16.5f, z, kHalfPi);
    }
    // The side runs end 2 m short of the north fence; the panels that close the corners stand
    // just behind the last ones, so that the two do not overlap in one plane.
    a.Fence(-16.6f, 14.5f, kHalfPi);
    a.Fence(16.6f, 14.5f, kHalfPi);
    a.Barrel(5.5f, 3.5f);
    a.Barrel(6.2f, 4.2f);
    a.Barrel(-5, -4);
    a.Tyre(-7, 0, 2.5f);
    a.Tyre(7.5f, 0, -3.2f);
    a.Tyre(7.5f, 0.24f, -3.2f);
    a.CrateStack(-10, -6, 2, 0.4f);
    a.Cart(3, -6, 1.9f);
    const char* weapons[] = {"gaspipe.x", "klucz.x",  "pret.x", "rurka.x",      "crowbar.x",
                             "fra.x",     "mlotek.x", "kij.x",  "frenchtool.X", "bottle.x"};
    float wx[] = {6.0f, 4.2f, 1.0f, -1.9f, -4.9f, -5.6f, -3.6f, -1.6f, 3.6f, 4.3f};
    float wz[] = {-2.6f, 5.0f, -4.2f, 3.1f, -1.9f, 1.4f, -3.6f, 4.8f, -3.0f, 2.4f};
    for (int i = 0; i < 10; ++i) a.Weapon(weapons[i], wx[i], wz[i], 0.63f * i);
    a.Smoke({-6, 1.0f, 6});
    a.Sparks({-6, 1.0f, 6});
    // The fire's glow. It has to stay above the barrel's top at 0.9, because the barrel is an
    // occluder and would shut in a light placed inside it.
    a.lighting.lights.push_back({{-6, 1.4f, 6}, {1.0f, 0.6f, 0.25f}, 6});
    a.Dust({0, 0.3f, 2}, {10, 0.2f, 8});
    // The same direction as the baked sun set in Outdoors.
    a.Light({-0.5f, 0.8f, -0.35f}, {0.6f, 0.6f, 0.62f});
    a.Fog(170, 160, 145, 40, 170);
    a.Sound("wind.ogg", {0, 3, 0}, 0.5f, 0, 0, 4, 10);
    a.Sound("clank.ogg", {12, 1, 8}, 0.7f, 5000, 12000, 3);
    return a.Write();
}

bool Budowa(const std::string& dir) {
    Arena a(dir, "budowa", "Budowa");
    Outdoors(a, Surface::Sand, 5);
    // The concrete frame of a new block: columns and the beams along their rows. No floor slab
    // yet: under one the fighters would fight where the camera cannot see them.
    for (float x = -12; x <= 12; x += 4)
        for (float z : {11.5f, 16.5f})
            a.Solid({x - 0.25f, 0, z - 0.25f}, {x + 0.25f, 6, z + 0.25f}, Surface::Concrete, 2);
    // The beams start at 6, where the columns end, and overhang the outer columns by a quarter of
    // a metre at most.
    for (float z : {11.5f, 16.5f})
        a.Solid({-12.5f, 6, z - 0.25f}, {12.5f, 6.4f, z + 0.25f}, Surface::Concrete, 3);
    a.Solid({-12.5f, 0, 16.7f}, {12.5f, 3, 17}, Surface::Brick, 2);
    // Scaffolding along its front.
    for (float x = -11; x <= 11; x += 2.2f)
        a.Solid({x - 0.03f, 0, 10.6f}, {x + 0.03f, 7, 10.66f}, Surface::Scaffold, 1);
    // The decks are decoration, so they throw no baked shadow on the ground in front of the
    // building.
    for (float y : {2.0f, 4.0f, 6.0f})
        a.Deco({-11, y, 10.4f}, {11, y + 0.05f, 11.3f}, Surface::Planks, 2);
    // Pallets of bricks, a cement mixer, a sand heap, a site hut.
    a.Solid({6, 0, 3.5f}, {7.2f, 1.0f, 4.5f}, Surface::Brick, 0.6f);
    a.Solid({7.6f, 0, 3.6f}, {8.8f, 1.0f, 4.6f}, Surface::Brick, 0.6f);
    a.Solid({-8, 0, 4}, {-6.8f, 0.15f, 5}, Surface::Pallet, 1);
    // The drum begins at 0.5, the top of the base added in the next line.
    a.Cylinder({-9, 0.5f, 2.5f}, 0.6f, 1.0f, Surface::Plastic, 1);
    a.Solid({-9.6f, 0, 2}, {-8.4f, 0.5f, 3}, Surface::Rust, 1);
    a.Solid({10, 0, -4}, {14, 0.8f, 0}, Surface::Sand, 2);
    a.Solid({-15, 0, -8}, {-10, 2.6f, -5}, Surface::SteelPlate, 2);
    for (float x = -15; x <= 15; x += 3) {
        a.Fence(x, -12, 0);
        a.Fence(x, 18, 0);
    }
    // Ten panels centred from -10.5 to 16.5 cover z from -12 to 18 exactly, so this ring needs no
    // extra corner panels.
    for (float z = -10.5f; z <= 17; z += 3) {
        a.Fence(-16.5f, z, kHalfPi);
        a.Fence(16.5f, z, kHalfPi);
    }
    a.CrateStack(-5.5f, 3.5f, 2, 0.2f);
    a.Crate(5, 0, -4, 0.7f);
    a.Crate(5.6f, 0, -4.8f, 0.1f);
    a.Barrel(-6, -4);
    a.Barrel(-6.6f, -3.3f);
    a.Cart(2, 4.5f, -0.5f);
    const char* weapons[] = {"mlotek.x", "klucz.x",      "pret.x",    "kij.x",
                             "fra.x",    "frenchtool.X", "gaspipe.x", "rurka.x"};
    float wx[] = {-6.2f, 5.6f, -3.4f, 3.8f, -7.6f, 7.4f, -2.2f, 2.6f};
    float wz[] = {2.8f, 2.8f, -4.6f, -4.2f, -1.5f, 0.8f, 4.5f, -3.4f};
    for (int i = 0; i < 8; ++i) a.Weapon(weapons[i], wx[i], wz[i], 0.9f * i);
    a.Dust({0, 0.4f, 0}, {12, 0.3f, 8});
    a.Dust({8, 1.2f, 4}, {1.5f, 0.4f, 1});
    a.Light({-0.5f, 0.8f, -0.35f}, {0.62f, 0.6f, 0.58f});
    a.Fog(195, 190, 180, 40, 170);
    a.Sound("wind.ogg", {0, 3, 0}, 0.45f, 0, 0, 4, 10);
    a.Sound("hammer.ogg", {-6, 4, 13.5f}, 0.7f, 3000, 8000, 3);
    return a.Write();
}

bool Parking(const std::string& dir) {
    // An open car park walled in among the blocks of the town: the intro flies in over its wall
    // from the street.
    Arena a(dir, "parking", "Parking");
    // Open above, so the ceiling surface passed here is not used. The walls end at 3.2, which is
    // why blocks, yard and sky beyond them must be complete enough to be seen.
    a.Room({-16, 0, -10}, {16, 3.2f, 12}, Surface::ParkingLines, Surface::Concrete,
           Surface::Concrete, false, 2.5f, 3);
    a.Grounds(Surface::Asphalt, 4, {-56, -1, -34}, {30, 34, 30});
    a.lighting.ambient = {0.3f, 0.31f, 0.34f};
    a.lighting.sun = true;
    a.lighting.toSun = Vec3Normalize({0.6f, 0.5f, 0.4f});
    a.lighting.sunColour = {0.45f, 0.38f, 0.3f};
    // Four house fronts outside the walls. As fixtures they also block the low baked sun.
    a.Solid({-40, 0, 20}, {28, 18, 27}, Surface::Facade, 12);
    a.Solid({21, 0, -30}, {28, 22, 20}, Surface::Facade, 12);
    a.Solid({-16, 0, -31}, {21, 14, -26}, Surface::Facade, 12);
    a.Solid({-54, 0, -6}, {-26, 16, 20}, Surface::Facade, 12);
    Surface paints[] = {Surface::CarRed, Surface::CarGrey, Surface::CarBlue, Surface::CarGrey,
                        Surface::CarRed};
    // The cars stand along z, 5 m apart from x = -10 to 10. Each is 4.2 long, so at z = 9.9 its
    // end just meets the wall at 12.
    for (int i = 0; i < 5; ++i) a.Car({-10.0f + 5 * i, 0, 9.9f}, false, paints[i]);
    a.Solid({-15.9f, 0, -9}, {-15.4f, 1.2f, -2}, Surface::Concrete, 1);
    a.Solid({10, 0, -9.9f}, {15, 2.6f, -9.5f}, Surface::SteelPlate, 2);
    // Lamp posts along the walls, between the parked cars.
    for (float x : {-12.5f, -7.5f, -2.5f, 2.5f, 7.5f, 12.5f}) {
        const float z = 11.7f;
        a.Solid({x - 0.08f, 0, z - 0.08f}, {x + 0.08f, 4.6f, z + 0.08f}, Surface::SteelPlate, 1);
        a.Lamp({x, 4.75f, z}, kCool, 11);
    }
    // These lamps hang at z = -9.4, in front of the posts, whose near side is at -9.56, so the
    // post's occluder does not enclose the light.
    for (float x : {-6.0f, 0.0f, 6.0f}) {
        a.Solid({x - 0.08f, 0, -9.72f}, {x + 0.08f, 4.6f, -9.56f}, Surface::SteelPlate, 1);
        a.Lamp({x, 4.75f, -9.4f}, kCool, 11);
    }
    // A hazard band along the walls at bumper height.
    a.deco.Box({-15.98f, 0.7f, -9.98f}, {15.98f, 1.0f, 11.98f}, a.M(a.deco, Surface::Scaffold),
               1.2f, 1 | 2 | 32, true);
    a.ShopCart(-4, 4, 0.3f);
    a.ShopCart(4.5f, -4, 2.4f);
    a.CrateStack(-8, -7, 2, 0.2f);
    a.Barrel(8, -6.5f);
    a.Cart(9, 3, -0.2f);
    a.Weapon("police_str.x", -5.5f, -3.0f, 0.3f);
    a.Weapon("palka.x", 5.5f, 3.0f, 1.3f);
    a.Weapon("kastet.x", -3.0f, -4.5f, 0.8f);
    a.Weapon("bottle.x", 3.0f, 5.0f, 2.1f);
    a.Weapon("klucz.x", -7.0f, 3.0f, 2.7f);
    a.Steam({14.5f, 2.9f, 0}, {-1, -0.3f, 0});
    // Nearly overhead, unlike the low sun baked into the walls.
    a.Light({0.1f, 1, 0.2f}, {0.5f, 0.5f, 0.52f});
    a.Fog(70, 72, 82, 20, 90);
    a.Sound("hum.ogg", {0, 3, 0}, 0.5f, 0, 0, 4, 6);
    a.Sound("drip.ogg", {-12, 3, 8}, 0.6f, 2000, 6000, 3);
    return a.Write();
}

bool Blokowisko(const std::string& dir) {
    Arena a(dir, "blokowisko", "Blokowisko");
    Outdoors(a, Surface::Asphalt, 4);
    // Must follow Outdoors, which sets a different sun. The same vector is given to Light below.
    a.lighting.toSun = Vec3Normalize({0.45f, 0.7f, -0.5f});
    a.Deco({-14, 0.005f, -8}, {-6, 0.02f, 6}, Surface::Grass, 3, 8);
    a.Deco({6, 0.005f, -8}, {14, 0.02f, 6}, Surface::Grass, 3, 8);
    // Blocks of flats around the yard, and across the street on its open side a lower one
    // behind a fence.
    a.Solid({-34, 0, 18}, {34, 24, 28}, Surface::Facade, 12);
    a.Solid({-34, 0, -16}, {-22, 24, 18}, Surface::Facade, 12);
    a.Solid({22, 0, -16}, {34, 24, 18}, Surface::Facade, 12);
    a.Solid({-40, 0, -36}, {40, 15, -27}, Surface::Facade, 12);
    for (float x = -20.5f; x <= 21; x += 3) a.Fence(x, -15, 0);
    // A climbing frame, benches, bins, a street lamp, a kiosk.
    for (float x : {-11.0f, -9.0f})
        for (float z : {-3.0f, -1.0f})
            a.Solid({x - 0.04f, 0, z - 0.04f}, {x + 0.04f, 2.2f, z + 0.04f}, Surface::Scaffold, 1);
    a.Solid({-11.1f, 2.15f, -3.1f}, {-8.9f, 2.25f, -0.9f}, Surface::Scaffold, 1);
    for (float z : {-6.0f, 2.0f}) {
        a.Solid({8, 0.4f, z}, {10, 0.5f, z + 0.5f}, Surface::Planks, 1);
        a.Solid({8.1f, 0, z + 0.1f}, {8.2f, 0.4f, z + 0.4f}, Surface::SteelPlate);
        a.Solid({9.8f, 0, z + 0.1f}, {9.9f, 0.4f, z + 0.4f}, Surface::SteelPlate);
    }
    a.Solid({4, 0, 9}, {5.2f, 1.3f, 10}, Surface::Plastic, 1);
    a.Solid({5.6f, 0, 9}, {6.8f, 1.3f, 10}, Surface::Plastic, 1);
    a.Solid({-7, 0, 10}, {-3, 2.6f, 12.5f}, Surface::SteelPlate, 2);
    a.Solid({0.9f, 0, 9.4f}, {1.1f, 5, 9.6f}, Surface::SteelPlate);
    // No standard fitting, as the next line draws a head that reaches back to the pole. The light
    // falls at y = 4.75 and z = 9.1, under that head and clear of the pole at 9.4.
    a.Lamp({1, 5, 9.1f}, kWarm, 9, false);
    a.Deco({0.7f, 4.9f, 8.9f}, {1.3f, 5.05f, 9.6f}, Surface::Lamp);
    a.Crate(-4.5f, 0, 5, 0.4f);
    a.Barrel(6, 6.5f);
    a.Barrel(-6, -6);
    a.Tyre(-10, 0, 3);
    a.Cart(-4, -6, 0.9f);
    a.Weapon("kij.x", -6.0f, 2.5f, 0.4f);
    a.Weapon("bottle.x", 5.5f, -2.8f, 1.2f);
    a.Weapon("palka.x", 6.5f, 3.3f, 2.2f);
    a.Weapon("tluczek.x", -5.2f, -3.5f, 2.9f);
    a.Weapon("kastet.x", 3.0f, 4.5f, 0.1f);
    a.Weapon("rurka.x", -3.0f, -4.8f, 1.7f);
    a.Dust({0, 0.2f, 0}, {10, 0.1f, 8});
    a.Light({0.45f, 0.7f, -0.5f}, {0.62f, 0.62f, 0.66f});
    a.Fog(180, 190, 205, 50, 190);
    a.Sound("birds.ogg", {-10, 8, 14}, 0.6f, 3000, 9000, 3);
    a.Sound("traffic.ogg", {20, 2, -20}, 0.5f, 1000, 4000, 3);
    return a.Write();
}

bool Klatka(const std::string& dir) {
    Arena a(dir, "klatka", "Klatka");
    a.Room({-18, 0, -23}, {18, 10, 16}, Surface::Concrete, Surface::Brick, Surface::SteelPlate,
           true, 4, 4);
    a.Grounds(Surface::Asphalt, 4, {-44, -1, -48}, {44, 36, 42});
    a.lighting.ambient = {0.08f, 0.08f, 0.1f};
    // The mat and the eight fence panels of the cage around it.
    a.Deco({-4, 0.005f, -4}, {4, 0.02f, 4}, Surface::Mat, 8, 8);
    for (int i = 0; i < 8; ++i) {
        // Eighths of a full turn. The same angle places the panel on the circle and turns it, so
        // its broad side faces the centre: i = 0 stands at high z along x, and i = 2 at high x
        // along z.
        float angle = kHalfPi / 2 * i;
        a.Fence(kCageFenceApothem * std::sin(angle), kCageFenceApothem * std::cos(angle), angle);
    }
    // Stepped stands all round.
    for (int step = 0; step < 4; ++step) {
        // The distance grows by 1.2, the depth of a row, so each row starts where the one before
        // ends: the first from 8 to 9.2 and 0.5 high, the last from 11.6 to 12.8 and 2 high. The
        // rows do not fill the corners.
        float d = 8 + 1.2f * step, h = 0.5f * (step + 1);
        a.Solid({-d, 0, d}, {d, h, d + 1.2f}, Surface::Seats, 2);
        a.Solid({-d, 0, -d - 1.2f}, {d, h, -d}, Surface::Seats, 2);
        a.Solid({d, 0, -d}, {d + 1.2f, h, d}, Surface::Seats, 2);
        a.Solid({-d - 1.2f, 0, -d}, {-d, h, d}, Surface::Seats, 2);
    }
    a.Deco({-5, 7.5f, -5}, {5, 7.8f, 5}, Surface::Rust, 2);
    // Four lamps under the rig light the mat. Their colour goes above 1 to stand out against the
    // very low ambient of this hall.
    for (float x : {-3.0f, 3.0f})
        for (float z : {-3.0f, 3.0f}) a.Lamp({x, 7.4f, z}, {1.1f, 1.05f, 0.95f}, 11);
    // Bare lights without fittings, at half strength, to lift the stands on two sides out of the
    // dark.
    a.lighting.lights.push_back({{0, 9, 12}, kWarm * 0.5f, 10});
    a.lighting.lights.push_back({{0, 9, -12}, kWarm * 0.5f, 10});
    // The corner men's kit by the stands.
    a.Crate(6, 0, -6.5f, 0.3f);
    a.Crate(6.2f, 0.8f, -6.4f, 0.9f);
    a.Barrel(-6.5f, 6.2f);
    a.Weapon("kij.x", 0.0f, 2.4f, 1.57f);
    a.Weapon("palka.x", 0.0f, -2.4f, 1.57f);
    // A still haze below the lamps, made from the smoke texture but slower, larger and
    // longer-lived than the smoke row.
    ArenaEmitterRecord& haze = a.Emitter("smoke", {0, 6.5f, 0}, 20, 8);
    haze.positionSpread[0] = haze.positionSpread[2] = 4;
    haze.directionSpread[0] = haze.directionSpread[2] = 1;
    haze.speed = 0.05f;
    haze.size = 2.5f;
    haze.growth = 0.1f;
    haze.windCoupling = 0.02f;
    a.Light({0, 1, 0}, {0.35f, 0.35f, 0.38f});
    a.Fog(12, 12, 16, 10, 36);
    a.Sound("crowd.ogg", {0, 3, 10}, 0.7f, 0, 0, 4, 10);
    return a.Write();
}

bool Test(const std::string& dir) {
    Arena a(dir, "test", "Test");
    a.Room({-10, 0, -23}, {10, 8, 10}, Surface::TestGrid, Surface::TestGrid, Surface::TestGrid,
           true, 4, 4);
    a.Grounds(Surface::TestGrid, 4, {-38, -1, -50}, {38, 36, 38});
    a.lighting.ambient = {0.45f, 0.45f, 0.45f};
    for (float x : {-5.0f, 5.0f})
        for (float z : {-5.0f, 5.0f}) a.Lamp({x, 7.9f, z}, kWhite, 14);
    a.Solid({-9.9f, 0, 7}, {-7, 1, 9.9f}, Surface::SteelPlate, 1);
    a.CrateStack(6, 6, 2, 0);
    a.Crate(-6, 0, -6, 0.3f);
    a.Barrel(6, -6);
    a.Cart(-5, 5, 0);
    a.Weapon("kij.x", -5, 0, 0);
    a.Weapon("gaspipe.x", 5, 0, 0);
    a.Weapon("sword.x", 0, 5, 0);
    a.Light({0.3f, 1, -0.3f}, {0.6f, 0.6f, 0.6f});
    // Written directly, since Fog would mark fog as present; the leading 0 leaves this arena
    // without it.
    a.arena.fog = {0, 0, 0, 0, 0, 0};
    a.Sound("hum.ogg", {0, 5, 0}, 0.3f, 0, 0, 4, 6);
    return a.Write();
}

}  // namespace

// Writes the shared props, particle textures and sounds, then the arenas under dir. A failed step
// does not stop the later ones, and the result is true only if all of them succeeded. A new arena
// must be added to the list to be written.
bool WriteArenas(const std::string& dir) {
    bool ok = WriteProps(dir);
    ok = WriteParticleTextures(dir) && ok;
    ok = WriteArenaSounds(dir) && ok;
    for (auto write : {Factory, Basen, Zlomowisko, Budowa, Parking, Blokowisko, Klatka, Test})
        ok = write(dir) && ok;
    return ok;
}
