// The floor of the idle benchmark: the least a program waiting for keys can
// cost. It puts its terminal in raw mode, says so, and then blocks in read(),
// echoing every byte it gets, until the terminal goes away.

#include <termios.h>
#include <unistd.h>

int main() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return 1;
    const termios atStart = mode;
    cfmakeraw(&mode);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return 1;
    if (write(STDOUT_FILENO, "ready", 5) != 5) return 1;
    char bytes[256];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0 || write(STDOUT_FILENO, bytes, static_cast<size_t>(count)) != count) break;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &atStart);
    return 0;
}
