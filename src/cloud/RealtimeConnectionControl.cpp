#include "cloud/RealtimeConnectionControl.h"

// The signal is generated here (moc needs a source beside a header-only QObject).
