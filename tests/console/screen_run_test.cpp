/*
 * Tests the file error screen and the screen-named file wrapper. The fixture builds a screen with
 * a recording display, key input over LateKeyPort, a line editor, an error trap, and file channels
 * over the system files into one RunContext. Member order matters because each member takes
 * earlier ones by reference. The error screen tests raise a disk-full error on channel 1, then
 * check the text and colour drawn, the alert, how the key wait used the port, and that every
 * channel ends closed with the trap cleared.
 */
#include "console/screen_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/recording_display.h"
#include "console/text_screen.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/memory_files.h"
#include "support/scripted_ending_signals.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

// A keyboard on which one key arrives after a number of looks at it.
class LateKeyPort final : public KeyPort {
public:
    LateKeyPort(int looksBeforeKey, char key) : looksLeft_(looksBeforeKey), key_(key) {}

    // Each call counts a look, and the first look runs onFirstLook so a test can record state as
    // the wait begins. With looksBeforeKey 5, looks 1 to 5 return nothing and look 6 gives the
    // byte. Later looks give nothing, since the counter has gone below zero.
    std::size_t readAvailable(std::uint8_t* buffer, std::size_t size) override {
        ++looks;
        if (looks == 1 && onFirstLook) onFirstLook();
        if (looksLeft_-- != 0 || size == 0) return 0;
        buffer[0] = static_cast<std::uint8_t>(key_);
        return 1;
    }
    void discardWaiting() override {}
    // The clock stays at zero, so no decoder deadline ever passes during these tests.
    std::chrono::milliseconds now() override { return std::chrono::milliseconds{0}; }
    // Never blocks. It only counts waits, and separately those given a timeout.
    void waitForInput(std::optional<std::chrono::milliseconds> timeout) override {
        ++waits;
        if (timeout) ++timedWaits;
    }

    int looks = 0;
    int waits = 0;
    int timedWaits = 0;
    std::function<void()> onFirstLook;

private:
    int looksLeft_;
    char key_;
};

class FileErrorScreen : public ::testing::Test {
protected:
    FileErrorScreen() { screen.setColor(14, 2); }

    // A run's work came back with a disk full on channel 1.
    void showAfterAnError() {
        // Records a disk-full failure against channel 1 and the file's path. testError must report
        // it before the screen is shown.
        trap.raiseError(FileError{error::diskFull, 0}, 1, folder.path("a.DAT"));
        EXPECT_TRUE(trap.testError());
        showFileErrorScreen(context);
    }

    std::string rowText(int row, int column, std::size_t length) const {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(page().at(row, column + int(i)).code);
        return text;
    }
    const ScreenPage& page() const { return *screen.page(1); }

    testing::TempFolder folder;
    testing::RecordingDisplay display;
    TextScreen screen{80, 25, display, true};
    // Five empty looks, then 'n', so the screen's key wait has to look six times.
    LateKeyPort port{5, 'n'};
    KeyInput keys{port};
    LineEditor editor{screen, keys};
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels{trap, systemFiles};
    testing::ScriptedEndingSignals endingSignals;
    // Built last because it holds references to the screen, keys, editor, channels and ending
    // signals above.
    RunContext context{screen, keys, editor, channels, endingSignals};
};

TEST_F(FileErrorScreen, ShowsTheTextsWaitsForAKeyAndClosesEveryChannel) {
    channels.openOutput(1, folder.path("a.DAT"));
    channels.openOutput(3, folder.path("b.CHK"));
    channels.writeText(3, "kept");
    // -1 stays only if the first look never happens.
    int alertsWhenWaitBegan = -1;
    port.onFirstLook = [&] { alertsWhenWaitBegan = display.alerts; };

    showAfterAnError();

    const struct {
        int row;
        int column;
        std::string text;
    } lines[] = {
        {8, 10, "             **** ERROR! ****"},
        {10, 5, "* The file does not exist OR you mis-spelled the name; or_"},
        {11, 5, "** The file may be corrupt; e.g. has empty lines."},
        {13, 5, "Open the file in an editor and check it carefully."},
        {14, 5, "Delete the blank lines or make the necessary corrections."},
        {16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... "},
    };
    // Indexed 1 to 25 to match the screen's rows; index 0 is unused.
    std::string expected[26];
    for (int row = 1; row <= 25; ++row) expected[row] = std::string(80, ' ');
    // Columns are 1-based, hence the - 1 when placing text in the string.
    for (const auto& line : lines)
        expected[line.row].replace(static_cast<std::size_t>(line.column - 1), line.text.size(), line.text);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(rowText(row, 1, 80), expected[row]) << "row " << row;
        for (int column = 1; column <= 80; ++column) {
            // setColor(14, 2) gives attribute 14 + 16 * 2 = 46, and every cell must carry it,
            // blanks included.
            ASSERT_EQ(page().at(row, column).attribute, 14 + 16 * 2) << row << "," << column;
        }
    }
    EXPECT_EQ(screen.cursorRow(), 17);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(display.alerts, 1);
    // The one alert came before the first look, so the bell sounds before the wait starts.
    EXPECT_EQ(alertsWhenWaitBegan, 1);

    // Between looks the screen sleeps until a byte comes, with no timeout.
    EXPECT_EQ(port.waits, port.looks - 1);
    EXPECT_EQ(port.timedWaits, 0);
    // The screen waits for a key but does not take it: the 'n' is still queued.
    EXPECT_TRUE(keys.keyPending());
    EXPECT_EQ(keys.pollKey(), "n");

    // Afterwards no channel is open, no error is pending and the error number is back to 0. Text
    // written to channel 3 is in its file.
    EXPECT_TRUE(channels.empty());
    EXPECT_FALSE(trap.pending());
    EXPECT_EQ(trap.error().failure.number, 0);
    EXPECT_EQ(folder.read("b.CHK"), "kept");
}

TEST_F(FileErrorScreen, AFailedCloseShowsTheScreenOnceMore) {
    channels.openOutput(1, folder.path("a.DAT"));
    ::close(channels.find(1)->descriptor());  // releasing channel 1 now fails

    showAfterAnError();

    // The failed close shows the screen a second time, hence two alerts, and still ends with no
    // channels and no pending error.
    EXPECT_EQ(display.alerts, 2);
    EXPECT_TRUE(channels.empty());
    EXPECT_FALSE(trap.pending());
    EXPECT_EQ(rowText(8, 23, 16), "**** ERROR! ****");
    // The port only ever yields one 'n', and it is still pending after both screens, so the second
    // wait was satisfied by the key the first left queued.
    EXPECT_EQ(keys.pollKey(), "n");
}

TEST(ScreenNamedFiles, CodePageNamesBecomeUtf8OnlyInAUtf8Locale) {
    const struct {
        bool utf8Names;
        std::string systemName;
    } cases[] = {{true, "M\xC3\xA4rz.dat"}, {false, "M\x84rz.dat"}};
    for (const auto& c : cases) {
        testing::MemoryFiles memory;
        ScreenNamedFiles files(memory, c.utf8Names);
        ErrorTrap trap;
        FileChannels channels(trap, files);
        channels.openOutput(1, "M\x84rz.dat");
        channels.writeText(1, "365");
        channels.closeAll();
        EXPECT_EQ(memory.bytes(c.systemName), "365") << c.utf8Names;
        channels.openInput(5, "M\x84rz.dat");
        // Reopening by the code page name finds the file under its converted name, so no error is
        // raised.
        EXPECT_FALSE(trap.pending()) << c.utf8Names;
        // The channel keeps the name as the screen holds it.
        EXPECT_EQ(channels.find(5)->name(), "M\x84rz.dat");
    }
}

}  // namespace
}  // namespace kelvodrum
