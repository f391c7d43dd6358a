#pragma once
// Tells a tablet from a phone by the screen's size and pixel density.
#include <cstdint>

#include "platform/enum_names.h"

enum class ENUM_Device_Type : int32_t { Tablet = 0, Phone = 1 };
TIFFIN_ENUM_NAMES(ENUM_Device_Type, Tablet, Phone)

class DeviceTypeChecker {
public:
    // A tablet is a screen above 6.5 inches whose longer side is less than twice the shorter one.
    static ENUM_Device_Type GetDeviceType();
    // The screen's diagonal; 0 when the density is unknown (such a screen counts as a phone).
    static float DeviceDiagonalSizeInInches();

    static constexpr float kMaxPhoneDiagonalInches = 6.5f;
};
