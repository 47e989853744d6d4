#pragma once

// Gives the pages the heap has freed back to the system. The check of a large map in the
// background ends a command's work: by then the command's old lists and the check's copies have
// been freed in small pieces, which the allocator would otherwise keep resident. Not done after
// every command: the next command pays for the pages it takes back (page faults, about 100 ms
// for a Report of 140 000 planets), so it is done once the window has caught its breath.

namespace krt {

void ReleaseFreedMemory();

} // namespace krt
