#pragma once
// The application object: an error that escapes an event handler (a failed
// conversion, a statement a screen does not wrap) is shown to the user as
// the platform's error message, and the program goes on. In every window
// Enter on the focused push button presses it, and the focused button is
// framed (setUpButtonKeys).

#include <QApplication>

class VelinkaApplication : public QApplication {
public:
    VelinkaApplication(int& argc, char** argv);
    // A last guard only: no code of the program throws (its rules return
    // their slips, tests/app/test_layering checks it), so an exception here
    // comes from a library, and is shown rather than ending the program.
    bool notify(QObject* receiver, QEvent* e) override;
};

// Thai font substitutions and the form font; once per process.
void SetUpFonts();
