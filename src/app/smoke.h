#pragma once
// VELINKA_SMOKE=1 in the environment: the program starts as always and,
// as soon as it waits for the user for the first time (the frame, the
// first-administrator dialog, a start-up error), prints the windows it
// shows on standard output, one line each ("velinka: shown <window>
// "<caption>"", the window's object name or else its class, "(waiting)" after the one that has the user's attention)
// then the windows open inside the frame ("... in the frame"),
// and the manual its help menu would open ("velinka: manual <file>"), and
// ends with exit code 0. An installed package is checked this way
// without a display (QT_QPA_PLATFORM=offscreen).

class MainWindow;

class SmokeRun {
public:
    // Does nothing unless VELINKA_SMOKE is set.
    explicit SmokeRun(MainWindow& frame);
    // Whether the run has ended: main() returns instead of entering its loop.
    bool ended() const { return ended_; }

private:
    void report();

    MainWindow& frame_;
    bool ended_ = false;
};
