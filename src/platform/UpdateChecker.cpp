#include "platform/UpdateChecker.h"

// The signals are generated here; the interface has no code of its own.
