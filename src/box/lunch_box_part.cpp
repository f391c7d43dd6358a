/*
 * Exposes the part tag to scene data under the key "m_Part".
 */
#include "box/lunch_box_part.h"

#include "platform/fields.h"

void LunchBoxPart::VisitFields(FieldVisitor& v) { v.Field("m_Part", m_Part); }
