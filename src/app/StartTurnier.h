#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The running mark "Start"/"Aktiv": set while the program runs, cleared when the main window is
// destroyed. A mark still set at the next start means the previous run did not end properly.
class RunningMark {
public:
    // Reads the mark (default: not set), then sets it. Returns what it was.
    static bool setAndReturnPrevious();
    static void clear();
    static bool isSet();
};

// What the program loads when it starts.
struct StartTurnier {
    enum class Art {
        Wiederhergestellt, // keep the working database of the unclean end, counted as unsaved
        Kommandozeile,     // open the file named on the command line once the event loop runs
        LetzteDatei,       // open the newest recent file now
        NeuesTurnier,      // empty the working database into a new tournament
    };
    Art art = Art::NeuesTurnier;
    QString datei;

    // "Das Programm wurde beim letzten Mal nicht||ordnungsgemäß beendet, ..."
    static const QString FrageWiederherstellen;
    static const QString CaptionWiederhergestellt;

    // The decision of the options at start. wasRunning is the previous running mark; the crash
    // question goes through the message boxes. arguments are the command-line arguments without
    // the program name; fileExists is the file test (a seam for tests).
    static StartTurnier choose(bool wasRunning, const QStringList& arguments, bool startLetzteDatei,
                               const QString& newestRecentFile,
                               const std::function<bool(const QString&)>& fileExists);

    // The command-line arguments joined with single blanks into one file name.
    static QString commandLineFile(const QStringList& arguments);
};
