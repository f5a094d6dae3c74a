#pragma once

#include <cstddef>

namespace kelvodrum {

// Writes all `size` bytes to `fd`: retries partial writes and writes
// interrupted by a signal, and waits for room when the descriptor is
// non-blocking. Returns false when the descriptor fails (the terminal is gone).
// Safe to call from a signal handler: it only uses write() and poll().
bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace kelvodrum
