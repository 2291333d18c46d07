#pragma once
// A room that reaches into another of its own layer.
#include "export/step_table.h"
