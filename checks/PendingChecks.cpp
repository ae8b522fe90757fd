// Checks that are not written yet. Each moves to a source of its own when it is.
#include "checks/Checks.h"
