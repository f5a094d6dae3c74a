// The floor for reading a file of GENERATE's size on every core:
// `pread_line_counter THREADS FILE` reads FILE with pread() on THREADS
// threads (0 for every processor the process may run on), each taking the
// next range of 1 MB in pieces of 128 KB, counts its line feeds and prints
// their number. A bare C loop: no parsing, no hand-over between ranges beyond
// adding up the counts, so that CHECK's reading is measured against the rate
// at which the machine can bring the file's bytes in and look at each one.

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint64_t rangeBytes = std::uint64_t{1} << 20;
constexpr std::size_t pieceBytes = std::size_t{128} << 10;

struct Reading {
    int fd;
    std::uint64_t size;
    std::atomic<std::uint64_t> nextRange{0};
    std::atomic<std::uint64_t> lineFeeds{0};
    std::atomic<bool> failed{false};
};

// Counts the line feeds 16 bytes at a time with SSE2, which every amd64
// processor has: each comparison's -1 bytes added up in bytes for up to 255
// rounds, then summed by psadbw; elsewhere byte by byte.
std::uint64_t countLineFeeds(const unsigned char* bytes, std::size_t size) {
    std::uint64_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (size - i >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int round = 0; round < 255 && size - i >= 16; ++round, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(x, lineFeed));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < size; ++i) count += bytes[i] == '\n';
    return count;
}

void* readRanges(void* shared) {
    Reading& reading = *static_cast<Reading*>(shared);
    std::vector<unsigned char> piece(pieceBytes);
    std::uint64_t lineFeeds = 0;
    for (;;) {
        const std::uint64_t start = reading.nextRange.fetch_add(1) * rangeBytes;
        if (start >= reading.size) break;
        const std::uint64_t end = std::min(reading.size, start + rangeBytes);
        for (std::uint64_t at = start; at < end;) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, end - at));
            const ssize_t got = ::pread(reading.fd, piece.data(), wanted, static_cast<off_t>(at));
            if (got <= 0) {
                reading.failed = true;
                return nullptr;
            }
            lineFeeds += countLineFeeds(piece.data(), static_cast<std::size_t>(got));
            at += static_cast<std::uint64_t>(got);
        }
    }
    reading.lineFeeds += lineFeeds;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pread_line_counter THREADS FILE\n");
        return 2;
    }
    long threads = std::atol(argv[1]);
    if (threads <= 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        threads = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    }
    Reading reading{};
    reading.fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (reading.fd < 0 || ::fstat(reading.fd, &status) != 0) return 1;
    reading.size = static_cast<std::uint64_t>(status.st_size);
    std::vector<pthread_t> workers(static_cast<std::size_t>(threads));
    for (pthread_t& worker : workers) {
        if (pthread_create(&worker, nullptr, &readRanges, &reading) != 0) return 1;
    }
    for (const pthread_t worker : workers) pthread_join(worker, nullptr);
    ::close(reading.fd);
    if (reading.failed) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reading.lineFeeds.load()));
    return 0;
}
