#pragma once
// The picture of the target, shown while the scene's first mini-level is played and hidden when
// that box is done (or its last layer of outlines is complete). It does not come back.
#include "flow/events/all_events.h"
#include "platform/component.h"

class TargetImageShower : public Component {
    TIFFIN_COMPONENT(TargetImageShower)

    Ref<GameObject> targetImage;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void OnMiniLvlState(MiniLevelState state, MiniLevelType type);
    void Disable();

    bool m_watchingLevels = false;
    bool m_shownOnce = false;
};
