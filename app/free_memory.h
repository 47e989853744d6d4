#pragma once

// Gives the pages the heap has freed back to the system. A long command (a start-up, Generate,
// Report, a check in the background) frees copies and lists of many megabytes in small pieces,
// which the allocator would otherwise keep resident; the next command then starts from what
// the game really holds. Costs a walk over the heap's free chunks (about a millisecond).

namespace krt {

void ReleaseFreedMemory();

} // namespace krt
