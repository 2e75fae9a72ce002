#pragma once
// Keyframed animation sets and the controller that plays them on frames' matrices.
//
// Rules of the controller:
// - Time. The global time is the sum of the steps passed to AdvanceTime since the last
//   ResetTime (which keeps track positions and keyed events as they are).
// - Tracks. Each of the tracks holds an animation set, an enable flag, a position (seconds
//   into the set), a speed and a weight. A new controller has set 0 on track 0, enabled;
//   the other tracks are empty and disabled; every speed and weight is 1.
// - Events. KeyTrackWeight and KeyTrackSpeed key a linear change of a track's weight or
//   speed: it starts at the given global time from the value the track has then, and
//   reaches the new value after the duration (at once for a duration of 0), which it keeps.
//   Events keyed for a time already past start at the next step from the current value.
//   Of events that overlap, the one that started later wins.
// - A step of dt: the global time moves to t + dt; each track's position moves by the
//   integral of its speed over [t, t + dt], speed events included; weight events are then
//   evaluated at t + dt.
// - Sampling. A set loops over its period (its last key's tick divided by the ticks per
//   second); a negative position holds the set's first pose. Between keys, rotations are
//   slerped and scales and positions lerped; outside the keys the nearest key holds. A
//   component without keys keeps the frame's own value from the file. Matrix keys are
//   split into scale, rotation and position when the set is loaded.
// - Blending. Each frame that an enabled track with a weight above 0 animates gets the
//   weighted mean of their scales and positions and the running slerp of their rotations
//   (track by track, each with its share of the weight so far); the result is written to
//   the frame's matrix as scale x rotation x translation. Frames no such track animates
//   keep their matrix.
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/xfile/XMesh.h"
#include "platform/xfile/XScene.h"

#include <string>
#include <unordered_map>
#include <vector>

class CXAnimationSet : public CXRefCounted {
public:
    CXAnimationSet(const XAnimationSetData& data, uint32_t ticksPerSecond);

    const char* GetName() const { return name.c_str(); }
    double GetPeriod() const { return periodTicks / ticksPerSecond; }
    uint32_t GetNumAnimations() const { return uint32_t(animations.size()); }
    const char* GetAnimationName(uint32_t i) const {
        return i < animations.size() ? animations[i].frameName.c_str() : nullptr;
    }
    // The local pose of animation i at a position in seconds (looping, see above);
    // defaults fill the components without keys.
    void Sample(uint32_t i, double position, const Vec3& defScale, const Quat& defRotation,
                const Vec3& defTranslation, Vec3& scale, Quat& rotation, Vec3& translation) const;

private:
    struct Animation {
        std::string frameName;
        std::vector<XKey<Vec3>> scale;
        std::vector<XKey<Quat>> rotation;
        std::vector<XKey<Vec3>> position;
    };
    std::string name;
    double ticksPerSecond;
    double periodTicks = 0;
    std::vector<Animation> animations;
};

enum XTransition { kTransitionLinear = 0 };

struct XTrackDesc {
    bool enable = false;
    double position = 0;
    float speed = 1;
    float weight = 1;
};

class CXAnimationController : public CXRefCounted {
public:
    explicit CXAnimationController(uint32_t tracks = 2);

    // Adds a set (one more reference); its animations are bound to outputs by frame name.
    void RegisterAnimationSet(CXAnimationSet* set);
    // A matrix that animations of the named frame write; names match without regard to case,
    // and of outputs of one name the first registered wins. Sets are bound once, at the next
    // step after the registrations, so a whole hierarchy registers in linear time.
    void RegisterAnimationOutput(const char* frameName, Mat4* matrix);

    HResult ResetTime();
    double GetTime() const { return time; }
    HResult AdvanceTime(double dt, void* callbackHandler = nullptr);
    HResult UnkeyAllPriorityBlends() { return kOk; }
    HResult UnkeyAllTrackEvents(uint32_t track);

    uint32_t GetMaxNumAnimationSets() const { return uint32_t(sets.size()); }
    uint32_t GetNumAnimationSets() const { return uint32_t(sets.size()); }
    uint32_t GetMaxNumTracks() const { return uint32_t(tracks.size()); }
    // One more reference to the set, which the caller releases.
    HResult GetAnimationSet(uint32_t index, CXAnimationSet** set);

    HResult SetTrackAnimationSet(uint32_t track, CXAnimationSet* set);
    HResult SetTrackEnable(uint32_t track, bool enable);
    HResult SetTrackPosition(uint32_t track, double position);
    HResult SetTrackSpeed(uint32_t track, float speed);
    HResult SetTrackWeight(uint32_t track, float weight);
    HResult GetTrackDesc(uint32_t track, XTrackDesc* desc) const;
    CXAnimationSet* GetTrackAnimationSet(uint32_t track) const;
    uint32_t KeyTrackWeight(uint32_t track, float weight, double start, double duration,
                            XTransition transition);
    uint32_t KeyTrackSpeed(uint32_t track, float speed, double start, double duration,
                           XTransition transition);

protected:
    ~CXAnimationController() override;

private:
    struct Event {
        double start, duration;
        float target;
        float from = 0;
        bool started = false;
        uint32_t order;
    };
    struct Track {
        CXAnimationSet* set = nullptr;
        XTrackDesc desc;
        std::vector<Event> weightEvents, speedEvents;
    };
    struct Output {
        std::string name;
        Mat4* matrix;
        Vec3 scale;
        Quat rotation;
        Vec3 translation;
    };
    struct Binding {
        CXAnimationSet* set;
        std::vector<int> outputOfAnimation;  // -1: no such frame
    };

    // Applies the events started by x; returns the value at x. Finished events go.
    static float EvaluateEvents(std::vector<Event>& events, float current, double x);
    static double NextBoundary(const std::vector<Event>& events, double a, double b);
    void Bind(Binding& b) const;
    void BindAll();
    uint32_t Key(std::vector<Event>& events, float value, double start, double duration);

    double time = 0;
    uint32_t eventCounter = 0;
    std::vector<Track> tracks;
    std::vector<CXAnimationSet*> sets;
    std::vector<Binding> bindings;
    std::vector<Output> outputs;
    std::unordered_map<std::string, int> outputByName;  // lower-case name to its first output
    bool bound = true;
};

// A controller for the sets of a loaded file.
CXAnimationController* XCreateController(const XSceneData& scene);
