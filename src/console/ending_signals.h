#pragma once

namespace kelvodrum {

// The signals from outside that end the program and ask it to stop (a
// hang-up as the terminal closes, SIGTERM, SIGINT), as a piece of work sees
// them that must not stop half-way. While it holds them, the first one is
// only noted, and the work looks for it at each whole step and stops there;
// a second one ends the program at once, as any of them does while nothing
// holds them. Ctrl+\ always ends the program at once.
class EndingSignals {
public:
    virtual ~EndingSignals() = default;
    virtual void hold() = 0;
    // Whether one has come while they were held.
    virtual bool arrived() = 0;
    // Stops holding them. One that came meanwhile ends the program now, by
    // that signal, the terminal handed back first: then this does not return.
    virtual void release() = 0;
};

}  // namespace kelvodrum
