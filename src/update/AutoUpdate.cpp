#include "update/AutoUpdate.h"

#include "common/CommonRoutines.h"
#include "transfer/CurlEasy.h"
#include "transfer/HttpClient.h"
#include "update/UpdateServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QVersionNumber>

#include <cstdio>

const QString AutoUpdate::KeineVerbindung = QStringLiteral(
    "Zur Zeit kann leider keine Verbindung zum Update-Server||hergestellt werden. Bitte prüfen Sie die "
    "Internet-Verbindung||und starten Sie die Update-Prüfung dann ggfs. neu.");
const QString AutoUpdate::ListeNichtGeladen =
    QStringLiteral("Die Liste der Updates konnte nicht vom Update-Server geladen werden.");
const QString AutoUpdate::KeinUpdate = QStringLiteral("Es konnte kein Update gefunden werden");
const QString AutoUpdate::FrageUpdateStarten =
    QStringLiteral("Es gibt eine neuere Version, soll das Auto-Update gestartet werden?");
const QString AutoUpdate::FrageSchliessen = QStringLiteral(
    "Für das automatische Update muss NUVIK geschlossen werden.||Möchten Sie dennoch fortfahren?");

AutoUpdate::AutoUpdate(Host host, const EchoProbe& probe) : m_host(std::move(host)), m_probe(probe)
{
    Q_ASSERT(m_host.versions && m_host.setCommandEnabled && m_host.startHandOver);
}

namespace {
// "v9.0.0.1" as its numbers; empty when the text is no version.
QVersionNumber versionOf(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        t.remove(0, 1);
    qsizetype end = 0;
    const QVersionNumber v = QVersionNumber::fromString(t, &end);
    return end == t.size() ? v : QVersionNumber();
}
} // namespace

bool AutoUpdate::isNewerProgram(const QString& offered, const QString& running)
{
    // Only a newer program is offered: an older one named by the list would be a step back, and
    // a text that is no version cannot be judged newer.
    const QVersionNumber o = versionOf(offered);
    const QVersionNumber r = versionOf(running);
    return !o.isNull() && !r.isNull() && o > r;
}

UpdateFlags AutoUpdate::evaluate(const UpdateList& list, const Versions& running, UpdateFlags flags)
{
    const UpdateList::Versions newest = list.newestVersions();
    flags.autoUpdate = false;
    if (isNewerProgram(newest.program, running.Version)) {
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
    const QString url = UpdateServer::baseUrl() + UpdateServer::MainProgramListPath;
    QByteArray text;
    try {
        text = HttpClient(http).get(url);
    }
    catch (const TransferError& e) {
        throw e.within(ListeNichtGeladen + QStringLiteral("||") + url);
    }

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

bool UpdateHandOver::canStart(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    // A script names its interpreter.
    if (head.startsWith("#!"))
        return true;
    // An executable of this system: class, byte order and machine as the running program's.
    if (head.size() < 20 || !head.startsWith("\x7f"
                                             "ELF"))
        return false;
    QFile self(QCoreApplication::applicationFilePath());
    if (!self.open(QIODevice::ReadOnly))
        return true; // nothing to compare with; the header itself is an executable's
    const QByteArray own = self.read(20);
    return own.size() == 20 && head.mid(4, 2) == own.mid(4, 2) && head.mid(18, 2) == own.mid(18, 2);
}

bool UpdateHandOver::startUpdateProgram(const QString& appPath, const QString& kind)
{
    const QString program = appPath + QStringLiteral("zapfel");
    const QString delivered = appPath + QStringLiteral("_zapfel");
    if (QFile::exists(delivered)) {
        // A working update program is replaced only by one that can start: an archive made
        // without the execute bits still brings a program (it is made executable here), a file
        // that is no program of this system leaves the old one in place.
        if (!canStart(delivered)) {
            qWarning("the delivered update program cannot start; the old one stays");
        }
        else {
            QFile::setPermissions(delivered, QFile::permissions(delivered) | QFile::ExeOwner |
                                                 QFile::ExeGroup | QFile::ExeOther);
            // rename replaces the old file in one step; a failure leaves the old one working.
            if (::rename(QFile::encodeName(delivered).constData(), QFile::encodeName(program).constData()) !=
                0)
                qWarning("the delivered update program could not replace the old one");
        }
    }
    return QProcess::startDetached(program, {kind}, appPath);
}
