#pragma once
// The day of one day scene: its mini-levels played one after the other, each waiting on its lunch
// box, with interstitials between boxes, unlock popups, mission reports and progress saves; the
// day's coins and DayCompleted at the end.
#include <string>
#include <vector>

#include "flow/events/all_events.h"
#include "platform/component.h"
#include "platform/fields.h"
#include "publisher/pelra_value.h"

class LunchBox;

// One entry of a day's list, edited in the scene. Entry 0 is a placeholder that is never played.
struct MiniLevel : MiniLevelEvents {
    MiniLevelType levelType = MiniLevelType::none;
    Ref<::LunchBox> LunchBox;
    Ref<GameObject> ItemSetting;
    MiniLevelState State = MiniLevelState::none;
    MiniLevelState state = MiniLevelState::none;

    MiniLevelType LevelType() const { return levelType; }
    void ChangeState(MiniLevelState levelState);
    void VisitFields(FieldVisitor& v);
};

class LevelManager : public Component, public LevelManagerEvents {
    TIFFIN_COMPONENT(LevelManager)

    std::vector<MiniLevel> miniLevels;
    int CurrentMiniLvlNum = 0;
    bool popupsOpned = false;
    int coinsRewardAmount = 0;
    PelraMap eventParameters;

    int CoinsReward() const { return coinsRewardAmount; }
    MiniLevel* CurrentMiniLevel();
    const MiniLevel* CurrentMiniLevel() const;

    // Whether the box in play can start again from its beginning: from its arrival to its lid's
    // close, never once it is packed, between boxes, in the showcase, during an interstitial or a
    // load.
    bool CanRestartBox() const;
    // Plays the box in play again from its start, the way the game always brings a box back: the
    // day scene loads again and resumes at the stored box (as after the fail screen or a restart
    // of the game). The save is not touched; the score keeps what the box's reload would leave.
    // Returns false, doing nothing, when the box cannot restart.
    bool RestartBox();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    Routine StartMiniLevels();
    void OnPopupsOpened() { popupsOpned = true; }
    void OnAllPopupsClosed() { popupsOpned = false; }
    void RequestInterstitial(const char* location);
    PelraMap MissionParameters(const MiniLevel& level) const;
    void GrantDayAndComplete();
    void PackBoxesOfEarlierRun();
    // The day's coins, then its finished boxes go on show; the showcase ends the day.
    void GrantDayAndShowcase();

    std::function<void()> m_adContinuation;
    bool m_restarting = false;  // asked once; the reload ends this scene
};
