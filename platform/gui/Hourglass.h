#pragma once

// The hourglass while a long operation runs: the application's override
// cursor, set for the life of the guard and put back on every way out. Without
// a GUI application (a command-line tool, a test without one) it does nothing.

class THourglass {
public:
    THourglass();
    ~THourglass();
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

    // Puts the cursor back before the scope ends (before a window is shown);
    // a second call, and the end of the scope afterwards, do nothing.
    void Restore();

private:
    bool FSet = false;
};
