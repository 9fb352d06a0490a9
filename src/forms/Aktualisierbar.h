#pragma once

// A working window that the main window's "Aktualisieren" (F5) brings up to date: the rankings
// and championships windows recalculate their current row, save and send their job. The main
// window enables the command while such a window is active.
class Aktualisierbar {
public:
    virtual ~Aktualisierbar() = default;
    // Errors are thrown; the main window shows them.
    virtual void Aktualisieren() = 0;
};
