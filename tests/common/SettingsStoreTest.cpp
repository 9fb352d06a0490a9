/*
 * Checks that settings end up in one INI file under the expected keys, that the file's permissions
 * are narrow, and that missing or damaged data falls back to defaults. Values go in through
 * SettingsStore or the RegWriteBool and RegReadBool helpers, which work on the same store. The
 * store's directory is static state, so the fixture sets it before each test body runs.
 */
#include "common/SettingsStore.h"
#include "TempDir.h"
#include "common/CommonRoutines.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

class SettingsStoreTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so m_dir already exists here and no
    // test uses the directory object of another.
    void SetUp() override { SettingsStore::setDirectory(m_dir.path()); }
    TempDir m_dir;
};

TEST_F(SettingsStoreTest, ValuesLiveUnderTheirKeyAndSurviveReopening)
{
    SettingsStore::writeString(QStringLiteral("frmMain/Menu"), QStringLiteral("Bar1"), QStringLiteral("x"));
    SettingsStore::writeInt(QStringLiteral("Settings"), QStringLiteral("Version"), 7);
    RegWriteBool(QStringLiteral("Start"), QStringLiteral("Aktiv"), true);

    // Reads the file without going through the store, which pins the layout: group and name are
    // joined by a slash, and a true boolean is stored as the text 1.
    QSettings raw(SettingsStore::filePath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("frmMain/Menu/Bar1")).toString(), QStringLiteral("x"));
    EXPECT_EQ(raw.value(QStringLiteral("Start/Aktiv")).toString(), QStringLiteral("1"));
    EXPECT_EQ(SettingsStore::readInt(QStringLiteral("Settings"), QStringLiteral("Version"), 0), 7);
    EXPECT_TRUE(RegReadBool(QStringLiteral("Start"), QStringLiteral("Aktiv"), false));
    // A registry path and a settings key name the same place.
    EXPECT_EQ(RegistryKey(RegistryPath(QStringLiteral("TfrmPferde"))), QStringLiteral("TfrmPferde"));
}

TEST_F(SettingsStoreTest, FileIsReadableByItsOwnerOnly)
{
    SettingsStore::writeString(QStringLiteral("TfrmAdministration"), QStringLiteral("Secret"),
                               QStringLiteral("s"));
    const auto perms = QFile::permissions(SettingsStore::filePath());
    // Owner read and write are masked out; a bit that remains, such as group, other or execute,
    // fails the check.
    EXPECT_EQ(perms & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
}

TEST_F(SettingsStoreTest, BooleanDefaultsForMissingOrUnreadableValues)
{
    EXPECT_TRUE(RegReadBool(QStringLiteral("Start"), QStringLiteral("Missing"), true));
    EXPECT_FALSE(RegReadBool(QStringLiteral("Start"), QStringLiteral("Missing"), false));
    // The word is no boolean, so the default must win; true is used because a fallback to false
    // would then show.
    SettingsStore::writeString(QStringLiteral("Start"), QStringLiteral("Odd"), QStringLiteral("vielleicht"));
    EXPECT_TRUE(RegReadBool(QStringLiteral("Start"), QStringLiteral("Odd"), true));
}

TEST_F(SettingsStoreTest, DamagedOrMissingFileStartsFresh)
{
    EXPECT_EQ(SettingsStore::readString(QStringLiteral("Settings"), QStringLiteral("X"), QStringLiteral("d")),
              QStringLiteral("d"));
    {
        // The inner block closes the file, and so flushes it, before the store reads it again.
        QFile f(SettingsStore::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings\nX=\"unterminated\n\x01\x02\xff\xfe[[[\n");
    }
    EXPECT_EQ(SettingsStore::readString(QStringLiteral("Settings"), QStringLiteral("Y"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Writing must also work on top of the damaged content, not just reading.
    SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("Y"), QStringLiteral("neu"));
    EXPECT_EQ(SettingsStore::readString(QStringLiteral("Settings"), QStringLiteral("Y")),
              QStringLiteral("neu"));
}
