#pragma once

#include <cstdint>

// Heap allocations made by the whole process so far; the benchmark binary
// replaces the global operator new to count them.
uint64_t AllocationCount();
