/*
 * Carries out the main window's file commands: each settles open windows, unsaved changes and the
 * file name first, then hands the real work to m_files and updates the window from the result.
 * That work runs as a callback through afterStations, inside a Bracket. This object is also the
 * feedback m_files receives, through busy and statusText. Opening, saving and starting anew all
 * end with DatenSindNeu set to true, the state in which AskSaveChanges asks nothing.
 */
#include "app/TournamentCommands.h"

#include "app/StationHandOver.h"
#include "app/TfrmMain.h"
#include "app/TournamentFileDialogs.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "net/NetProtocol.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QTime>

#include <exception>

const QString TournamentCommands::FrageLongenfuehrer =
    QStringLiteral("Möchten Sie die Liste der Longenführer beibehalten?");
const QString TournamentCommands::FragePferde = QStringLiteral("Möchten Sie die Pferdeliste beibehalten?");
const QString TournamentCommands::MeldungFensterSchliessen =
    QStringLiteral("Bitte schließen Sie erst alle Fenster!");
const QString TournamentCommands::MeldungNichtOeffnen =
    QStringLiteral("NUVIK kann die Datei nicht öffnen:||");
const QString TournamentCommands::FrageUeberschreiben =
    QStringLiteral("Die Datei existiert bereits! Soll sie überschrieben werden?");
const QString TournamentCommands::FrageBackup =
    QStringLiteral("Wenn Sie das Backup einspielen, gehen in||der Zwischenzeit erfolgte Änderungen "
                   "verloren.||||Möchten Sie dennoch fortfahren?");
const QString TournamentCommands::FrageMigriertSpeichern =
    QStringLiteral("Soll die migrierte Datei unter einem neuen Namen gespeichert werden?");
const QString TournamentCommands::StatusGespeichert = QStringLiteral("Turnier erfolgreich gespeichert!");
// A prefix including its last blank: "n/a" follows after opening or starting anew, the time after
// a save, as in "Zuletzt gespeichert: 14:05".
const QString TournamentCommands::ZuletztGespeichert = QStringLiteral("Zuletzt gespeichert: ");

namespace {
// The busy bracket of the main window for the length of a scope.
class Bracket {
public:
    // The destructor ends the bracket on early returns and exceptions alike. Brackets can nest:
    // Oeffnen still holds one when DatenOeffnen takes another.
    explicit Bracket(TfrmMain& m) : m_main(m) { m_main.DisableDateiItems(); }
    ~Bracket() { m_main.EnableDateiItems(); }
    // A copy would call EnableDateiItems twice for one DisableDateiItems.
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

private:
    TfrmMain& m_main;
};
} // namespace

TournamentCommands::TournamentCommands(TfrmMain& main, TDataMod& dm, TournamentFileDialogs& dialogs)
    : m_main(main), m_dm(dm), m_dialogs(dialogs), m_files(dm, *this)
{
}

// Qt stacks override cursors, so m_busy counts those set here and each is restored once. After on,
// on, off the count is 1 and the wait cursor stays. An off at 0 is ignored, so a cursor set
// elsewhere is not taken away.
void TournamentCommands::busy(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    }
    else if (m_busy > 0) {
        QApplication::restoreOverrideCursor();
        --m_busy;
    }
}

void TournamentCommands::statusText(const QString& text)
{
    if (text.isEmpty())
        m_main.StatusTextReset(6);
    else
        m_main.StatusTextSet(text, 6);
}

// Call it once: a second call would connect again and run each command twice per click. The
// lambdas hold this object while the window is the connection's context, so this object must live
// as long as the actions can fire.
void TournamentCommands::connectActions()
{
    TfrmMain* m = &m_main;
    const auto on = [m](const char* name, const std::function<void()>& f) {
        QAction* a = m->action(QLatin1String(name));
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, m, f);
    };
    on("miNeu", [this] { Neu(); });
    on("miOeffnen", [this] { Oeffnen(); });
    on("miSpeichern", [this] { Speichern(); });
    on("miSpeichernUnter", [this] { SpeichernUnter(); });
    on("miBackupEinspielen", [this] { BackupEinspielenCommand(); });
    m_main.DatenOeffnen = [this](const QString& file) { DatenOeffnen(file); };
    // Open windows refuse a recent file, whereas Oeffnen tries to close them. The false leaves the
    // question about unsaved changes to OpenTournamentFile.
    m_main.OpenRecentFile = [this](const QString& file, int index) {
        if (workingWindowsOpen()) {
            ShowWarning(MeldungFensterSchliessen);
            return;
        }
        Bracket b(m_main);
        OpenTournamentFile(file, index, false);
    };
}

bool TournamentCommands::workingWindowsOpen() const
{
    return !m_main.mdiArea()->subWindowList().isEmpty();
}

// Speichern and SpeichernUnter pass lambdas that write to a local variable by reference, so the
// operation must have run or been dropped before this returns. If it was dropped, their result
// stays false.
void TournamentCommands::afterStations(int job, const std::function<void()>& operation)
{
    if (m_handOver)
        m_handOver->run(job, operation);
    else
        operation();
}

ModalResult TournamentCommands::AskSaveChanges()
{
    // True stands for no unsaved changes here; opened and saveTo set it.
    if (m_main.DatenSindNeu())
        return mrNone;
    const ModalResult answer = AskYesNoCancel(TfrmMain::FrageTurnierSpeichern);
    // Whoever asked goes on only when the tournament really was saved.
    if (answer == mrYes && !Speichern())
        return mrCancel;
    // mrNo also lets the callers go on, as they stop at mrCancel alone.
    return answer;
}

bool TournamentCommands::NeueDaten(bool pferdeBehalten, bool longenfuehrerBehalten)
{
    // The window state changes only after this succeeded, so a failure leaves the current file and
    // caption as they were.
    if (!m_files.NeueDaten(pferdeBehalten, longenfuehrerBehalten))
        return false;
    if (refreshLookups)
        refreshLookups();
    m_main.setDatenSindNeu(true);
    // With no current file, the next Speichern asks for a name instead of writing over the
    // previous tournament's file.
    m_main.AktuelleDatei.clear();
    m_main.NwAktuelleDatei.clear();
    m_main.statusItem(QStringLiteral("statVeranstalter"))->clear();
    m_main.statusItem(QStringLiteral("statDatum"))->clear();
    m_main.UpdateCaption();
    m_main.statusItem(QStringLiteral("statLastSaved"))->setText(ZuletztGespeichert + QStringLiteral("n/a"));
    return true;
}

void TournamentCommands::Neu()
{
    if (workingWindowsOpen()) {
        ShowWarning(MeldungFensterSchliessen);
        return;
    }
    Bracket b(m_main);
    if (AskSaveChanges() == mrCancel)
        return;
    // Both questions wait until the stations have let go. Lungers are asked about first, but
    // horses are passed first; swapped arguments would compile and keep the wrong list.
    afterStations(NetJob::NewTournament, [this] {
        const bool longenfuehrer = AskYesNoDefaultNo(FrageLongenfuehrer) == mrYes;
        const bool pferde = AskYesNoDefaultNo(FragePferde) == mrYes;
        NeueDaten(pferde, longenfuehrer);
    });
}

void TournamentCommands::Oeffnen()
{
    Bracket b(m_main);
    if (!m_main.AlleSchliessen())
        return;
    if (AskSaveChanges() == mrCancel)
        return;
    const QString file = m_dialogs.openFile();
    // -1 because no recent entry is involved, true because the save question was answered above.
    if (!file.isEmpty())
        OpenTournamentFile(file, -1, true);
}

void TournamentCommands::OpenTournamentFile(const QString& file, int index, bool skipSaveQuestion)
{
    if (!skipSaveQuestion && AskSaveChanges() == mrCancel)
        return;
    // Checked before the hand-over, so a vanished file does not disturb the stations. An entry
    // from the recent list is removed, then Oeffnen offers another choice.
    if (!QFileInfo::exists(file)) {
        if (index >= 0)
            m_main.removeRecentFile(index);
        ShowWarning(MeldungNichtOeffnen + file);
        Oeffnen();
        return;
    }
    afterStations(NetJob::OpenTournament, [this, file] { DatenOeffnen(file); });
}

void TournamentCommands::opened(const QString& file)
{
    m_main.AktuelleDatei = file;
    m_main.setDatenSindNeu(true);
    m_main.UpdateCaption();
    m_main.statusItem(QStringLiteral("statLastSaved"))->setText(ZuletztGespeichert + QStringLiteral("n/a"));
    m_main.addRecentFile(file);
}

bool TournamentCommands::DatenOeffnen(const QString& file)
{
    // Set before the outcome is known, so the save dialog proposes this file even after a failed
    // opening.
    const QFileInfo info(file);
    SaveDialogFolder = info.absolutePath();
    SaveDialogFileName = info.fileName();
    TournamentFiles::OpenResult result;
    {
        // The inner block ends this bracket before the migration question; SpeichernUnter takes
        // its own.
        Bracket b(m_main);
        result = m_files.DatenOeffnen(file);
        if (result == TournamentFiles::OpenResult::Opened || result == TournamentFiles::OpenResult::Migrated)
            opened(file);
    }
    if (result == TournamentFiles::OpenResult::Migrated && AskYesNo(FrageMigriertSpeichern) == mrYes) {
        // completeBaseName cuts only the last suffix: "Cup.2024.tur" gives "Cup.2024", followed by
        // the title in brackets and ".tur".
        SaveDialogFileName =
            info.completeBaseName() + QStringLiteral(" (") + TfrmMain::Titel + QStringLiteral(").tur");
        SpeichernUnter();
    }
    // Declining or cancelling the save under a new name does not change the result, since the file
    // is already open.
    return result == TournamentFiles::OpenResult::Opened || result == TournamentFiles::OpenResult::Migrated;
}

// The window takes over the file only after DatenSpeichern returned true. A false is passed on
// without a message from here, while a std::exception becomes an error message and false.
bool TournamentCommands::saveTo(const QString& file)
{
    try {
        if (!m_files.DatenSpeichern(file))
            return false;
        m_main.AktuelleDatei = file;
        m_main.UpdateCaption();
        m_main.addRecentFile(file);
        m_main.statusItem(QStringLiteral("statLastSaved"))
            ->setText(ZuletztGespeichert + QTime::currentTime().toString(QStringLiteral("hh:mm")));
        m_main.StatusTextFlash(StatusGespeichert);
        m_main.setDatenSindNeu(true);
        return true;
    }
    catch (const std::exception&) {
        // Whatever failed, the user learns that the tournament was not saved.
        while (m_busy > 0)
            busy(false);
        ShowError(TournamentFiles::MeldungFehler);
        return false;
    }
}

bool TournamentCommands::Speichern()
{
    if (m_main.AktuelleDatei.isEmpty())
        return SpeichernUnter();
    Bracket b(m_main);
    if (!m_main.AlleSchliessen())
        return false;
    bool saved = false;
    afterStations(NetJob::SaveTournament, [&] { saved = saveTo(m_main.AktuelleDatei); });
    return saved;
}

bool TournamentCommands::SpeichernUnter()
{
    Bracket b(m_main);
    if (!m_main.AlleSchliessen())
        return false;
    // A declined overwrite opens the dialog again with the earlier proposal, because folder and
    // name change only after acceptance. Cancelling the dialog ends the loop.
    for (;;) {
        const QString file = m_dialogs.saveFile(SaveDialogFolder, SaveDialogFileName);
        if (file.isEmpty())
            return false;
        if (QFileInfo::exists(file) && AskWarningYesNo(FrageUeberschreiben) != mrYes)
            continue;
        const QFileInfo info(file);
        SaveDialogFolder = info.absolutePath();
        SaveDialogFileName = info.fileName();
        bool saved = false;
        // Holds the target during the hand-over and is cleared whatever the outcome; AktuelleDatei
        // changes only in saveTo, after success.
        m_main.NwAktuelleDatei = file;
        afterStations(NetJob::SaveTournament, [&] {
            // The name is read when the operation runs, with the current file as fallback if
            // NwAktuelleDatei was emptied by then.
            saved = saveTo(m_main.NwAktuelleDatei.isEmpty() ? m_main.AktuelleDatei : m_main.NwAktuelleDatei);
        });
        m_main.NwAktuelleDatei.clear();
        return saved;
    }
}

void TournamentCommands::BackupEinspielenCommand()
{
    if (workingWindowsOpen()) {
        ShowWarning(MeldungFensterSchliessen);
        return;
    }
    Bracket b(m_main);
    // Saving is not offered here, only a warning with No as default, skipped when nothing is
    // unsaved.
    if (!m_main.DatenSindNeu() && AskWarningYesNoDefaultNo(FrageBackup) != mrYes)
        return;
    const QString file = m_dialogs.backupFile(m_dm.DataDir);
    if (file.isEmpty())
        return;
    afterStations(NetJob::OpenTournament, [this, file] {
        if (!m_files.BackupEinspielen(file, false))
            return;
        // Restoring twice in a row must not add the mark twice.
        if (!m_main.windowTitle().contains(QStringLiteral("- [Backup]")))
            m_main.setWindowTitle(m_main.windowTitle() + QStringLiteral(" - [Backup]"));
    });
}
