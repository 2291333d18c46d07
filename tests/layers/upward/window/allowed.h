#pragma once
// Downward and within the room: no finding.
#include "probability/dice.h"
#include "window/controls.h"
