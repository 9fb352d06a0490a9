// Verifying and unpacking update archives: the signature made by the signing tool, unsafe entry
// names, links, the update program's own file and templates the user changed.
#include "UpdateTestSupport.h"
#include "common/SettingsStore.h"
#include "common/UserTemplates.h"
#include "update/ArchiveInstaller.h"
#include "update/ArchiveSignature.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace updatetest;

namespace {
// Checks signatures and the unpacking of update archives against real zip files built in a
// temporary folder. The fixture makes a program folder named app inside that folder and keeps the
// archives beside it, so an entry that climbs out of app would land where a test can look for it.
// The signature test changes one input of verify at a time. The install tests run ArchiveInstaller
// on app and then compare the files on disk with what was there before. The entry name cases need
// no folder and run without the fixture.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before a test body runs, so that settings used there belong to the temporary
        // folder and not to the user.
        SettingsStore::setDirectory(work.path());
        QDir(work.path()).mkpath(QStringLiteral("app"));
        app = work.file(QStringLiteral("app"));
    }
    // The test framework builds a new fixture for each TEST_F, so archives and templates of one
    // test are not seen by the next.
    TempDir work;
    QString app;
};

TEST_F(ArchiveTest, OnlyTheSignedNameVersionAndContentVerify)
{
    // The key pair is made in the work folder. Its public half comes as Base64 text, while verify
    // takes the decoded bytes.
    const SigningKey key(work.path());
    const QString zip = work.file(QStringLiteral("templates4.zip"));
    makeZip(zip, {{QStringLiteral("Templates/a.rtm"), "A"}});
    // Signing leaves the signature in a file named like the archive plus .sig, which is read back
    // next. The version goes into the signature too, although the archive itself does not contain
    // it.
    key.sign(zip, QStringLiteral("4"));
    const QByteArray sig = readFile(zip + QStringLiteral(".sig"));
    const QByteArray pub = QByteArray::fromBase64(key.publicKeyBase64.toLatin1());

    // The one call that must succeed. Without it, the refusals below would also pass with a verify
    // that refuses everything.
    EXPECT_TRUE(
        ArchiveSignature::verify(zip, QStringLiteral("templates4.zip"), QStringLiteral("4"), sig, pub));
    // Another name or version (an old archive offered as a new one), another key, no key, a
    // broken signature.
    EXPECT_FALSE(
        ArchiveSignature::verify(zip, QStringLiteral("templates5.zip"), QStringLiteral("4"), sig, pub));
    EXPECT_FALSE(
        ArchiveSignature::verify(zip, QStringLiteral("templates4.zip"), QStringLiteral("5"), sig, pub));
    // Made in the app folder because the first key already uses the work folder, so the two keys
    // do not share a directory.
    const SigningKey other(work.file(QStringLiteral("app")));
    EXPECT_FALSE(ArchiveSignature::verify(zip, QStringLiteral("templates4.zip"), QStringLiteral("4"), sig,
                                          QByteArray::fromBase64(other.publicKeyBase64.toLatin1())));
    EXPECT_FALSE(
        ArchiveSignature::verify(zip, QStringLiteral("templates4.zip"), QStringLiteral("4"), sig, {}));
    EXPECT_FALSE(
        ArchiveSignature::verify(zip, QStringLiteral("templates4.zip"), QStringLiteral("4"), "AAAA", pub));
    // One byte of the archive changed.
    QByteArray bytes = readFile(zip);
    // Flipping the lowest bit is certain to change the byte and keeps the archive's size, which
    // writing a fixed value would not guarantee.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    writeFile(zip, bytes);
    EXPECT_FALSE(
        ArchiveSignature::verify(zip, QStringLiteral("templates4.zip"), QStringLiteral("4"), sig, pub));
}

TEST(ArchiveEntryNames, UnsafeNamesAreRefused)
{
    struct Case {
        const char* name;
        const char* expected; // "" refused
    };
    // Backslashes count as separators, and "." and empty parts are dropped: "./a//b.txt" becomes
    // "a/b.txt". "Templates/../../evil" goes one folder down and two up, so it would end above the
    // program folder. A drive name is refused even where it would pass for a relative path.
    for (const Case& c : {Case{"Updates/165.sql", "Updates/165.sql"},
                          Case{"Templates\\Kuer.rtm", "Templates/Kuer.rtm"}, Case{"./a//b.txt", "a/b.txt"},
                          Case{"../evil", ""}, Case{"Templates/../../evil", ""}, Case{"/etc/passwd", ""},
                          Case{"\\evil", ""}, Case{"C:/evil", ""}, Case{"..\\evil", ""}, Case{"", ""}})
        EXPECT_EQ(ArchiveInstaller::safeRelativePath(QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST_F(ArchiveTest, AnArchiveWithOneUnsafeEntryWritesNothing)
{
    const QString outside = work.file(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // A link already in the program folder that leads out of it.
    ASSERT_TRUE(QFile::link(outside, app + QStringLiteral("/Ausgang")));
    // Each archive starts with a harmless entry, so a missing Updates/1.sql afterwards shows that
    // nothing is written before all entries are checked. The true flag makes an entry a link with
    // its content as the target. "Ausgang/evil.txt" looks harmless as a name; only the link on
    // disk leads it outside.
    const QList<QList<ZipEntry>> bad = {
        {{QStringLiteral("Updates/1.sql"), "ok"}, {QStringLiteral("../evil.txt"), "x"}},
        {{QStringLiteral("Updates/1.sql"), "ok"}, {QStringLiteral("Templates/link"), "/etc/passwd", true}},
        {{QStringLiteral("Updates/1.sql"), "ok"}, {QStringLiteral("Ausgang/evil.txt"), "x"}},
    };
    for (const auto& entries : bad) {
        const QString zip = work.file(QStringLiteral("bad.zip"));
        makeZip(zip, entries);
        EXPECT_THROW(ArchiveInstaller(app).install(zip), ArchiveError) << entries.last().name.toStdString();
    }
    // Looked at once after the loop, which covers all three archives because each would have
    // written the same file.
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("/Updates/1.sql")));
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("evil.txt"))));

    // Begins with the letters of a zip header but has no zip structure behind them, so reading it
    // must end in the same error type.
    writeFile(work.file(QStringLiteral("kein.zip")), "PK nothing");
    EXPECT_THROW(ArchiveInstaller(app).install(work.file(QStringLiteral("kein.zip"))), ArchiveError);
}

TEST_F(ArchiveTest, FilesReplaceTheirTargetsTheUpdateProgramAndChangedTemplatesStayAside)
{
    QDir(app).mkpath(QStringLiteral("Templates"));
    writeFile(app + QStringLiteral("/Templates/Kuer.rtm"), "vom Anwender geändert");
    writeFile(app + QStringLiteral("/Templates/Pflicht.rtm"), "alt");
    writeFile(app + QStringLiteral("/zapfel"), "laufendes Update-Programm");
    // Both templates exist before the install; this mark is what sets Kuer.rtm apart from
    // Pflicht.rtm, which is replaced.
    UserTemplates::markChanged(app + QStringLiteral("/Templates/Kuer.rtm"), app + QLatin1Char('/'));

    const QString zip = work.file(QStringLiteral("nuvikserver.zip"));
    // The first entry is a folder, recognisable by its trailing slash, and must not be treated as
    // an empty file. Updates does not exist yet, so the install has to create it.
    makeZip(zip, {{QStringLiteral("Templates/"), {}},
                  {QStringLiteral("Templates/Kuer.rtm"), "neu K"},
                  {QStringLiteral("Templates/Pflicht.rtm"), "neu P"},
                  {QStringLiteral("Updates/166.sql"), "update"},
                  {QStringLiteral("zapfel"), "neues Update-Programm"}});
    const ArchiveInstaller::Result r = ArchiveInstaller(app).install(zip);

    EXPECT_EQ(readFile(app + QStringLiteral("/Templates/Kuer.rtm")), "vom Anwender geändert");
    EXPECT_EQ(readFile(app + QStringLiteral("/Templates/Kuer.rtm.neu")), "neu K");
    EXPECT_EQ(readFile(app + QStringLiteral("/Templates/Pflicht.rtm")), "neu P");
    EXPECT_EQ(readFile(app + QStringLiteral("/Updates/166.sql")), "update");
    EXPECT_EQ(readFile(app + QStringLiteral("/zapfel")), "laufendes Update-Programm");
    // The new update program waits under the underscore name, where
    // UpdateHandOver::startUpdateProgram picks it up.
    EXPECT_EQ(readFile(app + QStringLiteral("/_zapfel")), "neues Update-Programm");
    // Lists the path as it stands in the archive, without .neu. The update program set aside
    // appears neither here nor in skipped.
    EXPECT_EQ(r.kept, QStringList{QStringLiteral("Templates/Kuer.rtm")});
    EXPECT_TRUE(r.skipped.isEmpty());
    // Nothing is left behind by the writes beside the targets.
    EXPECT_EQ(QDir(app + QStringLiteral("/Templates")).entryList(QDir::Files).size(), 3);
}
} // namespace
