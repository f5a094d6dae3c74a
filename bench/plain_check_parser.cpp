// The plain C loop a CHECK of the command line is measured against, as a
// program of its own: reads the named file in 1 MB blocks with read(), parses
// the pairs of integers and prints the count of pairs and of equal pairs.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "plain_pair_parser.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<unsigned char> block(1u << 20);
    const kelvodrum::bench::PairCounts counts = kelvodrum::bench::countPairs(fd, block);
    ::close(fd);
    std::printf("%lld %lld\n", static_cast<long long>(counts.pairs), static_cast<long long>(counts.equal));
    return 0;
}
