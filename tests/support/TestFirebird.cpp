/*
 * Runs a private Firebird server out of one temporary folder and hands out databases and
 * connections on it. The constructor prepares the instance, looks for a port the server can take
 * and only then creates the first database, because creating and opening both need the parameters
 * of the running server. The static functions work without an instance: they choose ports and
 * write the settings that a data module reads.
 */
#include "TestFirebird.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include <unistd.h>

// An accepted environment value wins; otherwise process 1234 gets 21000 + (1234 % 550) * 20 =
// 23680. The highest result is 31980.
int TestFirebird::portBase()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("NUVIK_TEST_PORT_BASE", &ok);
    if (ok && fromEnv > 1024 && fromEnv < 65000)
        return fromEnv;
    // Below Linux's ephemeral range (32768 up), so outgoing connections never sit on a test port.
    return 21000 + static_cast<int>(::getpid() % 550) * 20;
}

int TestFirebird::freePortBlock(int count)
{
    // One taken port drops the whole block: with base 23680, count 10 and port 23685 in use, the
    // next try is 23690. The ports are only probed, not reserved.
    for (int base = portBase(); base < 64000; base += count) {
        bool free = true;
        for (int p = base; p < base + count && free; ++p)
            free = !PortInUse(static_cast<quint16>(p));
        if (free)
            return base;
    }
    throw std::runtime_error("no block of free ports");
}

ServerSettings TestFirebird::settingsFor(const QString& instanceDir)
{
    ServerSettings s;
    s.instanceDir = instanceDir;
    return s;
}

void TestFirebird::PointDataModAt(const QString& dataDir, const QString& instanceDir, int firstPort)
{
    QString dir = dataDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu"), dir);
    SettingsStore::writeString(QStringLiteral("Firebird"), QStringLiteral("InstanceDir"), instanceDir);
    // Settings outlast a single call, so a ServerProgram written earlier would otherwise still
    // apply.
    SettingsStore::remove(QStringLiteral("Firebird"), QStringLiteral("ServerProgram"));
    SettingsStore::writeInt(QStringLiteral("Firebird"), QStringLiteral("FirstPort"), firstPort);
    // The range includes both ends, 28 ports in all: 23680 gives 23680 to 23707.
    SettingsStore::writeInt(QStringLiteral("Firebird"), QStringLiteral("LastPort"), firstPort + 27);
}

TestFirebird::TestFirebird(const QString& databaseName)
{
    m_server = std::make_unique<PrivateFirebirdServer>(settingsFor(instanceDir()));
    m_server->prepareInstance();
    const int base = portBase();
    bool started = false;
    // Only PortTaken moves on to the next port; another failure would repeat on each of the 200
    // ports, so it throws at once with the server's own message.
    for (int port = base; port < base + 200 && !started; ++port) {
        const auto r = m_server->start(port);
        if (r == PrivateFirebirdServer::Started)
            started = true;
        else if (r != PrivateFirebirdServer::PortTaken)
            throw std::runtime_error("test server did not start: " + m_server->lastError().toStdString());
    }
    if (!started)
        throw std::runtime_error("no free port for the test server");
    m_database = createDatabase(databaseName);
}

TestFirebird::~TestFirebird()
{
    m_server->stop();
}

QString TestFirebird::instanceDir() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("fbinstance"));
}

QString TestFirebird::createDatabase(const QString& name)
{
    const QString path = QDir(m_dir.path()).filePath(name);
    Connection::createDatabase(m_server->connectParams(path));
    return path;
}

std::unique_ptr<Connection> TestFirebird::connect() const
{
    return connect(m_database);
}

QString TestFirebird::copyDatabase(const QString& source, const QString& name)
{
    const QString path = QDir(m_dir.path()).filePath(name);
    // QFile::copy refuses to overwrite, so an earlier copy of that name has to go first.
    QFile::remove(path);
    if (!QFile::copy(source, path))
        throw std::runtime_error("cannot copy " + source.toStdString() + " to " + path.toStdString());
    // The copy takes over the source's permissions, and a read-only source would leave a database
    // that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

std::unique_ptr<Connection> TestFirebird::connect(const QString& path) const
{
    auto c = std::make_unique<Connection>();
    c->open(m_server->connectParams(path));
    return c;
}
