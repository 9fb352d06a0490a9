/*
 * Names the guide's path beside the program and asks the desktop, through xdg-mime, whether a PDF
 * viewer is set up.
 */
#include "app/Dokumentation.h"

#include "common/CommonRoutines.h"

#include <QProcess>
#include <QStandardPaths>

const QString Dokumentation::Hinweis =
    QStringLiteral("Auf diesem Rechner ist kein Programm zum Anzeigen von PDF-Dateien eingerichtet.||"
                   "Die Dokumentation finden Sie hier:||%1");

QString Dokumentation::Datei()
{
    return AppPath() + QStringLiteral("Dokumentation.pdf");
}

std::optional<bool> Dokumentation::BetrachterEingerichtet()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess q;
    q.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    // Blocks the caller for up to five seconds. A tool that does not start, hangs or crashes
    // leaves the question open instead of answering no.
    if (!q.waitForFinished(5000) || q.exitStatus() != QProcess::NormalExit) {
        q.kill();
        return std::nullopt;
    }
    // Empty output means no default program is registered.
    return !q.readAllStandardOutput().trimmed().isEmpty();
}

QString Dokumentation::HinweisFuer(const QString& datei)
{
    return Hinweis.arg(datei);
}
