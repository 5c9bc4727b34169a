#pragma once
// KEL_ADDRESS_SANITIZER is 1 in code compiled with the address sanitizer,
// whichever the compiler: GCC says so with __SANITIZE_ADDRESS__, Clang only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KEL_ADDRESS_SANITIZER
#define KEL_ADDRESS_SANITIZER 0
#endif
