/*
 * Decides what the program loads at start and keeps the stored mark that tells whether the last
 * run ended properly. The result of setAndReturnPrevious() is meant for choose(), which tries
 * restoring, the command line and the newest recent file in that order and otherwise gives a new
 * tournament.
 */
#include "app/StartTurnier.h"

#include "common/CommonRoutines.h"

namespace {
const QString startKey = QStringLiteral("Start");
const QString aktivName = QStringLiteral("Aktiv");
} // namespace

const QString StartTurnier::FrageWiederherstellen =
    QStringLiteral("Das Programm wurde beim letzten Mal nicht||ordnungsgemäß beendet, möglicherweise "
                   "wurde||nicht gespeichert. "
                   "Möchten Sie die Daten||wiederherstellen?");
const QString StartTurnier::CaptionWiederhergestellt =
    QStringLiteral("NUVIK 2025 - Netzwerk - [Daten wiederhergestellt]");

// The old value must be read before the mark is written, otherwise each start would look like one
// after an unclean end.
bool RunningMark::setAndReturnPrevious()
{
    const bool was = RegReadBool(startKey, aktivName, false);
    RegWriteBool(startKey, aktivName, true);
    return was;
}

void RunningMark::clear()
{
    RegWriteBool(startKey, aktivName, false);
}

bool RunningMark::isSet()
{
    return RegReadBool(startKey, aktivName, false);
}

// A path with blanks that arrives in pieces is put together again: "My" and "Cup.dat" give "My
// Cup.dat". No arguments give an empty name.
QString StartTurnier::commandLineFile(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' '));
}

StartTurnier StartTurnier::choose(bool wasRunning, const QStringList& arguments, bool startLetzteDatei,
                                  const QString& newestRecentFile,
                                  const std::function<bool(const QString&)>& fileExists)
{
    StartTurnier s;
    // The question appears only after an unclean end. Any answer but yes falls through to the
    // choices below, and datei stays empty when the data is restored.
    if (wasRunning && AskWarningYesNo(FrageWiederherstellen) == mrYes) {
        s.art = Art::Wiederhergestellt;
        return s;
    }
    if (!arguments.isEmpty()) {
        // Whether the file exists is checked when it is opened, after the event loop started.
        s.art = Art::Kommandozeile;
        s.datei = commandLineFile(arguments);
        return s;
    }
    // The file test runs last, so it is not called with an empty name or when the option is off.
    if (startLetzteDatei && !newestRecentFile.isEmpty() && fileExists(newestRecentFile)) {
        s.art = Art::LetzteDatei;
        s.datei = newestRecentFile;
        return s;
    }
    s.art = Art::NeuesTurnier;
    return s;
}
