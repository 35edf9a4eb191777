#pragma once
// shell::heap: what the process frees goes back to the system. glibc keeps freed memory in its heaps
// for reuse, and a heap only shrinks from its top: after pictures, a movie's frames or a screen's
// layers are let go, tens of megabytes would otherwise stay resident for good, and each thread that
// ever allocated (a picture decoded on a worker, the movie's decoders) keeps a heap of its own whose
// top is never trimmed.

#include <cstddef>

namespace shell::heap {

// Call first thing in main(), before any thread: every thread allocates from the one heap, so that
// what a worker frees is reused by the others and can be given back by trimSoon().
void configure();

// The free pages of the heap go back to the system a second from now, on a thread of its own (main
// thread; one trim for the calls within that second). Pages given back cost a fault each when they
// are used again, so this follows large frees, not every frame.
void trimSoon();
// Counts `bytes` let go (main thread); trimSoon() once a megabyte or more has gathered.
void released(std::size_t bytes);

// For tests: what trimSoon() calls in the system's trim's place (main thread).
void setTrimForTesting(void (*trim)());

} // namespace shell::heap
