/*
 * Starts the import when its menu action is triggered and then serves that import as its host. The
 * constructor supplies the file dialog and the new tournament and connects the action; the owner
 * must set the competitions dialog and the job sender before the first click. Each click builds
 * one NeonImport, which calls back here for questions, the file, progress and the closing jobs.
 * The import and the new tournament share one busy counter and one priority in the status line.
 */
#include "app/NeonCommand.h"

#include "app/Optionen.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "forms/AltF4HotKey.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>

#include <algorithm>
#include <stdexcept>

const QString NeonCommand::Hint = QStringLiteral("NeOn Schnittstellendatei einlesen");
const QString NeonCommand::Filter = QStringLiteral("Schnittstellendatei (*.dat)");
const QString NeonCommand::StatusText = QStringLiteral("NeOn-Daten werden eingelesen ...");

NeonCommand::NeonCommand(TfrmMain& main, TDataMod& dm, AltF4HotKey* hotKey)
    : m_main(main), m_dm(dm), m_hotKey(hotKey)
{
    // The lambdas set up here capture this, so the object must stay alive and at the same address
    // for as long as the action can be triggered.
    fileDialog = [this] {
        QFileDialog d(&m_main, Hint);
        // Our own dialog: it matches "*.dat" without regard to case, as files come as ".DAT" too.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setNameFilter(Filter);
        d.setDefaultSuffix(QStringLiteral("dat"));
        d.setFilter(d.filter() & ~QDir::CaseSensitive);
        // Cancelling gives an empty string, which chooseFile hands to the import unchanged.
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return QString();
        return d.selectedFiles().first();
    };
    neueDaten = [this] { return TournamentFiles(m_dm, *this).NeueDaten(false, false); };
    QAction* command = m_main.action(QStringLiteral("miNeOn"));
    command->setToolTip(Hint);
    command->setStatusTip(Hint);
    command->setEnabled(true);
    QObject::connect(command, &QAction::triggered, &m_main, [this] { miNEONClick(); });
}

void NeonCommand::miNEONClick()
{
    // Checked before anything starts, since calling an empty std::function would throw in the
    // middle of the import.
    if (!neueDaten || !competitionsDialog || !sendJob || !fileDialog)
        throw std::logic_error("NeonCommand: a required service is not set");
    // "Startnummern (Einzel / Doppel)": 0 is "Einmal pro Teilnehmer".
    const bool proTeilnehmer = Optionen::current().Startnummern == 0;
    // Built anew for each click, so a changed start number option counts from the next import on.
    NeonImport import(m_dm.FBExecTransaction, *this, {proTeilnehmer, m_dm.DataDir});
    import.miNEONClick();
    // Closes busy calls still open when the import returns. With m_busy at 2, the first pass only
    // counts down and the second restores the cursor and the status text.
    while (m_busy > 0)
        busy(false);
}

bool NeonCommand::DatenSindNeu() const
{
    return m_main.DatenSindNeu();
}
void NeonCommand::setDatenSindNeu(bool value)
{
    m_main.setDatenSindNeu(value);
    m_main.UpdateCaption();
}
QString NeonCommand::AktuelleDatei() const
{
    return m_main.AktuelleDatei;
}
bool NeonCommand::warningQuestion(const QString& text)
{
    return AskWarningYesNoDefaultNo(text) == mrYes;
}
void NeonCommand::warning(const QString& text)
{
    ShowWarning(text);
}
void NeonCommand::information(const QString& text)
{
    ShowInfo(text);
}
void NeonCommand::error(const QString& text)
{
    ShowError(text);
}
QString NeonCommand::chooseFile()
{
    return fileDialog();
}
// A false result becomes an exception, so the import cannot carry on as if the new tournament
// existed.
void NeonCommand::newTournament()
{
    if (!neueDaten())
        throw std::runtime_error("Das neue Turnier konnte nicht angelegt werden.");
}
// Alt+F4 is switched off while the modal dialog is open. Without a hot key object the dialog
// simply runs.
void NeonCommand::editCompetitions()
{
    if (m_hotKey)
        m_hotKey->setEnabled(false);
    competitionsDialog();
    if (m_hotKey)
        m_hotKey->setEnabled(true);
}
void NeonCommand::busy(bool on)
{
    // The new tournament inside the import shows its own hourglass: only the outermost counts.
    m_busy = std::max(0, m_busy + (on ? 1 : -1));
    // Calls on, on, off, off count 1, 2, 1, 0: the cursor is set at the first step and restored at
    // the last, and the two between return here.
    if (on ? m_busy != 1 : m_busy != 0)
        return;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_main.StatusTextSet(StatusText, StatusPrio);
    }
    else {
        QApplication::restoreOverrideCursor();
        m_main.StatusTextReset(StatusPrio);
    }
}
// The call with done at 0 must come first, as it sets the maximum. A total of 120 then moves the
// bar at 0, 50, 100 and 120.
void NeonCommand::progress(int done, int total)
{
    if (done == 0)
        m_main.StatusProgressMax(total, StatusPrio, true);
    // Every row would cost more than the row; the line is painted a few hundred times at most.
    if (done == 0 || done == total || done % 50 == 0) {
        m_main.StatusProgressPosition(done, StatusPrio);
        // Lets the status line repaint while clicks and keys wait, so the user cannot start
        // another command during the import.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
void NeonCommand::showEvent(const QString& veranstalter, const QString& datumText)
{
    if (QLabel* l = m_main.statusItem(QStringLiteral("statVeranstalter")))
        l->setText(veranstalter);
    if (QLabel* l = m_main.statusItem(QStringLiteral("statDatum")))
        l->setText(datumText);
}
// Resets the progress before the jobs go out, one by one in the order of the list.
void NeonCommand::afterImport(const QList<int>& jobs)
{
    m_main.StatusProgressMax(0, StatusPrio, false);
    for (int job : jobs)
        sendJob(job);
}
// Feedback from the new tournament; an empty text means that its message is over.
void NeonCommand::statusText(const QString& text)
{
    if (text.isEmpty())
        m_main.StatusTextReset(StatusPrio);
    else
        m_main.StatusTextSet(text, StatusPrio);
}
