/*
 * Reads the update server's address and key from the settings and tests whether the server can be
 * reached. Values are read afresh on each call, so a changed setting takes effect at once.
 */
#include "update/UpdateServer.h"

#include "common/SettingsStore.h"
#include "transfer/EchoProbe.h"
#include "transfer/HttpClient.h"

#include <QUrl>

const QString UpdateServer::DefaultUrl;
const QString UpdateServer::MainProgramListPath = QStringLiteral("/nuvik7auto.php");
const QString UpdateServer::UpdateProgramListPath = QStringLiteral("/nuvik8auto.php");

QString UpdateServer::baseUrl()
{
    QString url =
        SettingsStore::readString(QLatin1String(Section), QStringLiteral("Server"), DefaultUrl).trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString UpdateServer::host()
{
    return QUrl(baseUrl()).host();
}

QByteArray UpdateServer::publicKey()
{
    return QByteArray::fromBase64(
        SettingsStore::readString(QLatin1String(Section), QStringLiteral("PublicKey")).trimmed().toLatin1());
}

// Without a host nothing is sent. A missing echo result counts like a failed one and leads to the
// connection attempt.
bool UpdateServer::reachable(const EchoProbe& probe)
{
    const QString h = host();
    if (h.isEmpty())
        return false;
    // Many hosts drop echo requests; a server that does not answer them may still serve HTTP.
    if (probe.echo(h, 1024, 5000).value_or(false))
        return true;
    return HttpClient(HttpSettings{}).canConnect(baseUrl(), 5);
}
