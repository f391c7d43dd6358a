#pragma once
// Every static event of the game, for code that listens across many subsystems.
#include "flow/events/box_events.h"
#include "flow/events/flow_events.h"
#include "flow/events/placing_events.h"
#include "flow/events/rewards_events.h"
#include "flow/events/showcase_events.h"
#include "flow/events/special_events.h"
#include "flow/events/ui_events.h"
