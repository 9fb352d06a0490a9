#pragma once

// What a hostile sender of tournament files can make with Firebird's own tools, for tests of how
// the program receives such files: the program's base database with SQL of the sender's choosing
// run on it by isql, packed as a tournament file; a database beside to see whether code in a file
// wrote into it; and a listener on 127.0.0.1 that counts who connects to it.
//
//     TempDir dir;
//     const QString loot = HostileFiles::MakeDatabase(dir.file("beute.fdb"), "create table BEUTE (S
//     varchar(200));"); const QString tur = HostileFiles::MakeTournament(dir.file("Fremd.tur"),
//     NUVIK_BASE_DB, script); HostileFiles::Listener listener;  ...  EXPECT_EQ(listener.connections(), 0);

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace HostileFiles {

// A copy of base with script run on it by isql (through a server of its own), packed as the
// tournament file target. Throws std::runtime_error when isql refuses the script.
QString MakeTournament(const QString& target, const QString& base, const QString& script);
// A ZIP made entry by entry, for archives the program would never write. Throws when it cannot
// be written.
void MakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries);
// A "Version.id" whose second line is line.
QByteArray VersionFile(const QString& line);
// A new database file at path with script run on it by isql. Throws like MakeTournament.
QString MakeDatabase(const QString& path, const QString& script);
// The rows of a one-column query on a database file (read through a server of its own).
QStringList Rows(const QString& database, const QString& sql);

// Accepts connections on 127.0.0.1 and closes them at once, counting them, until it is destroyed.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return m_port; }
    int connections() const { return m_count; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<int> m_count = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace HostileFiles
