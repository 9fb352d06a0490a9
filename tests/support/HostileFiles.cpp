/*
 * Builds tournament files, ZIP archives and databases with chosen content, reads query results
 * back and counts connections to a local port. Functions that need Firebird start a TestFirebird
 * of their own and stop it before they return, so only file paths pass from one call to the next.
 * SQL scripts go through isql in a child process, and failures the helpers detect themselves
 * surface as std::runtime_error. The listener is separate and runs on its own thread.
 */
#include "HostileFiles.h"

#include "TestFirebird.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/TournamentArchive.h"
#include "data/Transaction.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>
#include <vector>

#include <zip.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HostileFiles {

namespace {
void runIsql(TestFirebird& fb, const QString& database, const QString& script)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed in the environment, the login stays off the command line, where process listings
    // would show it.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), fb.server().password());
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"),
                                           QStringLiteral("127.0.0.1/%1:%2").arg(fb.port()).arg(database)});
    if (!isql.waitForStarted(30000))
        throw std::runtime_error("isql-fb does not start");
    // The leading newline keeps COMMIT off the script's last line, where a trailing "--" comment
    // would swallow it. The script must terminate its own last statement.
    isql.write(script.toUtf8() + "\nCOMMIT;\nQUIT;\n");
    isql.closeWriteChannel();
    if (!isql.waitForFinished(120000)) {
        isql.kill();
        isql.waitForFinished();
        throw std::runtime_error("isql-fb did not end");
    }
    const QByteArray out = isql.readAll();
    // The exit code alone does not decide: error text in the merged output also counts as refusal.
    if (isql.exitCode() != 0 || out.contains("Statement failed") || out.contains("SQL error"))
        throw std::runtime_error("isql-fb refused the script: " + out.toStdString());
}
} // namespace

QString MakeTournament(const QString& target, const QString& base, const QString& script)
{
    QString database;
    {
        TestFirebird fb;
        database = fb.copyDatabase(base, QStringLiteral("fremd.fdb"));
        runIsql(fb, database, script);
        // The server stops before packing, so it no longer works on the file being archived.
        fb.server().stop();
        if (TournamentArchive::write(target, database) != TournamentArchive::Written)
            throw std::runtime_error("the tournament file cannot be written");
    }
    return target;
}

void MakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw std::runtime_error("the archive cannot be made");
    // The buffers must live until the archive is closed.
    std::vector<QByteArray> keep;
    keep.reserve(static_cast<std::size_t>(entries.size()));
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        zip_source_t* s =
            zip_source_buffer(z, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        // On success the archive owns the source; on failure it is still ours to free. Without an
        // overwrite flag, a duplicate name fails here and throws.
        if (!s || zip_file_add(z, name.toLatin1().constData(), s, 0) < 0) {
            zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error("an entry cannot be added to the archive");
        }
    }
    // libzip reads the buffers and writes the file only now. A failed close leaves the handle
    // allocated, hence the discard. With no entries, no file results.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("the archive cannot be written");
    }
}

QByteArray VersionFile(const QString& line)
{
    return "[Version]\r\n" + line.toLatin1() + "\r\n";
}

QString MakeDatabase(const QString& path, const QString& script)
{
    TestFirebird fb;
    ConnectParams p = fb.params();
    p.database = path;
    Connection::createDatabase(p);
    runIsql(fb, path, script);
    fb.server().stop();
    return path;
}

QStringList Rows(const QString& database, const QString& sql)
{
    TestFirebird fb;
    ConnectParams p = fb.params();
    p.database = database;
    Connection db;
    db.open(p);
    QStringList rows;
    {
        // The inner scope ends statement and transaction before the connection closes.
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        while (q.next())
            rows << q.field(0).toString();
        tr.commit();
    }
    db.close();
    fb.server().stop();
    return rows;
}

Listener::Listener()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one, which getsockname reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 16) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no listener on 127.0.0.1");
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 100 ms timeout lets the loop notice m_stop even when nobody connects.
            if (::poll(&p, 1, 100) <= 0 || !(p.revents & POLLIN))
                continue;
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            // Counted before the close, so a client that sees the connection end is already
            // included.
            ++m_count;
            ::close(c);
        }
    });
}

Listener::~Listener()
{
    m_stop = true;
    // Joining first keeps the thread from polling a closed or reused descriptor.
    m_thread.join();
    ::close(m_fd);
}

} // namespace HostileFiles
