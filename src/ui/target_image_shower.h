#pragma once
// The picture of the target, shown while the first mini-level played in the scene is packed and
// hidden when that box is done (or its last layer of outlines is complete). It does not come back.
// With one picture per mini-level (`targetImages`, the first box's first), the one shown is that
// of the box being played, which on a day resumed after a restart is not the day's first.
#include <vector>

#include "flow/events/all_events.h"
#include "platform/component.h"

class TargetImageShower : public Component {
    TIFFIN_COMPONENT(TargetImageShower)

    Ref<GameObject> targetImage;
    std::vector<Ref<GameObject>> targetImages;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void OnMiniLvlState(MiniLevelState state, MiniLevelType type);
    void Disable();
    void SetCurrentMiniLvlNum(int number) { m_miniLevel = number; }
    GameObject* Shown() const;

    bool m_shownOnce = false;
    int m_miniLevel = 1;
};
