/*
 * Gives each screen a fixed int32_t number from 0 to 5 and turns a value into its name, usable in
 * constant expressions as well as at run time.
 */
#pragma once
// The six overlay screens that UIManager switches.
#include <cstdint>

enum class UIScreenType : int32_t {
    StartScreen = 0,
    ActiveScreen = 1,
    WinScreen = 2,
    FailScreen = 3,
    CoinScreen = 4,
    LoadingScreen = 5,
};

constexpr const char* ToString(UIScreenType t) {
    switch (t) {
        case UIScreenType::StartScreen: return "StartScreen";
        case UIScreenType::ActiveScreen: return "ActiveScreen";
        case UIScreenType::WinScreen: return "WinScreen";
        case UIScreenType::FailScreen: return "FailScreen";
        case UIScreenType::CoinScreen: return "CoinScreen";
        case UIScreenType::LoadingScreen: return "LoadingScreen";
    }
    // Reached by a number outside the enumerators, such as a cast from 6.
    return "Unknown";
}
