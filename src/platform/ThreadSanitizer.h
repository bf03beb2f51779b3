#pragma once

// Which sanitizer a build runs under, for the code that must know: QUILLPANE_THREAD_SANITIZER
// in a -fsanitize=thread build, QUILLPANE_ADDRESS_SANITIZER in a -fsanitize=address one (GCC
// names them one way, Clang the other), and QUILLPANE_SANITIZED under either.

#if defined(__SANITIZE_THREAD__)
#define QUILLPANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLPANE_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUILLPANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLPANE_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(QUILLPANE_THREAD_SANITIZER) || defined(QUILLPANE_ADDRESS_SANITIZER)
#define QUILLPANE_SANITIZED 1
#endif
