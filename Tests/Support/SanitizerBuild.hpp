// Which sanitizer a test program was built with. The thread sanitizer makes the large cases (tens
// of millions of characters through the browser) take minutes; they run at a smaller size there,
// which still passes every part of their path.
#pragma once

namespace HostTesting {

#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool UnderThreadSanitizer = true;
#else
constexpr bool UnderThreadSanitizer = false;
#endif
#else
constexpr bool UnderThreadSanitizer = false;
#endif

}  // namespace HostTesting
