// The plain C loop a CHECK of the command line is measured against, as a
// program of its own: reads the named file in 1 MB blocks with read(), parses
// the pairs of integers and prints the count of pairs and of equal pairs.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<unsigned char> block(1u << 20);
    std::int64_t pairs = 0;
    std::int64_t equal = 0;
    std::uint32_t number = 0;
    std::uint32_t first = 0;
    bool inNumber = false;
    bool haveFirst = false;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            const unsigned digit = block[static_cast<std::size_t>(i)] - '0';
            if (digit <= 9) {
                number = number * 10 + digit;
                inNumber = true;
            } else if (inNumber) {
                if (haveFirst) {
                    ++pairs;
                    equal += first == number;
                } else {
                    first = number;
                }
                haveFirst = !haveFirst;
                number = 0;
                inNumber = false;
            }
        }
    }
    ::close(fd);
    std::printf("%lld %lld\n", static_cast<long long>(pairs), static_cast<long long>(equal));
    return 0;
}
