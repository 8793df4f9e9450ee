// M11_UNDER_ASAN is defined when AddressSanitizer owns the allocator, under
// gcc and clang alike: tests that replace or count malloc stand aside then.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define M11_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define M11_UNDER_ASAN 1
#endif
#endif
