#pragma once

namespace pelomir {

// Gives memory that was freed back to the system where the allocator keeps it. glibc keeps
// what a worker thread freed in that thread's arena, so each import's decode would otherwise
// stay in the process for good.
void returnFreedMemory();

// Called once at start: large blocks (decoded pictures) are mapped on their own and so go back
// to the system the moment they are freed, whichever thread frees them. glibc otherwise raises
// that threshold after the first such block, and later pictures stay in the arenas.
void keepLargeBlocksMapped();

// Called once at start, before any thread: every thread allocates from the one main arena.
// glibc otherwise gives each thread that allocates an arena of its own, where what the start-up
// workers and Qt's pooled threads freed stays (some 0.8 MiB at rest), apart from the free room
// of the main heap that later allocations would reuse.
void shareOneArena();

} // namespace pelomir
