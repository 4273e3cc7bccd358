#pragma once
// The C library's heap set up for a program's start, before its first thread.
//
// The GL driver (Mesa's software rasteriser) makes its context and its first frame
// out of a few megabytes of new memory, through the C library's allocator, on two
// threads. Each page of it costs a fault when first written, and on a virtual
// machine a fault costs about as much as filling the page ten times over: these
// faults were a third of the first frame. Set up here:
// - one heap for every thread (the driver's own thread made its context in an
//   arena of its own);
// - blocks up to 4 MiB from the heap, not mapped one by one (the driver's buffers
//   and textures are of 1 to 3 MiB);
// - the heap grown ahead by 16 MiB, and asked for transparent huge pages where the
//   system gives them on request, so that a fault fills 2 MiB at once.
// Nothing is written, so nothing is resident before it is used. Where the system
// gives no huge pages on request, only the first two apply.
namespace platform::process {

// Call first in main, before any thread starts. Does nothing in sanitizer builds,
// whose allocator is not the C library's.
void PrepareStartHeap();

} // namespace platform::process
