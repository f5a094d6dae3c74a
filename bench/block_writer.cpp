// The floor for writing a file of GENERATE's size: `block_writer BYTES FILE`
// writes BYTES bytes of GENERATE-like lines to FILE (created or emptied) in
// blocks of 1 MB, as a bare C loop, and nothing else. The cost of writing to
// the page cache does not depend on which digits the lines hold, so the bytes
// need not be the draws of a seed; their count and the size of the writes are
// those of `kelvodrum generate`.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: block_writer BYTES FILE\n");
        return 2;
    }
    const long long total = std::atoll(argv[1]);
    const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || total < 0) return 1;
    constexpr std::size_t blockBytes = std::size_t{1} << 20;
    std::string block;
    while (block.size() < blockBytes) block += "101  741\r\n";
    block.resize(blockBytes);
    for (long long left = total; left > 0;) {
        const std::size_t size =
            left < static_cast<long long>(blockBytes) ? static_cast<std::size_t>(left) : blockBytes;
        const ssize_t written = ::write(fd, block.data(), size);
        if (written <= 0) return 1;
        left -= written;
    }
    return ::close(fd) == 0 ? 0 : 1;
}
