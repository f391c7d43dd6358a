/*
 * Keeps whether a showcase place is free or taken and passes the opening of its box on to the
 * character; the tap code reads State before it sends a box here.
 */
#include "showcase/lunch_box_place_point.h"

#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/operations.h"
#include "platform/physics.h"
#include "showcase/show_case_character.h"

void LunchBoxPlacePoint::VisitFields(FieldVisitor& v) { v.Field("showCaseCharacter", showCaseCharacter); }

void LunchBoxPlacePoint::VisitOperations(OperationVisitor& v) {
    v.Operation("LunchBoxOpenReaction", [this] { LunchBoxOpenReaction(); });
}

void LunchBoxPlacePoint::OnFirstFrame() {
    state = State = LunchBoxPlacePointState::untriggered;
    collider = gameObject().GetComponent<Collider>();
}

void LunchBoxPlacePoint::ChangeState(LunchBoxPlacePointState s) {
    if (s != State) state = State = s;
    // The collider is known only from the first frame on; before that a change sets the state
    // alone.
    if (s == LunchBoxPlacePointState::triggered && collider) collider->SetEnabled(false);
}

void LunchBoxPlacePoint::LunchBoxOpenReaction() {
    if (showCaseCharacter) showCaseCharacter->LunchBoxOpenReaction();
}
