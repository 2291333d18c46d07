#pragma once
// A room that reaches above itself: the layer check must name this line.
#include "window/main_window.h"
