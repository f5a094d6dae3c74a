// A shim loaded before the C library (LD_PRELOAD) that makes write() calls
// fail as the system can make them:
// - KELVODRUM_SHORT_WRITE_BYTES=N cuts them short, as a signal or a pipe can
//   without any fault: a call that asks to write more than N bytes writes
//   only that many and says so.
// - KELVODRUM_FAIL_WRITE_AT=N makes the N-th write() to a regular file
//   (counted from 1) fail with EIO, once, as a one-off I/O error does; every
//   write before and after it goes through.
// Once the program ends, the number of calls it cut or failed goes to the
// file KELVODRUM_WRITE_FAULT_COUNT names, so a test can see the faults were
// made.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

std::size_t numberFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr ? 0 : std::strtoul(value, nullptr, 10);
}

WriteCall realWrite() {
    static const auto call = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
    return call;
}

bool isRegularFile(int fd) {
    struct stat file {};
    return ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
}

// Plain counters: the program under test writes from one thread.
std::size_t faultyCalls = 0;
std::size_t fileWrites = 0;

__attribute__((destructor)) void reportFaultyCalls() {
    const char* name = std::getenv("KELVODRUM_WRITE_FAULT_COUNT");
    if (name == nullptr) return;
    const std::string count = std::to_string(faultyCalls);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    (void)!realWrite()(fd, count.data(), count.size());
    ::close(fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const std::size_t most = numberFrom("KELVODRUM_SHORT_WRITE_BYTES");
    static const std::size_t failingWrite = numberFrom("KELVODRUM_FAIL_WRITE_AT");
    if (failingWrite > 0 && isRegularFile(fd) && ++fileWrites == failingWrite) {
        ++faultyCalls;
        errno = EIO;
        return -1;
    }
    if (most > 0 && count > most) {
        ++faultyCalls;
        count = most;
    }
    return realWrite()(fd, buffer, count);
}
