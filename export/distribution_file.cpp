#include "export/distribution_file.h"
