// Monotonic clock of the platform.
#pragma once

#include <cstdint>

// Nanoseconds from an arbitrary fixed origin; never goes backwards.
std::uint64_t monotonic_ns();
