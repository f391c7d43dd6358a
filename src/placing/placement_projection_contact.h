#pragma once
// What a placing marker touches: the box's walls and dividers are borders; the rest of the box
// (floor, lid) only keeps a marker red that already touches a border.
#include "box/lunch_box_part.h"
#include "flow/events/tags_and_layers.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/physics.h"

enum class MarkerContact { None, Border, OtherBoxPart };

inline MarkerContact ClassifyMarkerContact(const Collider& other) {
    const GameObject& object = other.gameObject();
    const int layer = object.layer();
    if (layer == Layers::NameToLayer(TagsAndLayers::LunchBoxDivider_layer)) return MarkerContact::Border;
    if (layer != Layers::NameToLayer(TagsAndLayers::LunchBox_layer)) return MarkerContact::None;
    const LunchBoxPart* part = object.GetComponent<LunchBoxPart>();
    if (part && (part->Part() == LunchBoxParts::Body1 || part->Part() == LunchBoxParts::Body2)) return MarkerContact::Border;
    return MarkerContact::OtherBoxPart;
}

// What a stay or an exit of `other` does to a marker, keeping its border flag: projections and
// projectors both turn red while they touch a border (and stay red over the rest of the box until
// the border is left), and green again when they leave it.
inline bool MarkerTurnsRedOnStay(const Collider& other, bool& bordersTouching) {
    switch (ClassifyMarkerContact(other)) {
        case MarkerContact::Border: bordersTouching = true; return true;
        case MarkerContact::OtherBoxPart: return bordersTouching;
        case MarkerContact::None: break;
    }
    return false;
}

inline bool MarkerTurnsGreenOnExit(const Collider& other, bool& bordersTouching) {
    if (ClassifyMarkerContact(other) != MarkerContact::Border) return false;
    bordersTouching = false;
    return true;
}
