#pragma once

namespace pelomir {

// Gives memory that was freed back to the system where the allocator keeps it. glibc keeps
// what a worker thread freed in that thread's arena, so each import's decode would otherwise
// stay in the process for good.
void returnFreedMemory();

} // namespace pelomir
