/*
 * Gives each part tag its name, with "Unknown" for a value outside the enumeration, and exposes
 * the tag to the scene data as m_Part.
 */
#include "box/lunch_box_part.h"

#include "platform/fields.h"

const char* ToString(LunchBoxParts p) {
    switch (p) {
        case LunchBoxParts::Body1: return "Body1";
        case LunchBoxParts::Body2: return "Body2";
        case LunchBoxParts::BoxInsideGround: return "BoxInsideGround";
        case LunchBoxParts::LidBody: return "LidBody";
        case LunchBoxParts::LidLock: return "LidLock";
    }
    return "Unknown";
}

void LunchBoxPart::VisitFields(FieldVisitor& v) { v.Field("m_Part", m_Part); }
