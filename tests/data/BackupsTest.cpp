/*
 * Checks the rotation of numbered database backups and the separate open backup, using small text
 * files in place of a database. Each file holds a short marker, so its content afterwards tells
 * where it came from. The copy step is handed to Backups as a function, here a plain file copy, so
 * no server is needed. The number to keep comes from the options passed in or, without them, from
 * the settings store.
 */
#include "data/Backups.h"
#include "TempDir.h"
#include "common/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE leaves only this helper; the calling test goes on after a failure here.
void put(const TempDir& dir, const QString& name, const QByteArray& content)
{
    QFile f(dir.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns a marker for a file that cannot be opened, so the tests can expect absence the same way
// as content.
QByteArray get(const TempDir& dir, const QString& name)
{
    QFile f(dir.file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

Backups plainBackups(const TempDir& dir)
{
    // QFile::copy does not overwrite, so Backups has to free the target name before it calls this
    // function.
    return Backups(dir.path(), [](const QString& from, const QString& to) { return QFile::copy(from, to); });
}
} // namespace

struct RotationCase {
    const char* name;
    QList<int> present; // backups present before, each holding its own number
    // Without a value the count is taken from the stored settings.
    std::optional<BackupOptions> dialog;
    QMap<int, QByteArray> expected; // number -> content afterwards ("db" is the working database)
};

TEST(Backups, RotationMovesUpDeletesTheLastAndCopiesTheDatabase)
{
    auto numbers = [](int from, int to) {
        QList<int> l;
        for (int i = from; i <= to; ++i)
            l << i;
        return l;
    };
    // A full set: the old 25 is deleted, 24 moves to 25 and the database becomes 1.
    QMap<int, QByteArray> full{{1, "db"}, {25, "24"}};
    // With the count lowered to 5, old 5 is deleted and 4 takes its place, while the backups from
    // 6 upwards stay untouched.
    QMap<int, QByteArray> lowered{{1, "db"}, {5, "4"}, {6, "6"}, {25, "25"}};
    const RotationCase cases[] = {
        {"25 present, n = 25", numbers(1, 25), BackupOptions{true, 25}, full},
        {"gap at 2", {1, 3}, BackupOptions{true, 25}, {{1, "db"}, {2, "1"}, {3, "<none>"}, {4, "3"}}},
        {"lowered to 5", numbers(1, 25), BackupOptions{true, 5}, lowered},
        {"switched off", {1}, BackupOptions{false, 25}, {{1, "1"}, {2, "<none>"}}},
        {"no dialog: stored count 25", numbers(1, 25), std::nullopt, full},
        // Numbers the options dialog does not offer count as the nearest it does (1 .. 999).
        {"count in the billions", {1, 2}, BackupOptions{true, 2000000000}, {{1, "db"}, {2, "1"}, {3, "2"}}},
        {"count 0", {1}, BackupOptions{true, 0}, {{1, "db"}, {2, "<none>"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        put(dir, QStringLiteral("NUVIK.FDB"), "db");
        for (int i : c.present)
            put(dir, Backups::BackupName(i), QByteArray::number(i));
        plainBackups(dir).AutoBackupErstellen(false, c.dialog);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(get(dir, Backups::BackupName(it.key())), it.value())
                << c.name << " backup " << it.key();
    }
}

TEST(Backups, CountComesFromTheStoredSpinEditWhenTheDialogIsMissing)
{
    SettingsStore::writeInt(QStringLiteral("frmOptionen/edAnzahlBackups"), QStringLiteral("Value"), 3);
    TempDir dir;
    put(dir, QStringLiteral("NUVIK.FDB"), "db");
    for (int i = 1; i <= 3; ++i)
        put(dir, Backups::BackupName(i), QByteArray::number(i));
    plainBackups(dir).AutoBackupErstellen(false, std::nullopt);
    // A stored count of 3 drops the old third backup and moves the second into its place; nothing
    // may appear at 4.
    EXPECT_EQ(get(dir, Backups::BackupName(3)), "2");
    EXPECT_EQ(get(dir, Backups::BackupName(4)), "<none>");
    SettingsStore::writeInt(QStringLiteral("frmOptionen/edAnzahlBackups"), QStringLiteral("Value"),
                            2000000000);
    EXPECT_EQ(Backups::StoredBackupCount(), Backups::MaxCount);
    // The rotation test relies on the default count of 25, so the stored value must not remain.
    SettingsStore::remove(QStringLiteral("frmOptionen/edAnzahlBackups"));
}

TEST(Backups, OpenBackupReplacesTheOldOneEvenWithRotationSwitchedOff)
{
    TempDir dir;
    put(dir, QStringLiteral("NUVIK.FDB"), "db");
    // The target already exists, so this shows that the old open backup is replaced.
    put(dir, Backups::OpenBackupName(), "alt");
    plainBackups(dir).AutoBackupErstellen(true, BackupOptions{false, 25});
    EXPECT_EQ(get(dir, Backups::OpenBackupName()), "db");
    EXPECT_EQ(get(dir, Backups::BackupName(1)), "<none>");
}
