#include "platform/FreedMemoryTrimmer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillpane {

FreedMemoryTrimmer::FreedMemoryTrimmer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPause);
    connect(&m_timer, &QTimer::timeout, this, [] {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

void FreedMemoryTrimmer::returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    // Setting the threshold also stops the allocator from moving it.
    mallopt(M_MMAP_THRESHOLD, int(kLargeBytes));
#endif
}

void FreedMemoryTrimmer::noteFreed(std::size_t bytes)
{
    if (bytes >= kLargeBytes)
        m_timer.start(); // restarted by each large free: one trim after the burst
}

} // namespace quillpane
