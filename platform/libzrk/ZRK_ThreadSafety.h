#pragma once
// Clang's thread-safety analysis (-Wthread-safety; scripts/thread-safety.sh
// runs it with every warning an error): which mutex guards which member and
// which calls take, release or need it. The macros are empty for other
// compilers.
//
//   ZRK_StdMutex m_lock;
//   uint32_t m_count ZRK_GUARDED_BY(m_lock) = 0;
//   void AddLocked() ZRK_REQUIRES(m_lock);   // the caller holds m_lock
//   void Add() ZRK_EXCLUDES(m_lock);         // takes m_lock itself
//
// A condition-variable wait keeps its predicate in the function that holds
// the lock (a while loop around wait()), where the analysis sees the lock; a
// lambda handed to the library is analysed on its own.
#if defined(__clang__)
#define ZRK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZRK_THREAD_ANNOTATION(x)
#endif

#define ZRK_CAPABILITY(name) ZRK_THREAD_ANNOTATION(capability(name))
#define ZRK_SCOPED_CAPABILITY ZRK_THREAD_ANNOTATION(scoped_lockable)
#define ZRK_GUARDED_BY(m) ZRK_THREAD_ANNOTATION(guarded_by(m))
#define ZRK_PT_GUARDED_BY(m) ZRK_THREAD_ANNOTATION(pt_guarded_by(m))
#define ZRK_REQUIRES(...) ZRK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ZRK_REQUIRES_SHARED(...) ZRK_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ZRK_ACQUIRE(...) ZRK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ZRK_ACQUIRE_SHARED(...) ZRK_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define ZRK_RELEASE(...) ZRK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ZRK_RELEASE_SHARED(...) ZRK_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define ZRK_TRY_ACQUIRE(...) ZRK_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ZRK_EXCLUDES(...) ZRK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ZRK_RETURN_CAPABILITY(x) ZRK_THREAD_ANNOTATION(lock_returned(x))
// The documented order of two mutexes: a thread that holds the one declared
// ACQUIRED_AFTER may not take the other (checked with -Wthread-safety-beta).
#define ZRK_ACQUIRED_BEFORE(...) ZRK_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ZRK_ACQUIRED_AFTER(...) ZRK_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ZRK_NO_THREAD_SAFETY_ANALYSIS ZRK_THREAD_ANNOTATION(no_thread_safety_analysis)
