/*
 * Moves the channel's position past the consumed bytes and refills its buffer, raising the errno's
 * error number on the trap when the read fails.
 */
#include "services/channel_io.h"
#include "services/errno_mapping.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {

bool FileChannel::readNextBlock(ErrorTrap& trap) {
    position += column;
    column = 0;
    const ssize_t delivered = readBlock(*this);
    if (delivered < 0) {
        // A failed read leaves the buffer empty.
        fillCount = 0;
        trap.raiseError(errorNumberForErrno(errno));
        return false;
    }
    fillCount = static_cast<std::uint32_t>(delivered);
    return fillCount > 0;
}

}  // namespace kelvodrum
