#include "AutoUpdate.h"

#include "CommonRoutines.h"
#include "HttpClient.h"
#include "UpdateServer.h"

#include <QFile>
#include <QProcess>

#include <cstdio>

const QString AutoUpdate::KeineVerbindung = QStringLiteral(
    "Zur Zeit kann leider keine Verbindung zum Update-Server||hergestellt werden. Bitte prüfen Sie die "
    "Internet-Verbindung||und starten Sie die Update-Prüfung dann ggfs. neu.");
const QString AutoUpdate::KeinUpdate = QStringLiteral("Es konnte kein Update gefunden werden");
const QString AutoUpdate::FrageUpdateStarten =
    QStringLiteral("Es gibt eine neuere Version, soll das Auto-Update gestartet werden?");
const QString AutoUpdate::FrageSchliessen = QStringLiteral(
    "Für das automatische Update muss NUVIK geschlossen werden.||Möchten Sie dennoch fortfahren?");

AutoUpdate::AutoUpdate(Host host, const EchoProbe& probe) : m_host(std::move(host)), m_probe(probe)
{
    Q_ASSERT(m_host.versions && m_host.setCommandEnabled && m_host.startHandOver);
}

UpdateFlags AutoUpdate::evaluate(const UpdateList& list, const Versions& running, UpdateFlags flags)
{
    const UpdateList::Versions newest = list.newestVersions();
    flags.autoUpdate = false;
    if (newest.program != running.Version) {
        flags.programm = true;
        flags.autoUpdate = true;
    }
    const auto range = [&flags](std::optional<int> newestVersion, int local) {
        UpdateFlags::Range r;
        if (newestVersion && *newestVersion > local) {
            r = {true, local, *newestVersion};
            flags.autoUpdate = true;
        }
        return r;
    };
    flags.db = range(newest.database, running.DBVersion);
    flags.templates = range(newest.templates, running.TemplateVersion);
    return flags;
}

bool AutoUpdate::anythingNewer(const UpdateFlags& flags)
{
    return flags.autoUpdate;
}

void AutoUpdate::run(bool withMessages)
{
    if (!UpdateServer::reachable(m_probe)) {
        if (withMessages)
            ShowError(KeineVerbindung);
        return;
    }
    HttpSettings http;
    http.userAgent = QStringLiteral("NUVIK - Mozilla/3.0 (compatible)");
    // The list stays in memory: nothing of it lands in a shared folder.
    const QByteArray text = HttpClient(http).get(UpdateServer::baseUrl() + UpdateServer::MainProgramListPath);

    m_host.setCommandEnabled(false);
    UpdateFlags flags;
    try {
        // The whole list is read before any flag is written, so a broken list changes nothing.
        flags = evaluate(UpdateList::parse(text), m_host.versions(), UpdateFlags::read());
    }
    catch (const UpdateListError&) {
        if (withMessages)
            ShowInfo(KeinUpdate);
        return;
    }
    flags.write();
    if (!anythingNewer(flags)) {
        if (withMessages)
            ShowInfo(KeinUpdate);
        return;
    }
    m_host.setCommandEnabled(true);
    if (AskYesNo(FrageUpdateStarten) == mrYes)
        m_host.startHandOver();
}

bool UpdateHandOver::run() const
{
    if (AskYesNo(AutoUpdate::FrageSchliessen) == mrNo)
        return false;
    // The update program ends this program without asking; unsaved work is saved first.
    if (closeQuestions && !closeQuestions())
        return false;
    end();
    return true;
}

bool UpdateHandOver::startUpdateProgram(const QString& appPath, const QString& kind)
{
    const QString program = appPath + QStringLiteral("zapfel");
    const QString delivered = appPath + QStringLiteral("_zapfel");
    if (QFile::exists(delivered)) {
        // rename replaces the old file in one step; a failure leaves the old one working.
        if (::rename(QFile::encodeName(delivered).constData(), QFile::encodeName(program).constData()) != 0)
            qWarning("the delivered update program could not replace the old one");
    }
    return QProcess::startDetached(program, {kind}, appPath);
}
