// Sanitizer builds keep a heap of their own: tests of the C library's heap
// skip there (TESRA_OWN_HEAP is then 1).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESRA_OWN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESRA_OWN_HEAP 1
#endif
#endif
