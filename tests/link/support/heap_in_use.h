#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef VANTREL_HEAP_FROM_ASAN
// The sanitizer runtime's own count (its header is not installed with every
// compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace link_test {

// Bytes the process has allocated and not yet freed, from whichever
// allocator is in use.
inline std::size_t heapInUse() {
#ifdef VANTREL_HEAP_FROM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace link_test
