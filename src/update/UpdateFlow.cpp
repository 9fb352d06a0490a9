/*
 * Carries one update run from the argument check to the restart question. run() stays on the GUI
 * thread and hands its network work to runInBackground, which keeps an event loop turning
 * meanwhile. installAll decides by the flags which archives are due, installRange steps through
 * numbered ones, and installArchive fetches, verifies and unpacks a single one. Failures gather in
 * m_failures, which decides the wording of the final question. The worker shares m_cancel and
 * m_received with the window, so both are atomic.
 */
#include "update/UpdateFlow.h"

#include "common/CommonRoutines.h"
#include "common/TDECEnc.h"
#include "transfer/CurlEasy.h"
#include "transfer/HttpClient.h"
#include "update/ArchiveInstaller.h"
#include "update/ArchiveSignature.h"
#include "update/RunningMainProgram.h"
#include "update/UpdateList.h"
#include "update/UpdateServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <thread>

const QString UpdateFlow::KeineVerbindung = QStringLiteral(
    "Zur Zeit kann leider keine Verbindung zum Update-Server||hergestellt werden. Bitte prüfen Sie die "
    "Internet-Verbindung||und starten Sie das Update dann ggfs. neu.");
const QString UpdateFlow::KeineListe = QStringLiteral(
    "Die Liste der Updates konnte nicht vom Update-Server geladen werden.||Bitte starten Sie das Update "
    "später erneut.");
const QString UpdateFlow::Erfolgreich = QStringLiteral(
    "Das Update wurde erfolgreich geladen und entpackt.||Möchten Sie NUVIK jetzt neu starten?");
// offerRestart puts the collected failures in place of %1, joined by the same "||" that the text
// itself uses.
const QString UpdateFlow::Unvollstaendig = QStringLiteral(
    "Das Update konnte nicht vollständig geladen und entpackt werden:||%1||Was fehlt, wird beim nächsten "
    "Update erneut geladen.||Möchten Sie NUVIK jetzt neu starten?");
const QString UpdateFlow::StatusVerbindung =
    QStringLiteral("Bitte warten Sie - Server-Verbindung wird hergestellt");
const QString UpdateFlow::StatusLaden =
    QStringLiteral("Bitte warten Sie - das Update wird vom Server geladen");
const QString UpdateFlow::FrageAbbrechen = QStringLiteral("Wirklich abbrechen?");

namespace {
// The downloaded file is removed however its step ends.
struct TempFile {
    // Empty when no temporary file could be had; installArchive checks this before it uses the
    // path.
    QString path = TempFileName();
    ~TempFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};
} // namespace

UpdateFlow::UpdateFlow(UpdateFlowUi& ui, const EchoProbe& probe, QString appPath)
    : m_ui(ui), m_probe(probe), m_appPath(std::move(appPath))
{
    // Both are plain members that a caller may replace or empty after construction; they are
    // tested before each call.
    endMainProgram = [] { return RunningMainProgram::end(); };
    startMainProgram = [](const QString& program) { QProcess::startDetached(program, {}); };
}

// Kind 2 takes the default branch; run() has already turned away numbers outside 1 to 3.
QString UpdateFlow::programArchive(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("nuvik.zip");
    case 3:
        return QStringLiteral("nuvikclient.zip");
    default:
        return QStringLiteral("nuvikserver.zip");
    }
}

// Runs work on a thread of its own and returns only when it has ended, while a nested event loop
// serves the window. An exception from work is carried over and thrown again here, so callers
// catch it as if they had called work directly. Since the call waits, work may capture the
// caller's locals by reference.
bool UpdateFlow::runInBackground(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        }
        catch (...) {
            // An exception leaving the thread function would terminate the whole program, so it is
            // kept for the caller.
            failure = std::current_exception();
        }
        // Set last, on success and failure alike; without it the loop below would never quit.
        done = true;
    });
    // The window keeps drawing and answers "&Abbrechen" while the transfer runs.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Only the GUI thread touches Groesse, so it needs no atomic; m_received is written by the
        // worker.
        m_ui.setProgress(m_received, Groesse);
        if (done)
            loop.quit();
    });
    tick.start(50);
    loop.exec();
    // After the join the worker can no longer write, so failure and the caller's captured
    // variables can be read without a lock.
    worker.join();
    // Bytes may have arrived after the last tick read the counter, so the final count is shown
    // once more.
    m_ui.setProgress(m_received, Groesse);
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void UpdateFlow::run(const QStringList& arguments)
{
    // Without the installation kind there is nothing to do; a kind that is none installs nothing.
    if (arguments.isEmpty())
        return;
    bool ok = false;
    // Surrounding blanks are accepted, so " 2 " is kind 2, while "2a", "0" and "4" end the run
    // before anything is touched.
    const int kind = arguments.first().trimmed().toInt(&ok);
    if (!ok || kind < 1 || kind > 3)
        return;

    if (endMainProgram)
        endMainProgram();

    bool reachable = false;
    runInBackground([&] { reachable = UpdateServer::reachable(m_probe); });
    if (!reachable) {
        ShowError(KeineVerbindung);
        return;
    }

    // Stays empty when the transfer fails, so the count check below catches a failed download and
    // a short list alike.
    UpdateList list;
    QString listFailure;
    const QString listUrl = UpdateServer::baseUrl() + UpdateServer::UpdateProgramListPath;
    try {
        HttpSettings http;
        http.userAgent = QStringLiteral("NUVIK Auto-Update - Mozilla/3.0 (compatible)");
        QByteArray text;
        runInBackground([&] { text = HttpClient(http).get(listUrl); });
        list = UpdateList::parse(text);
    }
    catch (const TransferError& e) {
        // Reported below as a list the program cannot use, with where and why.
        listFailure = e.within(listUrl).message();
    }
    // These reads may come before the count check because line() gives an empty text past the end
    // of the list.
    m_account = {DecryptSetting(list.line(1)), DecryptSetting(list.line(2)), DecryptSetting(list.line(3))};
    Ordner = list.line(4);
    if (list.count() < 4 || m_account.host.isEmpty()) {
        ShowError(listFailure.isEmpty() ? KeineListe : KeineListe + QStringLiteral("||") + listFailure);
        return;
    }

    UpdateFlags flags = UpdateFlags::read();
    // A cancelled run ends without a question. After another failure the restart is still offered,
    // since the main program was ended at the start.
    if (!installAll(flags, kind, list.line(5)) && m_cancel)
        return;
    offerRestart();
}

// Works in a fixed order: program, database, templates. False means that an archive failed or was
// cancelled; the flags cleared before that are already stored.
bool UpdateFlow::installAll(UpdateFlags& flags, int kind, const QString& programVersion)
{
    // Each flag is cleared only once its archives are in place; the first failure ends the
    // installation, and what is still flagged is fetched by the next run.
    if (flags.programm) {
        m_ui.setPhase(QStringLiteral("Programm-Update"));
        if (!installArchive(programArchive(kind), programVersion))
            return false;
        flags.programm = false;
        flags.write();
    }
    // Database-update archives only for a full or a server installation; a client's stay flagged.
    if (flags.db.pending && (kind == 1 || kind == 2) &&
        !installRange(flags, flags.db, 21, QStringLiteral("dbupdate%1.zip"),
                      QStringLiteral("Datenbank-Update %1")))
        return false;
    if (flags.templates.pending && !installRange(flags, flags.templates, 1, QStringLiteral("templates%1.zip"),
                                                 QStringLiteral("Template-Update %1")))
        return false;
    // Reached when no step failed, which includes a client whose database flag is still set.
    flags.autoUpdate = false;
    flags.write();
    return true;
}

// range must be a member of flags, not a copy, because flags.write() is what stores its progress.
bool UpdateFlow::installRange(UpdateFlags& flags, UpdateFlags::Range& range, int defaultVersion,
                              const QString& archive, const QString& phase)
{
    // The versions after "Von..." up to "Bis..."; each one installed moves "Von..." on.
    const int to = range.to.value_or(defaultVersion);
    // The start version counts as installed. From 24 to 26 fetches 25 and 26; with no start and
    // the default 21, an end of 23 fetches 22 and 23. If both numbers are missing, the loop is
    // skipped and the range is just cleared.
    for (int n = range.from.value_or(defaultVersion) + 1; n <= to; ++n) {
        m_ui.setPhase(phase.arg(n));
        if (!installArchive(archive.arg(n), QString::number(n)))
            return false;
        // Stored after each archive: if 26 fails after 25 went in, the next run begins with 26.
        range.from = n;
        flags.write();
    }
    // Resets pending as well, which makes the write below remove both numbers from the store.
    range = {};
    flags.write();
    return true;
}

// Fetches one archive and its signature, checks both and unpacks. Each early exit goes through
// fail, so a false result always comes with an entry in m_failures.
bool UpdateFlow::installArchive(const QString& name, const QString& version)
{
    // Also brings the window back to its idle state, so no exit leaves the cancel button enabled.
    const auto fail = [this, &name](const QString& why) {
        m_failures.append(name + QStringLiteral(": ") + why);
        m_ui.setStatusText({});
        m_ui.setCancelEnabled(false);
        return false;
    };
    TempFile download;
    if (download.path.isEmpty())
        return fail(QStringLiteral("keine temporäre Datei"));
    m_ui.setCancelEnabled(true);
    m_ui.setStatusText(StatusVerbindung);
    // Clears the counts of the previous archive before the first tick can show them.
    m_received = 0;
    Groesse = 0;
    const FtpClient ftp(m_account);

    // What failed says which file of which server.
    const auto notLoaded = [this](const QString& what, const TransferError& e) {
        return e
            .within(what + QStringLiteral(" konnte nicht vom Update-Server ") + m_account.host +
                    QStringLiteral(" geladen werden"))
            .line();
    };
    const QString archive = QStringLiteral("Das Archiv ") + name;

    // Up to five attempts to reach the server and learn the archive's size.
    QString lastError;
    bool connected = false;
    // Cancelling is noticed between attempts, not within one. If it was requested before this
    // archive began, no attempt is made and the reason given is "abgebrochen".
    for (int attempt = 0; attempt < 5 && !connected && !m_cancel; ++attempt) {
        try {
            qint64 size = -1;
            runInBackground([&] { size = ftp.size(name); });
            // A negative size becomes 0, which means unknown: the length check after the download
            // is then skipped.
            Groesse = qMax<qint64>(size, 0);
            connected = true;
        }
        catch (const TransferError& e) {
            lastError = notLoaded(archive, e);
        }
    }
    if (!connected)
        return fail(m_cancel ? QStringLiteral("abgebrochen") : lastError);

    m_ui.setStatusText(StatusLaden);
    m_ui.setProgress(0, Groesse);
    QByteArray signature;
    try {
        runInBackground([&] {
            // Called on the worker thread, so it only touches the two atomics and leaves drawing
            // to the tick; false asks the transfer to stop.
            ftp.download(name, download.path, [this](qint64 received) {
                m_received = received;
                return !m_cancel.load();
            });
        });
    }
    catch (const TransferError& e) {
        return fail(notLoaded(archive, e));
    }
    const QString signatureFile = name + QStringLiteral(".sig");
    try {
        runInBackground([&] { signature = ftp.fetch(signatureFile, 4096); });
    }
    catch (const TransferError& e) {
        return fail(notLoaded(QStringLiteral("Die Signatur ") + signatureFile, e));
    }
    // From here on the archive is checked and unpacked without looking at m_cancel, so the button
    // is switched off.
    m_ui.setCancelEnabled(false);
    m_ui.setStatusText({});
    if (Groesse > 0 && QFile(download.path).size() != Groesse)
        return fail(QStringLiteral("unvollständig geladen"));

    // Nothing of an archive is unpacked unless the maker's signature covers it.
    if (!ArchiveSignature::verify(download.path, name, version, signature, UpdateServer::publicKey()))
        return fail(QStringLiteral("die Signatur des Archivs ist ungültig"));
    try {
        const ArchiveInstaller::Result result = ArchiveInstaller(m_appPath).install(download.path);
        if (!result.skipped.isEmpty())
            m_failures.append(name + QStringLiteral(": nicht entpackt: ") +
                              result.skipped.join(QStringLiteral(", ")));
    }
    catch (const ArchiveError& e) {
        return fail(e.text(name));
    }
    return true;
}

void UpdateFlow::offerRestart()
{
    const QString question =
        m_failures.isEmpty() ? Erfolgreich : Unvollstaendig.arg(m_failures.join(QStringLiteral("||")));
    const ModalResult answer = m_failures.isEmpty() ? AskYesNo(question) : AskWarningYesNo(question);
    // The name is appended directly, so m_appPath must end with a separator.
    if (answer == mrYes && startMainProgram)
        startMainProgram(m_appPath + QStringLiteral("nuvik"));
}
