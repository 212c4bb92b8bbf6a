// Hand-overs between threads that ThreadSanitizer cannot see, told to it:
// GLib and GStreamer pass buffers, signal handler data and probe state
// between their threads with their own locks and queues (and recycle freed
// memory in their own allocators), all in code the sanitizer does not watch.
// The thread that lets an object go calls HandOver on it, the thread that
// takes it up calls TakeOver first. Nothing in other builds.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESRA_TSAN_HANDOVER 1
#include <sanitizer/tsan_interface.h>
#endif
#endif

inline void HandOver(const void *object)
{
#ifdef TESRA_TSAN_HANDOVER
    __tsan_release(const_cast<void *>(object));
#else
    (void)object;
#endif
}

inline void TakeOver(const void *object)
{
#ifdef TESRA_TSAN_HANDOVER
    __tsan_acquire(const_cast<void *>(object));
#else
    (void)object;
#endif
}
