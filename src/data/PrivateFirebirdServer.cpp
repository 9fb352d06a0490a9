#include "data/PrivateFirebirdServer.h"

#include "common/CommonRoutines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString passwordFileName = QStringLiteral("SYSDBA.password");
const QString securityDbName = QStringLiteral("security3.fdb");

QString randomPassword()
{
    // 24 characters of 36: about 124 bits. Letters and digits only, so the text is safe inside
    // the one SQL statement (CREATE USER) that cannot take it as a parameter.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString p;
    for (int i = 0; i < 24; ++i)
        p += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return p;
}

bool writePrivateFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(content) == content.size() && f.flush();
}

// Socket inodes of listening TCP sockets on port, from the kernel's tables.
QSet<QString> listeningInodes(int port)
{
    QSet<QString> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // header
        while (!f.atEnd()) {
            const QList<QByteArray> cols = f.readLine().simplified().split(' ');
            if (cols.size() < 10 || cols[3] != "0A") // 0A: LISTEN
                continue;
            const QByteArray local = cols[1];
            bool ok = false;
            const int p = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
            if (ok && p == port)
                inodes.insert(QString::fromLatin1(cols[9]));
        }
    }
    return inodes;
}
} // namespace

PrivateFirebirdServer::PrivateFirebirdServer(ServerSettings settings) : m_settings(std::move(settings)) {}

PrivateFirebirdServer::~PrivateFirebirdServer()
{
    stop();
}

QString PrivateFirebirdServer::instanceFile(const QString& name) const
{
    return QDir(m_settings.instanceDir).filePath(name);
}

void PrivateFirebirdServer::prepareInstance()
{
    const QString dir = m_settings.instanceDir;
    if (dir.isEmpty())
        throw ServerSetupError("no instance folder configured");
    if (!QDir().mkpath(dir + QStringLiteral("/lock")) || !QDir().mkpath(dir + QStringLiteral("/intl")))
        throw ServerSetupError(QStringLiteral("cannot create the server folder %1").arg(dir).toStdString());
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    if (!QFileInfo::exists(instanceFile(QStringLiteral("databases.conf"))))
        writePrivateFile(instanceFile(QStringLiteral("databases.conf")), {});
    const QString home = m_settings.firebirdHome;
    // No engine for external routines: a database from a tournament file must not be able to
    // load a library of its choosing into the server.
    if (!writePrivateFile(instanceFile(QStringLiteral("plugins.conf")),
                          QByteArrayLiteral("# Written by the program: no external routine engines.\n")))
        throw ServerSetupError(QStringLiteral("cannot write the plugin list in %1").arg(dir).toStdString());
    for (const QString& name : {QStringLiteral("intl/libfbintl.so"), QStringLiteral("intl/fbintl.conf")}) {
        // A real copy, not a link: the server resolves its folder from the file's own path.
        if (!QFileInfo::exists(instanceFile(name)) &&
            !QFile::copy(home + QLatin1Char('/') + name, instanceFile(name)))
            throw ServerSetupError(QStringLiteral("cannot copy %1 into %2").arg(name, dir).toStdString());
    }
    writeConfig(m_port > 0 ? m_port : 3050);

    // The password and the security database belong together: one without the other is remade.
    const bool haveDb = QFileInfo::exists(instanceFile(securityDbName));
    const bool havePassword = QFileInfo::exists(instanceFile(passwordFileName));
    if (haveDb && havePassword)
        return;
    QFile::remove(instanceFile(securityDbName));
    QString password;
    if (havePassword)
        password = this->password();
    if (password.isEmpty()) {
        password = randomPassword();
        if (!writePrivateFile(instanceFile(passwordFileName), password.toLatin1()))
            throw ServerSetupError(
                QStringLiteral("cannot write the password file in %1").arg(dir).toStdString());
    }
    createSecurityDatabase(password);
}

QString PrivateFirebirdServer::password() const
{
    QFile f(instanceFile(passwordFileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

void PrivateFirebirdServer::writeConfig(int port)
{
    QString conf;
    QTextStream s(&conf);
    s << "# Written by the program at every server start.\n"
      << "RemoteServicePort = " << port << "\n"
      << "SecurityDatabase = " << instanceFile(securityDbName) << "\n"
      << "AuthServer = Srp\n"
      << "AuthClient = Srp\n"
      << "UserManager = Srp\n"
      // Every client of this server is a program of ours (the program itself, its tools and the
      // stations), and all of them encrypt: nothing crosses the network in the clear.
      << "WireCrypt = Required\n"
      // Tables, functions and routines stay inside the database file: no external files, no UDF
      // libraries, no UDR engine (the plugin list names none).
      << "ExternalFileAccess = None\n"
      << "UdfAccess = None\n"
      // The server opens database files itself only: a statement inside a database that names
      // another database ("on external") can reach no host, and no file beyond the list below.
      << "Providers = Engine12\n";
    if (!m_settings.bindAddress.isEmpty())
        s << "RemoteBindAddress = " << m_settings.bindAddress << "\n";
    if (const QString access = databaseAccess(); !access.isEmpty())
        s << "DatabaseAccess = " << access << "\n";
    s.flush();
    if (!writePrivateFile(instanceFile(QStringLiteral("firebird.conf")), conf.toUtf8()))
        throw ServerSetupError(QStringLiteral("cannot write the server configuration in %1")
                                   .arg(m_settings.instanceDir)
                                   .toStdString());
}

QString PrivateFirebirdServer::databaseAccess() const
{
    if (m_settings.databases.isEmpty())
        return {};
    // The server compares the path a client names, with its links resolved, against each entry
    // component by component; a whole file path admits that one file. Both spellings are listed,
    // for a folder reached through a link. The list separator and line ends cannot be written
    // into an entry: such a path is left out (the server then refuses that file).
    QStringList entries;
    for (const QString& file : m_settings.databases) {
        const QFileInfo info(file);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        for (const QString& path :
             {info.absoluteFilePath(),
              folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName()}) {
            if (path.isEmpty() || entries.contains(path) || path.contains(QLatin1Char(';')) ||
                path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
                continue;
            entries << path;
        }
    }
    // An empty list would admit every file.
    return entries.isEmpty() ? QStringLiteral("None")
                             : QStringLiteral("Restrict ") + entries.join(QLatin1Char(';'));
}

void PrivateFirebirdServer::createSecurityDatabase(const QString& password)
{
    if (!QFileInfo(m_settings.isqlProgram).isExecutable())
        throw ServerSetupError(
            QStringLiteral("Firebird tool missing: %1").arg(m_settings.isqlProgram).toStdString());
    // Embedded mode in a process of its own, with the instance's configuration and locks. The
    // script goes through standard input, so the password is on no command line.
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_settings.instanceDir);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), instanceFile(QStringLiteral("lock")));
    isql.setProcessEnvironment(env);
    isql.setWorkingDirectory(m_settings.instanceDir);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(m_settings.isqlProgram, {QStringLiteral("-q"), QStringLiteral("-bail")});
    if (!isql.waitForStarted(10000))
        throw ServerSetupError("cannot start the Firebird tool");
    const QString path = instanceFile(securityDbName);
    QString script = QStringLiteral("CREATE DATABASE '%1';\n")
                         .arg(QString(path).replace(QLatin1Char('\''), QStringLiteral("''")));
    script +=
        QStringLiteral("CREATE USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n").arg(password);
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(isql.readAll()).trimmed();
    if (!finished) {
        isql.kill();
        isql.waitForFinished(5000);
    }
    if (!finished || isql.exitCode() != 0 || !QFileInfo::exists(path)) {
        QFile::remove(path);
        throw ServerSetupError(
            QStringLiteral("cannot create the security database: %1").arg(output).toStdString());
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

PrivateFirebirdServer::StartResult PrivateFirebirdServer::start(int port, int waitMs)
{
    stop();
    m_error.clear();
    if (!QFileInfo(m_settings.serverProgram).isExecutable()) {
        m_error = QStringLiteral("server program missing: %1").arg(m_settings.serverProgram);
        return ProgramMissing;
    }
    try {
        writeConfig(port);
    }
    catch (const ServerSetupError& e) {
        m_error = QString::fromUtf8(e.what());
        return Failed;
    }
    const QString dir = m_settings.instanceDir;
    // The port and the bind address come from the configuration: a port on the command line
    // would make the server listen on every interface.
    if (!m_process.start(
            m_settings.serverProgram, {},
            {{QStringLiteral("FIREBIRD"), dir}, {QStringLiteral("FIREBIRD_LOCK"), instanceFile("lock")}}, dir,
            instanceFile(QStringLiteral("server.log")))) {
        m_error = m_process.errorString();
        return Failed;
    }
    m_port = port;
    // Ready to accept is "our process holds the listening socket and nobody else listens there".
    // Another listener means another program took the port between the free-port test and our
    // bind (the server would keep retrying the bind), or holds one address of it (connections
    // to 127.0.0.1 would reach that program): the server is stopped and the caller moves on.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        if (!m_process.isRunning()) {
            m_error = QStringLiteral("the server ended at once (exit code %1)").arg(m_process.exitCode());
            m_port = 0;
            return Failed;
        }
        // Until the child has become the server it still holds copies of our own descriptors.
        if (!isServerImage(m_process.pid())) {
            WaitMs(5);
            continue;
        }
        const Listeners l = listeners(m_process.pid(), port);
        if (l.foreign) {
            abandon();
            m_error = QStringLiteral("port %1 was taken by another program").arg(port);
            return PortTaken;
        }
        if (l.ours)
            return Started;
        WaitMs(20);
    }
    abandon();
    m_error = QStringLiteral("the server did not listen on port %1").arg(port);
    return Failed;
}

bool PrivateFirebirdServer::isServerImage(qint64 pid) const
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    return !exe.isEmpty() && exe == QFileInfo(m_settings.serverProgram).canonicalFilePath();
}

void PrivateFirebirdServer::abandon()
{
    // A server that never became ready holds no database: no need for a graceful end.
    m_process.stop(0);
    m_port = 0;
}

bool PrivateFirebirdServer::isRunning()
{
    return m_process.isRunning();
}

void PrivateFirebirdServer::stop()
{
    m_process.stop(10000);
    m_port = 0;
}

bool PrivateFirebirdServer::holdsFile(const QString& path)
{
    if (!isRunning())
        return false;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!wanted.isEmpty() && QFileInfo(fds.filePath(fd)).canonicalFilePath() == wanted)
            return true;
    }
    return false;
}

QString PrivateFirebirdServer::host() const
{
    const QString& bound = m_settings.bindAddress;
    if (bound.isEmpty() || bound == QLatin1String("0.0.0.0") || bound == QLatin1String("::"))
        return QStringLiteral("127.0.0.1");
    // An IPv6 address is written in brackets before the port.
    return bound.contains(QLatin1Char(':')) ? QLatin1Char('[') + bound + QLatin1Char(']') : bound;
}

ConnectParams PrivateFirebirdServer::connectParams(const QString& database) const
{
    ConnectParams p;
    p.host = host();
    p.port = m_port;
    p.database = database;
    p.user = QStringLiteral("SYSDBA");
    p.password = password();
    return p;
}

PrivateFirebirdServer::Listeners PrivateFirebirdServer::listeners(qint64 pid, int port)
{
    Listeners result;
    QSet<QString> inodes = listeningInodes(port);
    if (inodes.isEmpty())
        return result;
    if (pid > 0) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char buf[128] = {};
            const ssize_t n =
                ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), buf, sizeof buf - 1);
            const QString link = QString::fromLatin1(buf, n > 0 ? n : 0);
            if (link.startsWith(QLatin1String("socket:[")) && inodes.remove(link.mid(8).chopped(1)))
                result.ours = true;
        }
    }
    result.foreign = !inodes.isEmpty();
    return result;
}
