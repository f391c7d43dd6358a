#pragma once
// Tags each collider of the box model with the part of the box it belongs to: the ray casts and
// the placing markers tell the walls, the floor and the lid apart by it.
#include <cstdint>

#include "platform/component.h"
#include "platform/enum_names.h"

class FieldVisitor;

enum class LunchBoxParts : int32_t {
    Body1 = 0,  // walls: borders for the placing markers
    Body2 = 1,
    BoxInsideGround = 2,  // the floor free food is laid on
    LidBody = 3,  // a tap on the lid opens the box
    LidLock = 4,
};
TIFFIN_ENUM_NAMES(LunchBoxParts, Body1, Body2, BoxInsideGround, LidBody, LidLock)

class LunchBoxPart : public Component {
    TIFFIN_COMPONENT(LunchBoxPart)

    LunchBoxParts m_Part = LunchBoxParts::Body1;  // scene data

    LunchBoxParts Part() const { return m_Part; }

    void VisitFields(FieldVisitor& v) override;
};
