/*
 * Checks the conversion of an older database: a backup with the old gbak, then a restore with the
 * new one. Most of it runs shell scripts in place of the tools. These read their exit codes from
 * one file and append their calls to another, so a test queues codes, runs the migration and reads
 * back what was called. The last test uses the real gbak to show that restored data can be read.
 */
#include "data/Migration.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
// A stand-in for both tools: records each call (its name, arguments and password variable),
// ends with the next exit code of a shared queue ("kill" ends it by a signal) and, when it ends
// well, leaves its last argument behind as a file, as a real backup or restore would.
const char* standIn = R"(#!/bin/sh
echo "$(basename "$0") $* pw=$ISC_PASSWORD" >> "$MIGRATION_CALLS"
code=$(head -n 1 "$MIGRATION_CODES"); sed -i 1d "$MIGRATION_CODES"
[ -n "$code" ] || code=0
[ "$code" = kill ] && kill -9 $$
for last in "$@"; do :; done
[ "$code" = 0 ] && echo converted > "$last"
exit "$code"
)";

QString writeScript(const QString& path, const QByteArray& text)
{
    // The file is closed before it is run, as Linux refuses to execute a file that is still open
    // for writing. The owner's execute permission is needed for the start.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}
} // namespace

class MigrationTools : public ::testing::Test {
protected:
    // Stays the first field, since the paths below are built from it during initialization.
    TempDir dir;
    QString calls = dir.file(QStringLiteral("calls.txt"));
    QString codes = dir.file(QStringLiteral("codes.txt"));
    QString database = dir.file(QStringLiteral("NUVIK.FDB"));

    Migration::Tools tools()
    {
        Migration::Tools t;
        t.oldGbak = writeScript(dir.file(QStringLiteral("altgbak")), standIn);
        t.newGbak = writeScript(dir.file(QStringLiteral("gbak")), standIn);
        t.database = database;
        t.password = QStringLiteral("geheim123");
        // The scripts need the normal PATH to find head and sed, so the two variables are added to
        // the system environment instead of replacing it.
        t.environment = QProcessEnvironment::systemEnvironment();
        t.environment.insert(QStringLiteral("MIGRATION_CALLS"), calls);
        t.environment.insert(QStringLiteral("MIGRATION_CODES"), codes);
        return t;
    }

    void queue(const QStringList& exitCodes)
    {
        // Opening for writing empties the file, so codes left over from an earlier case are
        // dropped. Both tools take from this one queue, in call order; once it is empty, a call
        // ends with 0.
        QFile f(codes);
        f.open(QIODevice::WriteOnly);
        f.write((exitCodes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    }

    QStringList recorded()
    {
        QFile f(calls);
        // Without the file no tool has run, and the list is empty.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(MigrationTools, ToolsGetTheirOptionsAndThePasswordOnlyInTheEnvironment)
{
    QFile(database).open(QIODevice::WriteOnly);
    queue({QStringLiteral("0"), QStringLiteral("0")});
    Migration m(tools());
    QString tmp;
    // The call fills tmp with the name of the backup file, which the restore then reads. The flag
    // true asks for the repair options, visible below as the two -FIX_FSS arguments.
    ASSERT_EQ(m.BackupOldDatabase(tmp, true), Migration::Success);
    ASSERT_EQ(m.RestoreNewDatabase(tmp, false), Migration::Success);
    const QStringList c = recorded();
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0], QStringLiteral("altgbak -b -v -user SYSDBA -FIX_FSS_METADATA ISO8859_1 -FIX_FSS_DATA "
                                   "ISO8859_1 %1 %2 pw=geheim123")
                        .arg(database, tmp));
    // The restore writes beside the database, under the added ending .neu, and not over the old
    // file.
    EXPECT_EQ(c[1], QStringLiteral("gbak -c -v %1 %2.neu pw=geheim123").arg(tmp, database));
    // Looks at the arguments alone, before " pw=". They can be read in the process list, so the
    // password must not be among them.
    EXPECT_FALSE(c[0].section(QStringLiteral(" pw="), 0, 0).contains(QStringLiteral("geheim123")));
    // Called singly, the steps leave the backup to the caller; MigrateDatabase removes it itself.
    QFile::remove(tmp);
}

TEST_F(MigrationTools, ExitCodesDecideTheRoundsAndNoBackupIsLeftBehind)
{
    struct Case {
        const char* name;
        QStringList codes; // in call order: backup, restore, [restore with repair], ...
        QStringList tools; // which tool ran, with "+" for the repair options
        bool migrated;
    };
    // A round is a backup and a restore. In the third case the codes 0, 1, 1, 0, 0 mean: backup
    // works, restore fails, restore with repair fails, backup with repair works, plain restore
    // works. In the last case the killed restore gets no repair attempt; the second round starts
    // at once and ends with its killed backup.
    const std::vector<Case> cases = {
        {"first round", {"0", "0"}, {"altgbak", "gbak"}, true},
        {"restore repeated with repair", {"0", "1", "0"}, {"altgbak", "gbak", "gbak+"}, true},
        {"second round after the restore failed twice",
         {"0", "1", "1", "0", "0"},
         {"altgbak", "gbak", "gbak+", "altgbak+", "gbak"},
         true},
        {"backup fails twice", {"1", "1"}, {"altgbak", "altgbak+"}, false},
        {"tool killed: exit code unknown, no repair retry of the restore",
         {"0", "kill", "kill"},
         {"altgbak", "gbak", "altgbak+"},
         false},
    };
    for (const Case& c : cases) {
        // The scripts append to this file, so calls of the previous case would be counted again.
        QFile::remove(calls);
        QFile f(database);
        f.open(QIODevice::WriteOnly);
        f.write("old");
        f.close();
        queue(c.codes);
        EXPECT_EQ(Migration(tools()).MigrateDatabase(), c.migrated) << c.name;
        QStringList ran;
        // Reduces a call to its tool name, with a plus if a repair option is among the arguments.
        for (const QString& line : recorded())
            ran << line.section(QLatin1Char(' '), 0, 0) +
                       (line.contains(QStringLiteral("-FIX_FSS")) ? QStringLiteral("+") : QString());
        EXPECT_EQ(ran, c.tools) << c.name;
        // Each backup's last argument is its temporary file.
        for (const QString& line : recorded()) {
            if (!line.startsWith(QStringLiteral("altgbak ")))
                continue;
            // Takes the last word before the password part. The split at blanks relies on paths
            // without blanks.
            const QString temp = line.section(QStringLiteral(" pw="), 0, 0).section(QLatin1Char(' '), -1);
            EXPECT_FALSE(QFileInfo::exists(temp)) << c.name << ": a temporary backup was left behind";
        }
        // A working restore leaves "converted" and a line break, 10 bytes; the untouched file
        // still holds "old", 3 bytes.
        EXPECT_EQ(QFileInfo(database).size(), c.migrated ? 10 : 3)
            << c.name << ": the database is replaced only by a successful restore";
    }
}

TEST_F(MigrationTools, ToolsThatCannotStartGiveTheirCodes)
{
    Migration::Tools t = tools();
    // Two ways of not starting: a path where nothing exists, and no path at all. Both give codes
    // of their own, apart from a tool that ran and failed.
    t.oldGbak = dir.file(QStringLiteral("missing"));
    t.newGbak.clear();
    Migration m(t);
    QString tmp;
    EXPECT_EQ(m.BackupOldDatabase(tmp, false), Migration::BackupNotStarted);
    EXPECT_EQ(m.RestoreNewDatabase(tmp, false), Migration::RestoreNotStarted);
    EXPECT_FALSE(m.MigrateDatabase());
    QFile::remove(tmp);
}

// The restore half with the real gbak of this server: a backup made by the stand-in (a real
// gbak backup of a database) is restored into a database the server opens.
TEST(MigrationRestore, TheRealToolRestoresIntoAWorkingDatabase)
{
    TestFirebird fb(QStringLiteral("old.fdb"));
    {
        auto db = fb.connect();
        db->executeImmediate(QStringLiteral("create table ALT (NAME varchar(20))"));
        // The ß is there to show that characters beyond ASCII survive the backup and the restore.
        db->executeImmediate(QStringLiteral("insert into ALT values ('Großmann')"));
    }
    const QString target = fb.folder() + QStringLiteral("/NUVIK.FDB");
    const QString backup = fb.folder() + QStringLiteral("/old.fbk");
    // The older server's backup tool is not shipped for this platform: the backup is made with
    // ours, through the test server.
    QProcess gbak;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    // Handed over by environment, as in the migration itself, so it does not show among the
    // arguments.
    env.insert(QStringLiteral("ISC_PASSWORD"), fb.server().password());
    gbak.setProcessEnvironment(env);
    gbak.start(QStringLiteral("/usr/bin/gbak"),
               {QStringLiteral("-b"), QStringLiteral("127.0.0.1/%1:%2").arg(fb.port()).arg(fb.databasePath()),
                backup});
    ASSERT_TRUE(gbak.waitForFinished(60000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().constData();

    Migration::Tools t = Migration::Tools::fromSettings(target, fb.server().password(), fb.instanceDir());
    // Replaces the path from the settings, so that backup and restore use the same installed tool.
    t.newGbak = QStringLiteral("/usr/bin/gbak");
    QFile(target).open(QIODevice::WriteOnly); // the extracted older database it replaces
    Migration m(t);
    ASSERT_EQ(m.RestoreNewDatabase(backup, false), Migration::Success);
    auto db = fb.connect(target);
    Transaction tr(*db);
    tr.start();
    Statement q(tr, QStringLiteral("select NAME from ALT"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("Großmann"));
}
