#include "engine/physics/PhysJoint.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysStep.h"
#include "engine/sound/Sfx.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPiD = 3.141592653589793;

Vec3 BodyPosition(dBodyID b) {
    return b ? Vec3FromOde(dBodyGetPosition(b)) : Vec3{};
}

// The creak's pitch from the hinge's turning rate; a value the sound layer refuses leaves the
// last accepted pitch playing.
int32_t CreakFrequency(double r) {
    // The natural logarithm makes the pitch rise ever more slowly: r = 2 gives 0.693 * 44000,
    // about 30498.
    double f = std::log(r) * 44000.0;
    // Written negated so that NaN gives 0 as well; the range must be checked before the cast,
    // which is undefined for values outside int32_t.
    if (!(f > std::numeric_limits<int32_t>::min() && f < std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(f);
}

// Well below any axis a real arena gives, well above what ODE fails to normalise.
constexpr double kMinAxis = 1e-3;

double Length(const float* v) {
    return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}

bool AxisUsable(const float* v) {
    return Length(v) > kMinAxis;
}

// The sine of the angle between the axes, both usable, is not near zero.
bool AxesApart(const float* x, const float* y) {
    double c[3] = {double(x[1]) * y[2] - double(x[2]) * y[1],
                   double(x[2]) * y[0] - double(x[0]) * y[2],
                   double(x[0]) * y[1] - double(x[1]) * y[0]};
    double cross = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return AxisUsable(x) && AxisUsable(y) && cross > kMinAxis * Length(x) * Length(y);
}

// Newton metres.
constexpr float kAxleFriction = 0.03f;

}  // namespace

bool JointBuildable(const ArenaJointRecord& r, dBodyID a, dBodyID b) {
    if (a == b) return false;
    switch (r.type) {
        case JointHinge:
        case JointSlider:
            return AxisUsable(r.axis1);
        case JointUniversal:
            return AxesApart(r.axis1, r.axis2);
        case JointHinge2:
            return a && b && AxesApart(r.axis1, r.axis2);
        default:
            return true;
    }
}

CPhysJoint::CPhysJoint() {
    Clear();
}

CPhysJoint::CPhysJoint(dWorldID world_, dSpaceID space_, const ArenaJointRecord& record, dBodyID a,
                       dBodyID b) {
    Clear();
    world = world_;
    space = space_;
    bodyA = a;
    bodyB = b;
    // A copy, because Restore needs the record after the caller's own may be gone.
    desc = record;
    Create(world, space, desc, bodyA, bodyB);
}

// Forgets the joint without destroying it, so a live one must go through Destroy first.
void CPhysJoint::Clear() {
    world = nullptr;
    space = nullptr;
    bodyA = bodyB = nullptr;
    std::memset(&desc, 0, sizeof(desc));
    next = nullptr;
    joint = nullptr;
    type = 0;
    std::memset(&feedback, 0, sizeof(feedback));
    breakLimit = 0;
    noCollide = 0;
    lastAngle = 0;
    creakSound = breakSound = nullptr;
}

void CPhysJoint::Create(dWorldID w, dSpaceID, const ArenaJointRecord& r, dBodyID a, dBodyID b) {
    joint = nullptr;
    switch (r.type) {
        case JointBall:
            joint = dJointCreateBall(w, nullptr);
            break;
        case JointHinge:
            joint = dJointCreateHinge(w, nullptr);
            break;
        case JointSlider:
            joint = dJointCreateSlider(w, nullptr);
            break;
        case JointUniversal:
            joint = dJointCreateUniversal(w, nullptr);
            break;
        case JointHinge2:
            joint = dJointCreateHinge2(w, nullptr);
            break;
        case JointFixed:
            joint = dJointCreateFixed(w, nullptr);
            break;
        default:
            return;
    }
    dJointAttach(joint, a, b);
    const float* an = r.anchor;
    const float* x1 = r.axis1;
    const float* x2 = r.axis2;
    switch (r.type) {
        case JointBall:
            dJointSetBallAnchor(joint, an[0], an[1], an[2]);
            break;
        case JointHinge:
            dJointSetHingeAnchor(joint, an[0], an[1], an[2]);
            dJointSetHingeAxis(joint, x1[0], x1[1], x1[2]);
            if (r.loStopGiven) dJointSetHingeParam(joint, dParamLoStop, r.loStop);
            if (r.hiStopGiven) dJointSetHingeParam(joint, dParamHiStop, r.hiStop);
            if (r.stopCfmGiven) dJointSetHingeParam(joint, dParamStopCFM, r.stopCfm);
            if (r.stopErpGiven) dJointSetHingeParam(joint, dParamStopERP, r.stopErp);
            if (r.cfmGiven) dJointSetHingeParam(joint, dParamCFM, r.cfm);
            if (r.bounceGiven) dJointSetHingeParam(joint, dParamBounce, r.bounce);
            // A little friction on the axle: without it a wheel knocked into the air spins,
            // and creaks, for ever.
            dJointSetHingeParam(joint, dParamVel, 0);
            dJointSetHingeParam(joint, dParamFMax, kAxleFriction);
            break;
        case JointSlider:
            dJointSetSliderAxis(joint, x1[0], x1[1], x1[2]);
            break;
        case JointUniversal:
            dJointSetUniversalAnchor(joint, an[0], an[1], an[2]);
            dJointSetUniversalAxis1(joint, x1[0], x1[1], x1[2]);
            dJointSetUniversalAxis2(joint, x2[0], x2[1], x2[2]);
            break;
        case JointHinge2:
            dJointSetHinge2Anchor(joint, an[0], an[1], an[2]);
            {
                dVector3 a1 = {x1[0], x1[1], x1[2], 0}, a2 = {x2[0], x2[1], x2[2], 0};
                dJointSetHinge2Axes(joint, a1, a2);
            }
            break;
        case JointFixed:
            dJointSetFixed(joint);
            break;
    }
    if (r.breakable) {
        breakLimit = r.breakLimit;
        dJointSetFeedback(joint, &feedback);
    }
    type = static_cast<int32_t>(r.type);
    noCollide = r.noCollide;
    dJointSetData(joint, this);
}

void CPhysJoint::CreateHinge(dWorldID w, dBodyID a, dBodyID b, const Vec3& anchor, const Vec3& axis,
                             float loStop, float hiStop) {
    // Leaves type and breakLimit at zero, so Update neither breaks this hinge nor makes it creak.
    Clear();
    joint = dJointCreateHinge(w, nullptr);
    dJointAttach(joint, a, b);
    dJointSetHingeAnchor(joint, anchor.x, anchor.y, anchor.z);
    dJointSetHingeAxis(joint, axis.x, axis.y, axis.z);
    dJointSetHingeParam(joint, dParamLoStop, loStop);
    dJointSetHingeParam(joint, dParamHiStop, hiStop);
    dJointSetHingeParam(joint, dParamStopCFM, 0.01);
    dJointSetHingeParam(joint, dParamStopERP, 0.2);
    dJointSetHingeParam(joint, dParamCFM, 0.000001);
    dJointSetHingeParam(joint, dParamBounce, 0);
    // With the motor's target speed left at its default of zero, this force limit acts as friction
    // in the hinge.
    dJointSetHingeParam(joint, dParamFMax, 10.0);
    desc.loStop = loStop;
    desc.hiStop = hiStop;
    noCollide = 1;
    dJointSetData(joint, this);
}

void CPhysJoint::Update() {
    if (breakLimit != 0 && joint) {
        double f[3], t[3];
        for (int i = 0; i < 3; ++i) {
            f[i] = feedback.f1[i] - feedback.f2[i];
            t[i] = feedback.t1[i] + feedback.t2[i];
        }
        double force = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        double torque = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (force > 50.0 * breakLimit || torque > 100.0 * breakLimit) {
            if (breakSound) {
                // A side joined to the static world has no position: the other side's stands.
                Vec3 pa = bodyA ? BodyPosition(bodyA) : BodyPosition(bodyB);
                Vec3 pb = bodyB ? BodyPosition(bodyB) : pa;
                breakSound->SetPosition((pa + pb) * 0.5f);
                breakSound->SetUserValue(1.0f);
                breakSound->SetMinDistance(1.0f);
                breakSound->Play(false);
            }
            dJointDestroy(joint);
            joint = nullptr;
            // The creak loops until stopped, and a broken hinge no longer turns.
            if (creakSound) creakSound->Stop();
        }
    }
    if (joint && type == JointHinge && creakSound) {
        double a = dJointGetHingeAngle(joint);
        double d = a - lastAngle;
        if (d > kPiD)
            d -= kTwoPi;
        else if (d < -kPiD)
            d += kTwoPi;
        double rate = d / g_PhysicsStep;
        lastAngle = static_cast<float>(a);
        double r = std::fabs(rate) / 30.0;
        if (!(r >= 0.2)) {
            creakSound->Stop();
        } else {
            dVector3 anchor;
            dJointGetHingeAnchor(joint, anchor);
            creakSound->SetPosition(Vec3FromOde(anchor));
            creakSound->SetFrequency(CreakFrequency(r));
            creakSound->Play(false);
            creakSound->SetUserValue(1.0f);
            creakSound->SetMinDistance(1.0f);
        }
    }
}

void CPhysJoint::Restore() {
    // Create passes the world-space anchor and axes again, so the bodies must already be back in
    // their starting poses for the joint to return as it was.
    if (breakLimit != 0 && !joint) Create(world, space, desc, bodyA, bodyB);
}

void CPhysJoint::Destroy() {
    if (joint) dJointDestroy(joint);
    joint = nullptr;
}
