#pragma once

#include <string>

#include "services/file_channels.h"

namespace kelvodrum {

class EndingSignals;
class TextScreen;
class KeyInput;
class LineEditor;
class FileChannels;

// What a GENERATE or CHECK run on the screens works with: the screen, the
// keyboard, the line input field, the file channels with their trap, and the
// signals that end the program, which a run may hold off until a whole step
// is done.
struct RunContext {
    TextScreen& screen;
    KeyInput& keys;
    LineEditor& editor;
    FileChannels& channels;
    EndingSignals& endingSignals;
};

// Where the screen runs' channels open their files. A name typed on a screen
// is code page 437 codes, as the screens show it and the report writes it. In
// a UTF-8 locale the codes become UTF-8 on their way to the file system, so
// that a typed März.dat is the file März.dat that the shell and the command
// line know, not the byte 0x84 that no other program reads as an a with
// diaeresis. In any other locale the bytes go to the file system unchanged.
class ScreenNamedFiles final : public FileStore {
public:
    ScreenNamedFiles(FileStore& files, bool utf8Names) : files_(files), utf8Names_(utf8Names) {}

    FileError openForReading(const std::string& name, OpenedFile& opened) override;
    FileError openForWriting(const std::string& name, OpenedFile& opened) override;
    std::optional<FileIdentity> identityOf(const std::string& name, OpenedFor use) override;

private:
    std::string systemName(const std::string& name) const;

    FileStore& files_;
    bool utf8Names_;
};

// What both runs do with a file error their work came back with: the page
// cleared in the current colours, the alert, the error texts, then a wait for
// any key, which is left waiting for the run to discard; then every channel
// is closed. When closing fails the screen is shown once more; by then every
// channel is closed, so the second round cannot fail. The run then starts
// over from its first screen.
void showFileErrorScreen(RunContext& context);

// Whether the key answers a run's closing question with no: "n" or "N".
bool answersNo(const std::string& key);

}  // namespace kelvodrum
