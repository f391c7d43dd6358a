#pragma once
// What a placing marker touches: the box's walls and dividers are borders; the rest of the box
// (floor, lid) only keeps a marker red that already touches a border.
#include "box/lunch_box_part.h"
#include "flow/tags_and_layers.h"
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
