#pragma once

// QUILLPANE_THREAD_SANITIZER is defined in a -fsanitize=thread build (GCC names it one way,
// Clang the other).

#if defined(__SANITIZE_THREAD__)
#define QUILLPANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLPANE_THREAD_SANITIZER 1
#endif
#endif
