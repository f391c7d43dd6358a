#pragma once
// The unlock popups after every finished mini-level. For each reward of the day, in list order,
// it shows one of three popups over a background screen, or nothing:
//   - an unlock popup: the reward with its Claim button;
//   - a progress popup: the locked reward whose bar grows one step, closed with Continue once the
//     bar has stopped;
//   - an unlock-by-progress popup: the bar fills to 100 %, the locked frame turns into the unlocked
//     one and the reward is claimed.
// The day flow waits from s_PopupsOpned_event to s_AllPopupsClosed_event.
#include <string>
#include <vector>

#include "flow/events/all_events.h"
#include "platform/component.h"
#include "rewards/unlockable_item_pop.h"

class Button;
class FeedbackPlayer;

class UnlockablePoper : public Component, public UnlockablePoperEvents {
    TIFFIN_COMPONENT(UnlockablePoper)

    std::string Description;  // for the designer only
    std::vector<UnlockableItemPop> itemPops;
    Ref<GameObject> backgroundScreen_Gobj;
    Ref<GameObject> unlockedUI_Gobj;
    Ref<GameObject> lockedUI_Gobj;
    Ref<Button> claim_Button;
    Ref<Button> continue_Button;
    int currentIndex = 0;
    int currentMiniLvlNum = 0;
    UnlockableItemPop* currentUnlockableItemPop = nullptr;
    Ref<FeedbackPlayer> unlocked_FB;
    Ref<FeedbackPlayer> claimButtonClicked_FB;

    // Bound to the buttons.
    void ClaimButtonClicked();
    void ContinueButtonClicked();

    // Whether a sequence is under way; a second start while one runs is ignored.
    bool running() const { return m_running; }

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;
    // Every reward's display object carries the reward component of its kind, and a bar when
    // its popups show one.
    void CheckContent(std::vector<ContentProblem>& problems) const override;

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    Routine ShowPopUps();
    void StartPopups();
    void ShowBackgroundScreen(bool status);
    void ShowLockedUI(bool status);
    void ShowUnlockedUI(bool status);
    void OnBarFilled();
    void OnBarFilledCompletely();
    void OnMiniLvlStateChanged(MiniLevelState state, MiniLevelType type);
    void SetCurrentMiniLvlNum(int number) { currentMiniLvlNum = number; }
    // Raises the unlocked event of the reward's kind; how long its effects take to play out.
    static double RaiseUnlocked(UnlockableItemType type);

    bool m_running = false;
};
