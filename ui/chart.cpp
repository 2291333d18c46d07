#include "ui/chart.h"
