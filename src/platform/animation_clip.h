#pragma once
// What an animation clip is: keyed tracks that pose objects below the animator's object, and named
// events at clip times. Plain data, shared read-only by every animator that plays it.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/enum_names.h"

// How a key eases on its way to the next key (quadratic curves; step holds the key's value).
enum class Easing { Linear, EaseIn, EaseOut, EaseInOut, Step };
TIFFIN_ENUM_TEXTS(Easing, (Linear, "linear"), (EaseIn, "ease-in"), (EaseOut, "ease-out"), (EaseInOut, "ease-in-out"), (Step, "step"))
// Maps the linear progress u in [0, 1] between two keys to the eased progress.
float ApplyEasing(Easing e, float u);

enum class TrackProperty { Position, Rotation, Scale, Active };
TIFFIN_ENUM_TEXTS(TrackProperty, (Position, "position"), (Rotation, "rotation"), (Scale, "scale"), (Active, "active"))

struct AnimationKey {
    float time = 0.0f;  // seconds into the clip
    glm::vec3 value{0.0f};  // position or scale; Euler degrees for rotation; x != 0 means active
    Easing easing = Easing::Linear;
};

struct AnimationTrack {
    std::string path;  // object below the animator's object, "Lid/Hinge"; "" is the object itself
    TrackProperty property = TrackProperty::Position;
    std::vector<AnimationKey> keys;  // ascending times; before the first and after the last key the
                                     // nearest key's value holds

    // Position and scale: the eased mix of the keys around `time`.
    glm::vec3 SampleVector(float time) const;
    // Rotation: the shortest-way slerp between the keys' rotations.
    glm::quat SampleRotation(float time) const;
    // Active: the value of the last key at or before `time` (the first key's before it).
    bool SampleActive(float time) const;

private:
    // Index of the key a segment starts at and the eased progress towards the next one.
    void Locate(float time, size_t& index, float& eased) const;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string operation;  // invoked on the components of the animator's own object
};

struct AnimationClip {
    std::string name;
    float duration = 1.0f;  // seconds, > 0
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // ascending times
};
