/*
 * Tests saving, opening, restoring and migrating tournament files on two levels. The first fixture
 * works on TournamentArchive alone with generated files that only carry a plausible database
 * header, and breaks them at chosen bytes. The second starts a data module on a copy of the base
 * database for each test and drives TournamentFiles through it. There the tests mostly compare the
 * inode of the working database, the organiser name stored in CONF and the messages shown, to tell
 * whether a refused or failed operation left the tournament in place and connected.
 */
#include "data/TournamentFiles.h"
#include "HostileFiles.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "data/Backups.h"
#include "data/DataMod.h"
#include "data/Migration.h"
#include "data/Statement.h"
#include "data/TournamentArchive.h"
#include "data/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Ignores the busy state and collects the status texts in order, so a test can check which one
// came first.
class NoFeedback : public TournamentFilesFeedback {
public:
    void busy(bool) override {}
    void statusText(const QString& text) override { status << text; }
    QStringList status;
};

// Hashes the file as a stream, so large databases need not fit into memory. A file that cannot be
// opened gives an empty array instead of a hash.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Identifies the file itself rather than its contents: a database replaced by another file shows a
// different number even if the bytes are equal, while changes written in place keep it. Returns 0
// when the path cannot be examined.
qulonglong inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A failed assertion here ends only this helper; the calling test is marked as failed but goes on.
void makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    ASSERT_NO_THROW(HostileFiles::MakeZip(path, entries));
}

QByteArray versionFile(const QString& line)
{
    return HostileFiles::VersionFile(line);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites bytes of a file at an offset (to break an archive in a chosen place).
void patch(const QString& path, qint64 offset, const QByteArray& bytes)
{
    // ReadWrite keeps the rest of the file; opening it with WriteOnly alone would truncate it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Lowest byte first, as ZIP headers and the database header below need it: 8192 (0x2000) becomes
// 00 20 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
}

QByteArray le16(quint16 v)
{
    return le32(v).left(2);
}

constexpr int pageSize = 4096;

// The header page of a database of this server (4 KiB pages, in its normal state, naming no other
// file), followed by body: what the archive looks at before it writes a byte.
QByteArray databaseLike(const QByteArray& body, quint16 flags = 0, const QByteArray& clumplets = {})
{
    // Every replace() swaps as many bytes as it inserts, so the header stays exactly one page. The
    // clumplets start at offset 132 and the field at offset 66 holds where they end: 132 when
    // there are none, 144 for one of 12 bytes.
    QByteArray head(pageSize, '\0');
    head[0] = 1; // header page
    head.replace(16, 2, le16(pageSize));
    head.replace(18, 2, le16(0x800C)); // Firebird, ODS 12
    head.replace(42, 2, le16(flags));
    head.replace(132, clumplets.size(), clumplets);
    head.replace(66, 2, le16(static_cast<quint16>(132 + clumplets.size())));
    QByteArray all = head + body;
    // Rounds up to whole pages and fills with zeros. A body of 100000 bytes plus the header is
    // 104096 and becomes 26 pages, 106496 bytes.
    all.resize((all.size() + pageSize - 1) / pageSize * pageSize, '\0');
    return all;
}
} // namespace

// --- The archive alone: real files, no server ---

class TournamentArchiveFile : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    QString db = dir.file(QStringLiteral("NUVIK.FDB"));

    void SetUp() override
    {
        // A database header and contents that compress and some that do not.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(3 << 20, 'x');
        // Every seventh byte is random and the rest stay 'x', so deflating has both repetition and
        // noise to deal with.
        for (int i = 0; i < data.size(); i += 7)
            data[i] = static_cast<char>(QRandomGenerator::global()->generate());
        f.write(databaseLike(data));
    }
};

TEST_F(TournamentArchiveFile, HoldsExactlyTheTwoEntriesDeflatedAndGivesTheDatabaseBackByteForByte)
{
    const QString tur = dir.file(QStringLiteral("Turnier.tur"));
    ASSERT_EQ(TournamentArchive::write(tur, db), TournamentArchive::Written);

    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(tur).constData(), ZIP_RDONLY, &err);
    ASSERT_TRUE(z);
    ASSERT_EQ(zip_get_num_entries(z, 0), 2);
    zip_stat_t st;
    // The order is part of the format checked here: Version.id first, the database second.
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    EXPECT_STREQ(st.name, "Version.id");
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    ASSERT_EQ(zip_stat_index(z, 1, 0, &st), 0);
    EXPECT_STREQ(st.name, "NUVIK.FDB");
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    zip_file_t* f = zip_fopen_index(z, 0, 0);
    char buf[64] = {};
    // 11 bytes for "[Version]" with its CR LF and 5 for "9.x" with its own make 16. The buffer is
    // zeroed, so the text read is terminated for the comparison below.
    EXPECT_EQ(zip_fread(f, buf, sizeof buf), 16);
    EXPECT_EQ(QByteArray(buf), QByteArray("[Version]\r\n9.x\r\n"));
    zip_fclose(f);
    // Closes the archive without writing anything back to it.
    zip_discard(z);

    QString version;
    ASSERT_TRUE(TournamentArchive::readVersion(tur, version));
    EXPECT_EQ(version, QStringLiteral("9.x"));

    TempDir data;
    const auto x = TournamentArchive::extractDatabase(tur, data.path());
    ASSERT_EQ(x.result, TournamentArchive::Extracted);
    EXPECT_EQ(fileHash(x.file), fileHash(db));
    struct stat fs {};
    ASSERT_EQ(::stat(QFile::encodeName(x.file).constData(), &fs), 0);
    EXPECT_EQ(fs.st_mode & 0777, 0600u) << "the copy of a tournament is readable by its owner only";
    // The extracted copy has to lie directly in the folder passed in, not in a subfolder or a
    // system temporary folder.
    EXPECT_EQ(QFileInfo(x.file).absolutePath(), QFileInfo(data.path()).absoluteFilePath());
    // Nothing but the two files is left beside the archive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(TournamentArchiveFile, AnOverwrittenFileKeepsItsPermissions)
{
    const QString tur = dir.file(QStringLiteral("Turnier.tur"));
    // The target must exist with a mode of its own before the save; 0640 differs from the 0600
    // that an extracted copy gets, so a fixed mode would show.
    QFile old(tur);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ::chmod(QFile::encodeName(tur).constData(), 0640);
    ASSERT_EQ(TournamentArchive::write(tur, db), TournamentArchive::Written);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tur).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TournamentArchiveFile, ASaveKilledHalfwayLeavesThePreviousFileIntact)
{
    // A database large enough that deflating it takes a while.
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Filled completely below, four bytes at a time. Random data hardly shrinks, so the
        // archive grows to roughly the 96 MiB written here and leaves time to interrupt the save.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < 96; ++i) {
            for (int j = 0; j < block.size(); j += 4)
                *reinterpret_cast<quint32*>(block.data() + j) = QRandomGenerator::global()->generate();
            f.write(block);
        }
    }
    const QString tur = dir.file(QStringLiteral("Turnier.tur"));
    const QString small = dir.file(QStringLiteral("small.fdb"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(databaseLike(QByteArray(100000, 'a')));
    }
    // The earlier save that has to survive. It holds a different, small database, so the checks at
    // the end can tell which of the two the archive contains.
    ASSERT_EQ(TournamentArchive::write(tur, small), TournamentArchive::Written);
    const QByteArray before = fileHash(tur);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves with _exit() so that no destructors or exit handlers of the test program
    // run in it; the cleanup of the temporary folder belongs to the parent.
    if (child == 0) {
        TournamentArchive::write(tur, db);
        ::_exit(0);
    }
    // Kill it once its archive has started to grow beside the target.
    bool growing = false;
    // Polls every 10 ms for at most 4 seconds. This relies on the save writing to a hidden file in
    // the folder of the target; more than 1 MiB in it means deflating is under way.
    for (int i = 0; i < 400 && !growing; ++i) {
        ::usleep(10000);
        for (const QFileInfo& fi : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (fi.fileName().startsWith(QLatin1Char('.')) && fi.size() > (1 << 20))
                growing = true;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(growing) << "the save ended before it could be interrupted";
    // Proves that the child died from the signal. Had it finished by itself, the unchanged target
    // would say nothing about an interrupted save.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(fileHash(tur), before);
    TempDir data;
    const auto x = TournamentArchive::extractDatabase(tur, data.path());
    ASSERT_EQ(x.result, TournamentArchive::Extracted);
    EXPECT_EQ(fileHash(x.file), fileHash(small));
}

TEST_F(TournamentArchiveFile, BrokenEntriesAreRefusedAndLeaveNothingBehind)
{
    const QString tur = dir.file(QStringLiteral("Turnier.tur"));
    // Random bytes stay about as long when packed, so an offset a few thousand bytes past the
    // entry name lies inside the compressed data.
    QByteArray payload(2 << 20, Qt::Uninitialized);
    for (char& c : payload)
        c = static_cast<char>(QRandomGenerator::global()->generate());
    makeZip(tur, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("9.x"))},
                  {QStringLiteral("NUVIK.FDB"), databaseLike(payload)}});
    // Offsets of the database entry's sizes in the central directory.
    const QByteArray bytes = readAll(tur);
    // The last central directory record belongs to the database because that entry was added
    // second. The name check at offset 46 confirms that the right record was found before anything
    // is patched.
    const qsizetype central = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    ASSERT_EQ(bytes.mid(central + 46, 9), QByteArray("NUVIK.FDB"));
    // The first occurrence of the name is in the local header, so the entry's data follows it.
    const qsizetype localData = bytes.indexOf(QByteArray("NUVIK.FDB")) + 9;

    struct Case {
        const char* name;
        std::function<void(const QString&)> breakIt;
        TournamentArchive::FreeSpace freeSpace;
        TournamentArchive::ExtractResult expected;
    };
    // Reports 1 TiB, so the outcome of the damage cases does not depend on the disk the tests run
    // on.
    const auto enoughSpace = [](const QString&) { return qint64(1) << 40; };
    // The size patch has to hit two places: offset 24 of the central record and offset 22 of the
    // local header, whose signature is searched for behind the first "Version.id" to skip that
    // entry's own header. Both then declare 8192 bytes for about 2 MiB of data. In the last case
    // the entry would fit into the 65 MiB reported as free, so TooLarge shows that a reserve is
    // kept beyond the size of the database.
    const std::vector<Case> cases = {
        {"compressed data changed (checksum)",
         [&](const QString& p) { patch(p, localData + 5000, QByteArray(8, '\x55')); }, enoughSpace,
         TournamentArchive::Damaged},
        {"unpacks to more than it declares (bomb)",
         [&](const QString& p) {
             // two pages declared: the header fits them, the data is far longer
             patch(p, central + 24, le32(2 * pageSize));
             // the local header carries the same size
             patch(p, bytes.indexOf(QByteArray("PK\x03\x04", 4), bytes.indexOf("Version.id") + 10) + 22,
                   le32(2 * pageSize));
         },
         enoughSpace, TournamentArchive::Damaged},
        {"more than the free disk space", [](const QString&) {},
         [](const QString&) { return qint64(64 << 20) + (1 << 20); }, TournamentArchive::TooLarge},
    };
    for (const Case& c : cases) {
        const QString broken = dir.file(QStringLiteral("broken.tur"));
        // QFile::copy() does not overwrite, so the file of the previous round has to go first.
        QFile::remove(broken);
        ASSERT_TRUE(QFile::copy(tur, broken));
        c.breakIt(broken);
        TempDir data;
        const auto x = TournamentArchive::extractDatabase(broken, data.path(), c.freeSpace);
        EXPECT_EQ(x.result, c.expected) << c.name;
        // Hidden files are listed too, so a partly written copy under a temporary name would also
        // be noticed.
        EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
    }
}

TEST_F(TournamentArchiveFile, AnEntryThatIsNoWholeDatabaseIsRefusedBeforeAnythingIsWritten)
{
    // Each entry unpacks to far more than this process may write into one file now: an entry that
    // is written before its header is looked at fails on the write (Failed), not as Damaged.
    constexpr rlim_t writeLimit = 1 << 20;
    const QByteArray body(16 << 20, '\0'); // packs to a few KiB
    // The second byte is the length of what follows: 0x0a for the ten characters of the path,
    // which makes 12 bytes with the two in front. The length is passed explicitly to match.
    const QByteArray differenceFile = QByteArray("\x06\x0a/tmp/x.dlt", 12);
    const QByteArray secondaryFile = QByteArray("\x02\x0a/tmp/x.fdb", 12);
    // Apart from the first, each case changes one property of an otherwise acceptable header or
    // size, so a refusal can be traced to that property.
    const struct {
        const char* name;
        QByteArray entry;
    } cases[] = {
        {"no database at all", body},
        {"a header that names a difference file the server would write",
         databaseLike(body, 0, differenceFile)},
        {"a header that names a secondary file", databaseLike(body, 0, secondaryFile)},
        {"a database under a backup lock (its changes go to a delta file)", databaseLike(body, 0x400)},
        {"an active shadow", databaseLike(body, 0x1)},
        {"a size that is no whole number of pages", databaseLike(body).append("x")},
        {"a page size the server does not have", databaseLike(body).replace(16, 2, le16(3000))},
    };
    for (const auto& c : cases) {
        const QString tur = dir.file(QStringLiteral("Gross.tur"));
        // The archive is written before the limit is lowered, since the limit applies to every
        // file this process writes.
        makeZip(tur, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("9.x"))},
                      {QStringLiteral("NUVIK.FDB"), c.entry}});
        TempDir data;
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
        // without special rights.
        rlimit low = before;
        low.rlim_cur = writeLimit;
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write just returns an error, and the test can report a wrong result.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &low);
        const auto x = TournamentArchive::extractDatabase(tur, data.path());
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(x.result, TournamentArchive::Damaged) << c.name;
        EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
    }
    // A whole database of the same size is written.
    const QString tur = dir.file(QStringLiteral("Gross.tur"));
    // Counterpart to the cases above, with the normal limit back in force: the same body behind an
    // unchanged header must be accepted, so the refusals are not caused by the size.
    makeZip(tur, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("9.x"))},
                  {QStringLiteral("NUVIK.FDB"), databaseLike(body)}});
    TempDir data;
    EXPECT_EQ(TournamentArchive::extractDatabase(tur, data.path()).result, TournamentArchive::Extracted);
}

// --- The operations on a running data module ---

class TournamentFilesOnServer : public ::testing::Test {
protected:
    // This folder holds the server instance directory and is shared by all tests of the suite,
    // while each test gets its own data folder.
    static void SetUpTestSuite() { shared = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override
    {
        data = std::make_unique<TempDir>();
        dataDir = data->path() + QLatin1Char('/');
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUVIK_BASE_DB), working()));
        // QFile::copy() takes over the permissions of the source, so a read-only base database
        // would give a working copy that cannot be changed.
        QFile::setPermissions(working(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TestFirebird::PointDataModAt(dataDir, shared->file(QStringLiteral("instance")),
                                     TestFirebird::freePortBlock(4));
        // What the program's own code is: the base database of the program folder.
        SettingsStore::writeString(QStringLiteral("Firebird"), QStringLiteral("BaseDatabase"),
                                   QStringLiteral(NUVIK_BASE_DB));
        // Created after the folder, the instance and the base database have been set up above. The
        // order matters because DataModuleCreate() already connects to the working database.
        dm = std::make_unique<TDataMod>();
        dm->DataModuleCreate();
        ASSERT_FALSE(dm->StartFailure);
        files = std::make_unique<TournamentFiles>(*dm, feedback);
    }

    void TearDown() override
    {
        // Reverse order of creation: files was built on *dm, and dm has its database in the data
        // folder, so the folder goes last.
        files.reset();
        dm.reset();
        data.reset();
    }

    QString working() const { return dataDir + QStringLiteral("NUVIK.FDB"); }

    void setVeranstalter(const QString& name)
    {
        // Runs in a transaction of its own and commits, so the name is in the database before the
        // test saves, replaces or reopens it.
        Transaction tr(dm->FBConnection);
        tr.start();
        Statement q(tr, QStringLiteral("update CONF set VERANSTALTER = :v"));
        q.param(QStringLiteral("v")) = name;
        q.execute();
        tr.commit();
    }

    QString veranstalter()
    {
        Transaction tr(dm->FBConnection);
        tr.start();
        Statement q(tr, QStringLiteral("select VERANSTALTER from CONF"));
        q.execute();
        // A missing row gives a marker text instead of an empty string, so isEmpty() in the tests
        // means a row with no name and not an empty table.
        const QString v = q.next() ? q.field(0).toString() : QStringLiteral("<no row>");
        tr.commit();
        return v;
    }

    static inline std::unique_ptr<TempDir> shared;
    std::unique_ptr<TempDir> data;
    QString dataDir;
    NoFeedback feedback;
    std::unique_ptr<TDataMod> dm;
    std::unique_ptr<TournamentFiles> files;
};

TEST_F(TournamentFilesOnServer, SaveNewOpenBringsTheTournamentBack)
{
    ScriptedMessageUi ui;
    setVeranstalter(QStringLiteral("RV Kröllwitz"));
    // The umlaut in the file name is deliberate input, as in the organiser name: both have to
    // survive the way through the archive.
    const QString tur = data->file(QStringLiteral("Turnier März.tur"));
    ASSERT_TRUE(files->DatenSpeichern(tur));
    EXPECT_TRUE(dm->FBConnection.isOpen());
    EXPECT_EQ(feedback.status.value(0), TournamentFiles::StatusSpeichern);

    // Empties the tournament, so the name found after opening can only come from the file.
    ASSERT_TRUE(files->NeueDaten(false, false));
    EXPECT_TRUE(veranstalter().isEmpty());

    EXPECT_EQ(files->DatenOeffnen(tur), TournamentFiles::OpenResult::Opened);
    EXPECT_TRUE(dm->FBConnection.isOpen());
    EXPECT_EQ(veranstalter(), QStringLiteral("RV Kröllwitz"));
    // Saving, starting anew and opening a sound file must all get by without a message.
    EXPECT_TRUE(ui.asked.isEmpty());
    // The copy made before the open holds the emptied tournament; restoring it goes back there.
    EXPECT_TRUE(QFileInfo::exists(dataDir + Backups::OpenBackupName()));
    ASSERT_TRUE(files->BackupEinspielen(dataDir + Backups::OpenBackupName(), true));
    EXPECT_TRUE(veranstalter().isEmpty());
    // No extracted or temporary file is left in the data folder.
    EXPECT_TRUE(
        QDir(dataDir).entryList({QStringLiteral("~*"), QStringLiteral("Version.id")}, QDir::Files).isEmpty());
}

TEST_F(TournamentFilesOnServer, BadArchivesLeaveTheWorkingDatabaseInPlaceAndConnected)
{
    setVeranstalter(QStringLiteral("Bleibt"));
    const QString good = data->file(QStringLiteral("good.tur"));
    ASSERT_TRUE(files->DatenSpeichern(good));
    const QString goodDb = data->file(QStringLiteral("good.fdb"));
    ASSERT_TRUE(QFile::copy(working(), goodDb)); // a real database for the archives below

    // The answer is given to every message of the case, and message is the text expected last. In
    // the declined migration that is the question itself, as nothing may follow the no.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        ModalResult answer;
        QString message;
        TournamentFiles::OpenResult result;
    };
    const QByteArray db = readAll(goodDb);
    using R = TournamentFiles::OpenResult;
    // The lambdas capture db and good by reference and run only inside this test. Note the entry
    // "nuvik.fdb": the name is compared with its case, so lower case counts as no database entry.
    // In the long version line the two control characters have to appear as question marks.
    const std::vector<Case> cases = {
        {"no Version.id",
         [&](const QString& p) {
             makeZip(p, {{QStringLiteral("NUVIK.FDB"), db}});
         },
         mrYes, TournamentFiles::MeldungVersionspruefung, R::Refused},
        {"not an archive at all",
         [&](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("no zip");
         },
         mrYes, TournamentFiles::MeldungVersionspruefung, R::Refused},
        {"version 10.x",
         [&](const QString& p) {
             makeZip(p, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("10.x"))},
                         {QStringLiteral("NUVIK.FDB"), db}});
         },
         mrYes,
         TournamentFiles::MeldungFalscheVersion + QStringLiteral("\"10.x\")||und ") +
             TournamentFiles::MeldungFalscheVersionEnde,
         R::Refused},
        {"a version line of 3,000 characters with control characters: a short printable excerpt",
         [&](const QString& p) {
             makeZip(p, {{QStringLiteral("Version.id"),
                          versionFile(QStringLiteral("9.x\a\x1b") + QString(3000, QLatin1Char('A')))},
                         {QStringLiteral("NUVIK.FDB"), db}});
         },
         mrYes,
         TournamentFiles::MeldungFalscheVersion + QStringLiteral("\"9.x??AAAAAAAAAAAAAAA...\")||und ") +
             TournamentFiles::MeldungFalscheVersionEnde,
         R::Refused},
        {"8.x, migration declined",
         [&](const QString& p) {
             makeZip(p, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("8.x"))},
                         {QStringLiteral("NUVIK.FDB"), db}});
         },
         mrNo, TournamentFiles::FrageMigrieren, R::Refused},
        {"no database entry",
         [&](const QString& p) {
             makeZip(p, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("9.x"))},
                         {QStringLiteral("nuvik.fdb"), db}});
         },
         mrYes, TournamentFiles::MeldungBeschaedigt, R::Refused},
        {"database entry that is no database",
         [&](const QString& p) {
             makeZip(p, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("9.x"))},
                         {QStringLiteral("NUVIK.FDB"), QByteArray(16384 * 4, '\x01')}});
         },
         mrYes, TournamentFiles::MeldungBeschaedigt, R::Refused},
        {"corrupt compressed data",
         [&](const QString& p) {
             ASSERT_TRUE(QFile::copy(good, p));
             const qsizetype at = readAll(p).indexOf(QByteArray("NUVIK.FDB")) + 9 + 4000;
             patch(p, at, QByteArray(16, '\x5a'));
         },
         mrYes, TournamentFiles::MeldungBeschaedigt, R::Refused},
    };
    for (const Case& c : cases) {
        const QString tur = data->file(QStringLiteral("bad.tur"));
        // Some cases build the archive and one copies it, and a copy fails if the target exists,
        // so each round starts without the file.
        QFile::remove(tur);
        c.make(tur);
        const qulonglong before = inode(working());
        ScriptedMessageUi ui([&](const MessageRequest&) { return c.answer; });
        EXPECT_EQ(files->DatenOeffnen(tur), c.result) << c.name;
        ASSERT_FALSE(ui.asked.isEmpty()) << c.name;
        // The message constants carry "||" for a line break, while the text shown has CR LF in its
        // place.
        EXPECT_EQ(ui.asked.last().text,
                  QString(c.message).replace(QStringLiteral("||"), QStringLiteral("\r\n")))
            << c.name;
        // Checked before the name is read: equal data in a new file would still mean that the
        // working database had been exchanged.
        EXPECT_EQ(inode(working()), before) << c.name << ": the working database was replaced";
        EXPECT_TRUE(dm->FBConnection.isOpen()) << c.name;
        EXPECT_EQ(veranstalter(), QStringLiteral("Bleibt")) << c.name;
        EXPECT_TRUE(QDir(dataDir).entryList({QStringLiteral("~*")}, QDir::Files).isEmpty()) << c.name;
    }

    // A file too large for the disk is not even started, and the message says so.
    files->freeSpace = [](const QString&) { return qint64(1); };
    ScriptedMessageUi ui;
    // The archive is sound this time and only the reported space is 1 byte, so the result is
    // Failed and not Refused.
    const qulonglong before = inode(working());
    EXPECT_EQ(files->DatenOeffnen(good), TournamentFiles::OpenResult::Failed);
    const QString text = ui.asked.value(0).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Im Datenordner ist nicht genug Platz für dieses Turnier.\r\n"
                                               "Benötigt: ")))
        << text.toStdString();
    // One free byte rounds down to 0 in the message.
    EXPECT_TRUE(text.contains(QStringLiteral(" MB, frei: 0 "))) << text.toStdString();
    EXPECT_EQ(inode(working()), before);
    EXPECT_TRUE(dm->FBConnection.isOpen());
}

TEST_F(TournamentFilesOnServer, ASaveThatCannotBeWrittenIsReportedAndTheDatabaseStaysConnected)
{
    ScriptedMessageUi ui;
    TempDir folder;
    const QString tur = folder.file(QStringLiteral("Turnier.tur"));
    // A first successful save gives the file that the failing attempts below must not touch.
    ASSERT_TRUE(files->DatenSpeichern(tur));
    const QByteArray before = fileHash(tur);
    setVeranstalter(QStringLiteral("Neu"));
    // A folder that cannot take the file (tests may run as root, who writes into read-only folders).
    for (const QString& target : {folder.file(QStringLiteral("fehlt/Turnier.tur")), folder.path()}) {
        // The first target lies in a folder that does not exist, the second is itself a folder.
        // Clearing the list lets the next check demand exactly one message for each.
        ui.asked.clear();
        EXPECT_FALSE(files->DatenSpeichern(target)) << target.toStdString();
        ASSERT_EQ(ui.asked.size(), 1);
        EXPECT_EQ(ui.asked[0].text, QString(TournamentFiles::MeldungSpeicherFehler)
                                        .replace(QStringLiteral("||"), QStringLiteral("\r\n")));
        EXPECT_TRUE(dm->FBConnection.isOpen());
        // Reads through the connection again, so it has to be usable after the failure and not
        // merely flagged as open.
        EXPECT_EQ(veranstalter(), QStringLiteral("Neu"));
    }
    EXPECT_EQ(fileHash(tur), before);
    // Hidden files are included, so a temporary file left by a failed save would show up here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Turnier.tur")});
}

TEST_F(TournamentFilesOnServer, BackupRestoreKeepsTheOldCopyAndRefusesWhatIsNoDatabase)
{
    ScriptedMessageUi ui;
    const QString backup = dataDir + Backups::BackupName(1); // made by the connect, before the change
    ASSERT_TRUE(QFileInfo::exists(backup));
    // Every connect turns the series on, so the restore takes a copy kept apart.
    const QString kept = dataDir + Backups::BackupName(30);
    ASSERT_TRUE(QFile::copy(backup, kept));
    // Read before the change, since the backup was made at connect time and must bring back
    // exactly this value.
    const QString original = veranstalter();
    setVeranstalter(QStringLiteral("Nach dem Backup"));

    const QString junk = data->file(QStringLiteral("NUVIK_Backup_9.FDB"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name is that of a backup, but the content is zeros only, so the refusal has to come from
    // looking into the file.
    f.write(QByteArray(16384, '\0'));
    f.close();
    const qulonglong before = inode(working());
    EXPECT_FALSE(files->BackupEinspielen(junk, false));
    EXPECT_EQ(ui.asked.value(0).text, TournamentFiles::MeldungBackupFehler);
    EXPECT_EQ(inode(working()), before);
    // The refused restore must leave the changed name in place, which also shows that the
    // connection still works.
    EXPECT_EQ(veranstalter(), QStringLiteral("Nach dem Backup"));

    ASSERT_TRUE(files->BackupEinspielen(kept, false));
    EXPECT_EQ(veranstalter(), original);
    // The database as it was before the restore is kept as the old copy.
    EXPECT_EQ(inode(dataDir + QStringLiteral("NUVIK_Alt.FDB")), before);
}

TEST_F(TournamentFilesOnServer, AnOlderFileIsMigratedWhenTheUserAgrees)
{
    setVeranstalter(QStringLiteral("Aus Version 8"));
    const QString tur = data->file(QStringLiteral("alt.tur"));
    ASSERT_TRUE(files->DatenSpeichern(tur));
    // Re-label it as an older file.
    const QString older = data->file(QStringLiteral("alt8.tur"));
    {
        // The extracted copy lives only in this block; its bytes have to be packed into the new
        // archive before the folder is removed.
        TempDir x;
        const auto e = TournamentArchive::extractDatabase(tur, x.path());
        ASSERT_EQ(e.result, TournamentArchive::Extracted);
        makeZip(older, {{QStringLiteral("Version.id"), versionFile(QStringLiteral("8.x"))},
                        {QStringLiteral("NUVIK.FDB"), readAll(e.file)}});
    }
    // Empties the working database, so the name checked after the migration must have come from
    // the older file.
    ASSERT_TRUE(files->NeueDaten(false, false));

    QString migrated;
    // Stands in for the real migration and leaves the database untouched. That is enough here
    // because only the label says 8.x; the content was saved by the running program.
    files->migrate = [&](const QString& database) {
        migrated = database;
        return true;
    };
    ScriptedMessageUi ui([](const MessageRequest&) { return mrYes; });
    EXPECT_EQ(files->DatenOeffnen(older), TournamentFiles::OpenResult::Migrated);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text,
              QString(TournamentFiles::FrageMigrieren).replace(QStringLiteral("||"), QStringLiteral("\r\n")));
    EXPECT_NE(migrated, working()) << "the migration works on the extracted copy, not the working database";
    EXPECT_EQ(veranstalter(), QStringLiteral("Aus Version 8"));

    // A failed migration leaves the working database as it was.
    ASSERT_TRUE(files->NeueDaten(false, false));
    files->migrate = [](const QString&) { return false; };
    ui.asked.clear();
    const qulonglong before = inode(working());
    EXPECT_EQ(files->DatenOeffnen(older), TournamentFiles::OpenResult::Failed);
    // Compares the last message, because the question whether to migrate comes before it and is
    // answered with yes again.
    EXPECT_EQ(ui.asked.last().text, TournamentFiles::MeldungMigrationFehlgeschlagen);
    EXPECT_EQ(inode(working()), before);
    EXPECT_TRUE(veranstalter().isEmpty());
}

TEST_F(TournamentFilesOnServer, ADatabaseWithCodeOrFilesThatAreNotTheProgramsOwnIsRefused)
{
    setVeranstalter(QStringLiteral("Bleibt"));
    TempDir sender;
    // A path in the sender's folder, outside the data folder, from which two of the cases form the
    // names of extra database files.
    const QString outside = sender.file(QStringLiteral("daneben"));
    // Each script adds or alters one kind of object compared with the base database: triggers, a
    // procedure, a function, a view, a computed column or an extra file. The altered procedure
    // keeps its name and parameters, so comparing names alone would not find it.
    const struct {
        const char* name;
        QString script;
    } cases[] = {
        {"a trigger on every connection",
         QStringLiteral("SET TERM ^ ; CREATE TRIGGER X ON CONNECT AS BEGIN END^ SET TERM ; ^")},
        {"a trigger on every transaction",
         QStringLiteral("SET TERM ^ ; CREATE TRIGGER X ON TRANSACTION START AS BEGIN END^ SET TERM ; ^")},
        {"a trigger on every change of the schema",
         QStringLiteral("SET TERM ^ ; CREATE TRIGGER X BEFORE ANY DDL STATEMENT AS BEGIN END^ SET TERM ; ^")},
        {"a procedure of the program that does something else",
         QStringLiteral("SET TERM ^ ; ALTER PROCEDURE AUSWAHL_MERKEN (IPOS INTEGER, IID INTEGER) AS "
                        "BEGIN EXECUTE STATEMENT 'delete from DATEN'; END^ SET TERM ; ^")},
        {"a trigger of a table that never ends",
         QStringLiteral("SET TERM ^ ; CREATE TRIGGER X FOR CONF BEFORE UPDATE AS "
                        "BEGIN WHILE (1 = 1) DO BEGIN END END^ SET TERM ; ^")},
        {"a function",
         QStringLiteral("SET TERM ^ ; CREATE FUNCTION X RETURNS INT AS BEGIN RETURN 1; END^ SET TERM ; ^")},
        {"a view", QStringLiteral("CREATE VIEW X (N) AS SELECT 1 FROM RDB$DATABASE;")},
        {"a computed column",
         QStringLiteral("ALTER TABLE CONF ADD X COMPUTED BY ((SELECT COUNT(*) FROM RDB$RELATIONS));")},
        {"a shadow file beside the database", QStringLiteral("CREATE SHADOW 1 '%1.shd';").arg(outside)},
        {"a difference file beside the database",
         QStringLiteral("ALTER DATABASE ADD DIFFERENCE FILE '%1.delta';").arg(outside)},
    };
    for (const auto& c : cases) {
        const QString tur = HostileFiles::MakeTournament(sender.file(QStringLiteral("Fremd.tur")),
                                                         QStringLiteral(NUVIK_BASE_DB), c.script);
        // Creating the shadow while the archive was built may have left this file behind. Removing
        // it here gives the last check of the loop its meaning: if the file exists then, opening
        // the tournament has brought it back.
        QFile::remove(outside + QStringLiteral(".shd"));
        const qulonglong before = inode(working());
        ScriptedMessageUi ui;
        EXPECT_EQ(files->DatenOeffnen(tur), TournamentFiles::OpenResult::Refused) << c.name;
        // The user sees the same message as for a damaged file; nothing tells which object was the
        // reason.
        EXPECT_EQ(ui.asked.value(0).text, TournamentFiles::MeldungBeschaedigt) << c.name;
        EXPECT_EQ(inode(working()), before) << c.name;
        EXPECT_TRUE(dm->FBConnection.isOpen()) << c.name;
        EXPECT_EQ(veranstalter(), QStringLiteral("Bleibt")) << c.name;
        EXPECT_TRUE(QDir(dataDir).entryList({QStringLiteral("~*")}, QDir::Files).isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".shd"))) << c.name;
    }

    // The same database as a backup copy from elsewhere is not restored either.
    const QString tur = HostileFiles::MakeTournament(sender.file(QStringLiteral("Fremd.tur")),
                                                     QStringLiteral(NUVIK_BASE_DB), cases[0].script);
    TempDir x;
    const auto e = TournamentArchive::extractDatabase(tur, x.path());
    // Extraction succeeds on purpose: the archive looks at the header and size only, and the
    // objects inside the database are judged by TournamentFiles later.
    ASSERT_EQ(e.result, TournamentArchive::Extracted);
    const QString backup = x.file(QStringLiteral("NUVIK_Backup_1.FDB"));
    ASSERT_TRUE(QFile::rename(e.file, backup));
    const qulonglong before = inode(working());
    ScriptedMessageUi ui;
    // The restore has to apply the same check as opening a file, but it reports its own backup
    // message.
    EXPECT_FALSE(files->BackupEinspielen(backup, false));
    EXPECT_EQ(ui.asked.value(0).text, TournamentFiles::MeldungBackupFehler);
    EXPECT_EQ(inode(working()), before);
    EXPECT_EQ(veranstalter(), QStringLiteral("Bleibt"));
}
