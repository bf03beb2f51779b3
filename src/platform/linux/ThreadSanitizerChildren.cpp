// Under ThreadSanitizer (tools/sanitize --thread), child processes are started so that the
// sanitizer keeps watching the process that starts them; in any other build this file is empty.
//
// QProcess starts a child with clone(CLONE_VM | CLONE_VFORK): until it execs, the child runs in
// the parent's memory. The sanitizer intercepts clone and, in the child, records that a process
// with threads forked and stops watching; in shared memory that record lands in the parent,
// which went blind at its first child (the program at its first card script, a test at the
// first program it started). Here such a clone loses both flags on its way to the sanitizer:
// the child gets a copy of the memory, the record stays in the child, which execs at once. Qt
// starts children this way too where the kernel offers no vfork-style clone, so QProcess works
// as it does there. Every executable of such a build links this file (CMakeLists.txt), and an
// executable's own definition comes before the sanitizer's in the search for clone.

#include "../ThreadSanitizer.h"

#ifdef QUILLPANE_THREAD_SANITIZER

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

namespace {

using CloneFunction = int (*)(int (*)(void *), void *, int, void *, ...);

// The child's own stack: the one the caller passes is a few kilobytes inside its frame, sized for
// a child that only execs, while the sanitizer's bookkeeping in the child runs on it first. Each
// child writes only its own copy of this array, so children started at once never share it.
alignas(64) char childStack[256 * 1024];

} // namespace

int clone(int (*function)(void *), void *stack, int flags, void *argument, ...) noexcept
{
    // The next clone along the search order: the sanitizer's, which reaches the C library's.
    static const auto next = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
    // clone(2) takes these three only with the flags that name them; passing them on always is
    // what the C library's own wrapper does.
    va_list rest;
    va_start(rest, argument);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    const int vforkStyle = CLONE_VM | CLONE_VFORK;
    if ((flags & vforkStyle) == vforkStyle && !(flags & CLONE_THREAD)) {
        flags &= ~vforkStyle;
        stack = childStack + sizeof(childStack);
    }
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}

#endif
