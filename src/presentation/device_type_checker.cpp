/*
 * Works out the device type from the screen's current pixels and density on each call; nothing is
 * cached.
 */
#include "presentation/device_type_checker.h"

#include <algorithm>
#include <cmath>

#include "platform/screen.h"

float DeviceTypeChecker::DeviceDiagonalSizeInInches() {
    const float dpi = Screen::dpi();
    if (dpi <= 0.0f) return 0.0f;
    const float w = static_cast<float>(Screen::width()) / dpi;
    const float h = static_cast<float>(Screen::height()) / dpi;
    return std::sqrt(w * w + h * h);
}

ENUM_Device_Type DeviceTypeChecker::GetDeviceType() {
    const int longer = std::max(Screen::width(), Screen::height());
    const int shorter = std::min(Screen::width(), Screen::height());
    // Integer division on purpose: 2340 by 1080 is 2, 1920 by 1080 is 1.
    const int ratio = shorter > 0 ? longer / shorter : 0;
    // Both tests must fail for a tablet: 2048 by 1536 at 264 dpi has ratio 1 and a diagonal of
    // about 9.7 inches.
    if (ratio > 1 || DeviceDiagonalSizeInInches() <= kMaxPhoneDiagonalInches) return ENUM_Device_Type::Phone;
    return ENUM_Device_Type::Tablet;
}
