// A shim loaded before the C library (LD_PRELOAD) that cuts write() calls
// short, as a signal or a pipe can without any fault: a call that asks to
// write more than KELVODRUM_SHORT_WRITE_BYTES bytes writes only that many and
// says so. Once the program ends, the number of calls it cut goes to the file
// KELVODRUM_SHORT_WRITE_COUNT names, so a test can see the faults were made.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

std::size_t mostBytesPerWrite() {
    const char* value = std::getenv("KELVODRUM_SHORT_WRITE_BYTES");
    return value == nullptr ? 0 : std::strtoul(value, nullptr, 10);
}

// Plain counters: the program under test writes from one thread.
std::size_t cutCalls = 0;

__attribute__((destructor)) void reportCutCalls() {
    const char* name = std::getenv("KELVODRUM_SHORT_WRITE_COUNT");
    if (name == nullptr) return;
    const std::string count = std::to_string(cutCalls);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const auto realWrite = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
    (void)!realWrite(fd, count.data(), count.size());
    ::close(fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto realWrite = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
    static const std::size_t most = mostBytesPerWrite();
    if (most > 0 && count > most) {
        ++cutCalls;
        count = most;
    }
    return realWrite(fd, buffer, count);
}
