#pragma once
// The offline publisher kit for one test: installed with `config` when the guard is made, reset
// when it goes, so that no test inherits another's kit, its listeners or its pacing. Declare it
// before the Engine of a fixture, so that the kit outlives every component that calls it.
#include <utility>

#include "publisher/offline_publisher_kit.h"

class OfflineKitForTest {
public:
    explicit OfflineKitForTest(OfflineKitConfig config = {}) { OfflinePublisherKit::Install(std::move(config)); }
    ~OfflineKitForTest() { OfflinePublisherKit::Reset(); }
    OfflineKitForTest(const OfflineKitForTest&) = delete;
    OfflineKitForTest& operator=(const OfflineKitForTest&) = delete;
};
