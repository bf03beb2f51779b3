#pragma once

// Gives memory back to the system a moment after large buffers were freed. The allocator keeps
// what is freed for reuse (one arena per thread that allocated), so after a burst of large
// requests the program would go on holding hundreds of megabytes it no longer uses. Lives on one
// thread; the trim runs there once the frees have paused, so a burst costs one trim.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>

namespace quillpane {

class FreedMemoryTrimmer : public QObject
{
    Q_OBJECT

public:
    // Smaller frees are left to the allocator.
    static constexpr std::size_t kLargeBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds kPause { 200 };

    explicit FreedMemoryTrimmer(QObject *parent = nullptr);

    // Once, at the start of the program: blocks of kLargeBytes or more are mapped on their own
    // and go back to the system the moment they are freed. Left to itself, the allocator raises
    // that threshold to the largest block freed so far, after which a thread's large request
    // bodies stay resident in its arena, beyond the reach of a trim.
    static void returnLargeBlocksWhenFreed();

    // `bytes` were just freed (or are about to be, within this turn of the event loop).
    void noteFreed(std::size_t bytes);

private:
    QTimer m_timer;
};

} // namespace quillpane
