#pragma once
// A place of the showcase where one finished box stands, with the character beside it. Free from
// its first frame; taken for good once a tap has sent a box to it (its collision volume goes off,
// so holding the finger on it sends nothing more).
#include <cstdint>

#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"
#include "showcase/show_case_character.h"

class Collider;
class FieldVisitor;
class OperationVisitor;

enum class LunchBoxPlacePointState : int32_t {
    none = 0,
    untriggered = 1,  // free
    triggered = 2,  // taken
};
TIFFIN_ENUM_NAMES(LunchBoxPlacePointState, none, untriggered, triggered)

class LunchBoxPlacePoint : public Component {
    TIFFIN_COMPONENT(LunchBoxPlacePoint)

    LunchBoxPlacePointState state = LunchBoxPlacePointState::none;
    LunchBoxPlacePointState State = LunchBoxPlacePointState::none;
    Ref<Collider> collider;  // its own, found on the first frame; tagged "LunchBoxPlacePoint"
    Ref<::ShowCaseCharacter> showCaseCharacter;

    ::ShowCaseCharacter* ShowCaseCharacter() const { return showCaseCharacter.Get(); }
    void ChangeState(LunchBoxPlacePointState s);
    // What the box standing here calls once it has opened: the character reacts.
    void LunchBoxOpenReaction();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnFirstFrame() override;
};
