#pragma once

// The window's hold on memory between commands.
//
// ReleaseFreedMemory gives the pages the heap has freed back to the system. The check of a large
// map in the background ends a command's work: by then the command's old lists and the check's
// reading have been freed, which the allocator would otherwise keep resident. Not done after
// every command: the next command would pay for the pages it takes back, so it is done once the
// window has caught its breath.
//
// The undo steps' deflates and the background check are the two large jobs after a long
// command; the check waits for the deflates in flight before it reads, so that a step's raw
// lines and the check's reading are never held at once (the check's copies of the lists are
// shared with the lists, so the wait costs no memory).

#include <chrono>
#include <cstdlib> // any C library header defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace krt {

/// Sets the heap up for the window's few large buffers (the lists' bytes, the reading of a check,
/// the bitmap): every block of 4 MiB and more is mapped on its own and given back to the system
/// as soon as it is freed. glibc's default moves that threshold up to the largest block freed so
/// far, so the buffers of one command were kept as free heap through the next (tens of megabytes
/// resident for nothing); from 4 MiB on the extra page faults cost no measurable time. Called
/// first thing in main(), and by the benchmark programs that run the window.
inline void SetUpHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

void ReleaseFreedMemory();

/// A deflate of undo lines starts (on the GUI thread, before it is handed to a worker) or ends
/// (on the worker, once its result is made).
void DeflateStarts();
void DeflateEnds();
/// Waits until no deflate is in flight, for `most` at the longest.
void WaitForDeflates(std::chrono::milliseconds most);

} // namespace krt
