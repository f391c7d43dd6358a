#pragma once
// The autoplay bot's patience with a game that offers it nothing to do: no box to play and no
// button to press. Loading a day, an interstitial or the popups after a box take seconds; minutes
// of nothing mean the game is stuck, and the run should end saying what was on screen rather than
// go on (and trace) for ever.
#include <string>

class IdleWatchdog {
public:
    explicit IdleWatchdog(double limitSeconds) : m_limit(limitSeconds) {}

    // The game offered something to do at game time `now`.
    void Offered(double now) { m_since = now; }
    bool Expired(double now) const { return now - m_since > m_limit; }
    double limit() const { return m_limit; }

private:
    double m_limit;
    double m_since = 0.0;
};

// One line of what a player would see now: the game state, the day scene, and the buttons and
// texts on screen. For the message of a bot that gives up.
std::string DescribeWhatIsShown();
