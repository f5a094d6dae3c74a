#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/ending_signals.h"
#include "console/key_input.h"
#include "console/terminal/frame_renderer.h"
#include "console/text_screen.h"
#include "services/system_files.h"

namespace kelvodrum {

// The POSIX terminal the program runs in: the screen that shows the shown page
// and the keyboard whose bytes KeyInput decodes. While it is open the keyboard
// is in the program's mode and the terminal's autowrap is off; it is handed back
// by the destructor, by every signal that ends the program and before a stop.
// What the terminal showed before is moved into its scrollback at start-up.
// While the terminal is smaller than the screens need (80 x 24) it shows a
// notice saying so instead of the page; the program goes on all the same, and
// the page comes back whole once the terminal is large enough.
class Terminal final : public Display, public KeyPort, public EndingSignals {
public:
    // Finds the terminal: the screen is standard output when that is a terminal,
    // else standard error when that is one, else /dev/tty; the keys come from
    // /dev/tty. A terminal that cannot place the cursor (TERM=dumb) counts as
    // none. Glyphs go out as UTF-8 in a UTF-8 locale, else in 7-bit form. On
    // failure returns nullptr and sets `error` to one line.
    static std::unique_ptr<Terminal> open(std::string& error);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The page size: the terminal's size at start-up, never less than 80 x 24.
    // It never changes; the terminal may.
    int columns() const { return pageColumns_; }
    int rows() const { return pageRows_; }
    // How the page's glyphs reach the terminal, as the user's locale says.
    GlyphSet glyphSet() const { return glyphs_; }
    // A terminal's cursor cannot be queried reliably (there is no standard query
    // for its visibility, and an answer to a query would arrive among the keys),
    // so the cursor is taken as on, as it is in practice.
    bool cursorVisibleAtStart() const { return true; }

    void present(const ScreenPage& shown) override;
    void alert() override;

    std::size_t readAvailable(std::uint8_t* buffer, std::size_t size) override;
    void discardWaiting() override;
    std::chrono::milliseconds now() override;
    void waitForInput(std::optional<std::chrono::milliseconds> timeout) override;

    void hold() override;
    bool arrived() override;
    void release() override;

private:
    struct Size {
        int rows;
        int columns;
    };

    // The descriptors the terminal is reached through: the keyboard, always
    // its own open of the terminal; the screen, standard output or error as
    // the program got them, or an open of its own, which it then owns.
    struct Descriptors {
        UniqueDescriptor keyboard;
        int screen = -1;
        UniqueDescriptor ownScreen;
    };

    Terminal(Descriptors descriptors, const termios& atStartUp, Size size, GlyphSet glyphs);
    static Size screenSize(int fd);
    // Puts the keyboard in the program's mode and sends `before` (the
    // scrollback sequence, once at start-up) and takeOverSequence in one write.
    void takeOver(std::string_view before = {});
    void serviceSignals();
    void send(const std::string& frame);
    // What the terminal is to show: the notice while it is too small, else the page.
    const ScreenPage& onTerminal() const;

    int keyboardFd() const { return descriptors_.keyboard.get(); }
    int screenFd() const { return descriptors_.screen; }
    // The notice for a terminal of that size, or none when the page fits.
    static std::optional<ScreenPage> noticeFor(Size size);

    Descriptors descriptors_;
    termios keyboardMode_;
    int pageRows_;
    int pageColumns_;
    GlyphSet glyphs_;
    FrameRenderer renderer_;
    // The last page presented, shown again whole after a resize or a stop.
    std::optional<ScreenPage> page_;
    // The notice of the terminal's size while it is too small for the page.
    std::optional<ScreenPage> notice_;
};

}  // namespace kelvodrum
