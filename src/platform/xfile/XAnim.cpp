/*
 * Turns keyed animation data into poses and blends them into matrices owned by the caller. A
 * CXAnimationSet keeps its keys sorted per frame and samples them at a position; the controller
 * moves its tracks along, samples the set of each playing track and writes the weighted result.
 * Registering a set or an output only marks the name bindings stale, and AdvanceTime rebuilds them
 * before it samples. The controller holds one reference per registration and another for the set
 * on each track. Registered matrices are kept as plain pointers, so they must stay valid for as
 * long as steps are taken.
 */
#include "platform/xfile/XAnim.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>

namespace {

// Needs keys sorted by tick. With keys at 0, 10 and 20, tick 15 picks the pair 10 and 20 and mixes
// them at 0.5.
template <typename T, typename Mix>
T SampleKeys(const std::vector<XKey<T>>& keys, double tick, const T& def, Mix mix) {
    if (keys.empty()) return def;
    if (tick <= keys.front().tick) return keys.front().value;
    if (tick >= keys.back().tick) return keys.back().value;
    // The tests above leave a tick strictly between the first and last key, so the search can
    // return neither begin nor end. It also gives a.tick <= tick < b.tick, so the division below
    // never has a zero span, even with duplicate ticks.
    auto it = std::upper_bound(keys.begin(), keys.end(), tick,
                               [](double t, const XKey<T>& k) { return t < k.tick; });
    const XKey<T>& b = *it;
    const XKey<T>& a = *(it - 1);
    float f = float((tick - a.tick) / double(b.tick - a.tick));
    return mix(a.value, b.value, f);
}

Vec3 LerpVec(const Vec3& a, const Vec3& b, float t) {
    return Vec3Lerp(a, b, t);
}

}  // namespace

// A tick rate of 0 falls back to 4800, which keeps GetPeriod from dividing by zero. The period is
// the latest key of any animation: last keys at 4800 and 9600 with 4800 ticks per second give 2
// seconds.
CXAnimationSet::CXAnimationSet(const XAnimationSetData& data, uint32_t tps)
    : name(data.name), ticksPerSecond(tps ? tps : 4800) {
    for (const XAnimationData& a : data.animations) {
        Animation an;
        an.frameName = a.frameName;
        an.scale = a.scale;
        an.rotation = a.rotation;
        an.position = a.position;
        // Each matrix key becomes three keys at its tick, so Sample has one form of key to deal
        // with.
        for (const XKey<Mat4>& k : a.matrix) {
            Vec3 s, t;
            Quat q;
            MatrixDecompose(k.value, s, q, t);
            an.scale.push_back({k.tick, s});
            an.rotation.push_back({k.tick, q});
            an.position.push_back({k.tick, t});
        }
        auto byTick = [](const auto& x, const auto& y) { return x.tick < y.tick; };
        // SampleKeys searches by halves and the period reads back(), so both rely on this order.
        // The stable sort keeps keys of equal tick in the order they were added.
        std::stable_sort(an.scale.begin(), an.scale.end(), byTick);
        std::stable_sort(an.rotation.begin(), an.rotation.end(), byTick);
        std::stable_sort(an.position.begin(), an.position.end(), byTick);
        for (const auto* keys : {&an.scale, &an.position})
            if (!keys->empty()) periodTicks = std::max(periodTicks, double(keys->back().tick));
        if (!an.rotation.empty())
            periodTicks = std::max(periodTicks, double(an.rotation.back().tick));
        animations.push_back(std::move(an));
    }
}

// The index is not checked and must be below GetNumAnimations. With a period of 2 s, position 5
// samples at 1 s, and position 2 wraps to 0, the first pose rather than the last. A period of 0
// skips the wrap, as fmod by zero gives no number.
void CXAnimationSet::Sample(uint32_t i, double position, const Vec3& defScale,
                            const Quat& defRotation, const Vec3& defTranslation, Vec3& scale,
                            Quat& rotation, Vec3& translation) const {
    double p = position;
    double period = GetPeriod();
    if (p < 0)
        p = 0;
    else if (period > 0)
        p = std::fmod(p, period);
    double tick = p * ticksPerSecond;
    const Animation& a = animations[i];
    scale = SampleKeys(a.scale, tick, defScale, LerpVec);
    translation = SampleKeys(a.position, tick, defTranslation, LerpVec);
    rotation = SampleKeys(a.rotation, tick, defRotation, QuatSlerp);
}

// At least one track exists, because RegisterAnimationSet uses tracks[0] unchecked.
CXAnimationController::CXAnimationController(uint32_t count) : tracks(count ? count : 1) {}

CXAnimationController::~CXAnimationController() {
    for (Track& t : tracks)
        if (t.set) t.set->Release();
    for (CXAnimationSet* s : sets) s->Release();
}

// Animations whose frame has no output keep -1, which AdvanceTime skips.
void CXAnimationController::Bind(Binding& b) const {
    b.outputOfAnimation.assign(b.set->GetNumAnimations(), -1);
    for (uint32_t i = 0; i < b.set->GetNumAnimations(); ++i) {
        auto it = outputByName.find(ToLowerAscii(b.set->GetAnimationName(i)));
        if (it != outputByName.end()) b.outputOfAnimation[i] = it->second;
    }
}

void CXAnimationController::BindAll() {
    for (Binding& b : bindings) Bind(b);
    bound = true;
}

void CXAnimationController::RegisterAnimationSet(CXAnimationSet* set) {
    if (!set) return;
    set->AddRef();
    sets.push_back(set);
    bindings.push_back({set, {}});
    bound = false;
    if (sets.size() == 1 && !tracks[0].set) {
        // The track needs its own reference besides the one in sets, since SetTrackAnimationSet
        // and the destructor release the two separately.
        set->AddRef();
        tracks[0].set = set;
        tracks[0].desc.enable = true;
    }
}

void CXAnimationController::RegisterAnimationOutput(const char* frameName, Mat4* matrix) {
    if (!frameName || !matrix) return;
    Output o{frameName, matrix, {1, 1, 1}, {}, {}};
    // The matrix as it is now supplies the defaults for components without keys, so register it
    // before animation changes it.
    if (!MatrixDecompose(*matrix, o.scale, o.rotation, o.translation)) o.scale = {1, 1, 1};
    outputs.push_back(o);
    // try_emplace leaves an existing name alone; a later output of that name is stored but never
    // bound, so its matrix is not written.
    outputByName.try_emplace(ToLowerAscii(frameName), int(outputs.size() - 1));
    bound = false;
}

HResult CXAnimationController::ResetTime() {
    time = 0;
    return kOk;
}

HResult CXAnimationController::UnkeyAllTrackEvents(uint32_t track) {
    if (track >= tracks.size()) return kFail;
    // The track keeps the weight and speed reached at the last step, since AdvanceTime stores them
    // in desc.
    tracks[track].weightEvents.clear();
    tracks[track].speedEvents.clear();
    return kOk;
}

HResult CXAnimationController::GetAnimationSet(uint32_t index, CXAnimationSet** set) {
    if (!set || index >= sets.size()) return kFail;
    sets[index]->AddRef();
    *set = sets[index];
    return kOk;
}

HResult CXAnimationController::SetTrackAnimationSet(uint32_t track, CXAnimationSet* set) {
    if (track >= tracks.size()) return kFail;
    // Taking the new reference first keeps the set alive when the track is given the set it
    // already holds.
    if (set) set->AddRef();
    if (tracks[track].set) tracks[track].set->Release();
    tracks[track].set = set;
    return kOk;
}

HResult CXAnimationController::SetTrackEnable(uint32_t track, bool enable) {
    if (track >= tracks.size()) return kFail;
    tracks[track].desc.enable = enable;
    return kOk;
}

HResult CXAnimationController::SetTrackPosition(uint32_t track, double position) {
    if (track >= tracks.size()) return kFail;
    tracks[track].desc.position = position;
    return kOk;
}

// A speed event that has begun works from the value it captured, so it overrides a speed set here
// at the next step. Weights behave alike.
HResult CXAnimationController::SetTrackSpeed(uint32_t track, float speed) {
    if (track >= tracks.size()) return kFail;
    tracks[track].desc.speed = speed;
    return kOk;
}

HResult CXAnimationController::SetTrackWeight(uint32_t track, float weight) {
    if (track >= tracks.size()) return kFail;
    tracks[track].desc.weight = weight;
    return kOk;
}

HResult CXAnimationController::GetTrackDesc(uint32_t track, XTrackDesc* desc) const {
    if (track >= tracks.size() || !desc) return kFail;
    *desc = tracks[track].desc;
    return kOk;
}

// Lends the pointer without a new reference, unlike GetAnimationSet.
CXAnimationSet* CXAnimationController::GetTrackAnimationSet(uint32_t track) const {
    return track < tracks.size() ? tracks[track].set : nullptr;
}

// Negative durations count as 0. The returned number comes from one counter shared by all tracks
// and also settles the order of events with equal starts.
uint32_t CXAnimationController::Key(std::vector<Event>& events, float value, double start,
                                    double duration) {
    Event e{start, std::max(duration, 0.0), value, 0, false, 0};
    e.order = eventCounter++;
    // Kept in order of start, then of keying.
    auto at = std::upper_bound(events.begin(), events.end(), e, [](const Event& a, const Event& b) {
        return a.start < b.start || (a.start == b.start && a.order < b.order);
    });
    events.insert(at, e);
    return e.order;
}

uint32_t CXAnimationController::KeyTrackWeight(uint32_t track, float weight, double start,
                                               double duration, XTransition) {
    if (track >= tracks.size()) return kNoEntry;
    return Key(tracks[track].weightEvents, weight, start, duration);
}

uint32_t CXAnimationController::KeyTrackSpeed(uint32_t track, float speed, double start,
                                              double duration, XTransition) {
    if (track >= tracks.size()) return kNoEntry;
    return Key(tracks[track].speedEvents, speed, start, duration);
}

// With a value of 1 and an event to 3 lasting from 2 s to 4 s, x = 3 gives 2, and x = 4 gives 3
// and removes the event.
float CXAnimationController::EvaluateEvents(std::vector<Event>& events, float current, double x) {
    float value = current;
    size_t superseded = 0;  // events up to the last finished one no longer matter
    for (size_t i = 0; i < events.size(); ++i) {
        Event& e = events[i];
        if (e.start > x) break;
        if (!e.started) {
            e.started = true;
            e.from = value;
        }
        if (x >= e.start + e.duration) {
            value = e.target;
            // Finishing an event also drops earlier ones still running. If A runs from 0 to 10 and
            // B from 2 to 4, both go at 4 and B's target stays.
            superseded = i + 1;
        } else {
            value = e.from + (e.target - e.from) * float((x - e.start) / e.duration);
        }
    }
    events.erase(events.begin(), events.begin() + superseded);
    return value;
}

// Finds the nearest start or end after a, capped at b. For an event from 1 to 3 and b = 5, a = 0
// gives 1, a = 1 gives 3 and a = 3 gives 5.
double CXAnimationController::NextBoundary(const std::vector<Event>& events, double a, double b) {
    for (const Event& e : events) {
        if (e.start > a)
            b = std::min(b, e.start);
        else if (e.start + e.duration > a)
            b = std::min(b, e.start + e.duration);
    }
    return b;
}

HResult CXAnimationController::AdvanceTime(double dt, void*) {
    const double t0 = time, t1 = time + dt;
    // Disabled tracks move too; enable matters only for the blending below.
    for (Track& t : tracks) {
        // Integrate the speed piece by piece between event boundaries; it is linear in each.
        double a = t0;
        float speed = EvaluateEvents(t.speedEvents, t.desc.speed, a);
        double moved = 0;
        while (a < t1) {
            double b = NextBoundary(t.speedEvents, a, t1);
            if (b <= a) b = t1;
            // EvaluateEvents changes its list, so the midpoint is read from a copy. Midpoint speed
            // times length is the exact integral of a linear piece: speed 1 rising to 3 between 2
            // s and 4 s moves 1 * 2 + 2 * 2 = 6 over a step from 0 to 4.
            std::vector<Event> probe = t.speedEvents;
            float mid = EvaluateEvents(probe, speed, (a + b) / 2);
            moved += double(mid) * (b - a);
            speed = EvaluateEvents(t.speedEvents, speed, b);
            a = b;
        }
        t.desc.speed = speed;
        t.desc.position += moved;
        t.desc.weight = EvaluateEvents(t.weightEvents, t.desc.weight, t1);
    }
    time = t1;

    struct Acc {
        float weight = 0;
        Vec3 scale, translation;
        Quat rotation;
    };
    if (!bound) BindAll();
    std::vector<Acc> acc(outputs.size());
    for (Track& t : tracks) {
        if (!t.desc.enable || !t.set || !(t.desc.weight > 0)) continue;
        const Binding* bind = nullptr;
        for (const Binding& b : bindings)
            if (b.set == t.set) bind = &b;
        // A set put on a track without being registered has no stored binding, so one is built for
        // this step.
        Binding local;
        if (!bind) {
            local.set = t.set;
            Bind(local);
            bind = &local;
        }
        for (uint32_t i = 0; i < t.set->GetNumAnimations(); ++i) {
            int o = bind->outputOfAnimation[i];
            if (o < 0) continue;
            const Output& out = outputs[o];
            Vec3 s, tr;
            Quat q;
            t.set->Sample(i, t.desc.position, out.scale, out.rotation, out.translation, s, q, tr);
            Acc& a = acc[o];
            float w = t.desc.weight;
            if (a.weight == 0) {
                a.rotation = q;
            } else {
                // The share is the new weight over the sum so far: weights 1, 1 and 2 slerp by 1/2
                // and then by 2/4.
                a.rotation = QuatSlerp(a.rotation, q, w / (a.weight + w));
            }
            a.scale += s * w;
            a.translation += tr * w;
            a.weight += w;
        }
    }
    for (size_t o = 0; o < outputs.size(); ++o) {
        if (acc[o].weight <= 0) continue;
        // Dividing by the total means weights need not add up to 1.
        const Acc& a = acc[o];
        *outputs[o].matrix = MatrixTransformation(a.scale / a.weight, QuatNormalize(a.rotation),
                                                  a.translation / a.weight);
    }
    return kOk;
}

// Returns null for a scene without animation sets. Outputs are left for the caller to register.
CXAnimationController* XCreateController(const XSceneData& scene) {
    if (scene.animationSets.empty()) return nullptr;
    CXAnimationController* c = new CXAnimationController(2);
    for (const XAnimationSetData& data : scene.animationSets) {
        CXAnimationSet* set = new CXAnimationSet(data, scene.ticksPerSecond);
        c->RegisterAnimationSet(set);
        // The controller took its own references, so the one from creation is given up.
        set->Release();
    }
    return c;
}
