#include "data/TournamentArchive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace TournamentArchive {

const QString VersionEntry = QStringLiteral("Version.id");
const QString DatabaseEntry = QStringLiteral("NUVIK.FDB");
const QString CurrentFormat = QStringLiteral("9.x");

namespace {
// A version file is two short lines; anything longer is not one.
constexpr zip_uint64_t maxVersionSize = 4096;
// Room the disk keeps after an extraction, for the server's work on the database.
constexpr qint64 diskReserve = 64 * 1024 * 1024;
constexpr int chunk = 1 << 20;
constexpr zip_uint32_t deflateLevel = 6;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Closes and reports whether the close (the last chance to see a write error) succeeded.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

ZipPtr openForReading(const QString& archive)
{
    int error = 0;
    return ZipPtr(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
}

// The index of an entry by its exact name; -1 when missing. Entries are found only by the two
// fixed names; every other entry of the archive is ignored.
zip_int64_t locate(zip_t* z, const QString& name)
{
    return zip_name_locate(z, name.toLatin1().constData(), ZIP_FL_ENC_RAW);
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool syncFolder(const QString& folder)
{
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

bool syncFile(const QString& file)
{
    Fd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

quint16 le16(const char* p)
{
    return static_cast<quint16>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
} // namespace

Format formatOf(const QString& versionLine)
{
    if (versionLine == CurrentFormat)
        return Format::Current;
    if (versionLine == QLatin1String("8.x") || versionLine == QLatin1String("7.x"))
        return Format::Older;
    return Format::Unknown;
}

QString partialPrefix(const QString& target)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".speichern."));
}

WriteResult write(const QString& target, const QString& databaseFile, const std::function<void()>& progress)
{
    {
        QFile db(databaseFile);
        if (!db.open(QIODevice::ReadOnly))
            return DatabaseUnreadable;
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // The new archive is made under a name of its own in the target's folder (the rename that
    // puts it in place must not cross file systems). The library writes its own temporary file
    // beside that name and renames it there on close.
    char pattern[] = "XXXXXX";
    QByteArray tmpl = QFile::encodeName(partialPrefix(target)) + pattern;
    Fd reserved(::mkstemp(tmpl.data()));
    if (reserved.get() < 0)
        return WriteFailed;
    reserved.reset();
    const QString part = QFile::decodeName(tmpl);
    const auto fail = [&part] {
        QFile::remove(part);
        return WriteFailed;
    };

    int error = 0;
    zip_t* z = zip_open(tmpl.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return fail();
    ZipPtr archive(z);
    static const QByteArray versionText =
        QByteArrayLiteral("[Version]\r\n") + CurrentFormat.toLatin1() + QByteArrayLiteral("\r\n");
    zip_source_t* version = zip_source_buffer(z, versionText.constData(), versionText.size(), 0);
    if (!version)
        return fail();
    const zip_int64_t vi = zip_file_add(z, VersionEntry.toLatin1().constData(), version, ZIP_FL_ENC_GUESS);
    if (vi < 0) {
        zip_source_free(version);
        return fail();
    }
    // The database is read from its file while the archive is written: it never sits in memory.
    zip_source_t* db = zip_source_file(z, QFile::encodeName(databaseFile).constData(), 0, 0);
    if (!db) {
        fail();
        return DatabaseUnreadable;
    }
    const zip_int64_t di = zip_file_add(z, DatabaseEntry.toLatin1().constData(), db, ZIP_FL_ENC_GUESS);
    if (di < 0) {
        zip_source_free(db);
        return fail();
    }
    // zlib's usual level: the library's own default is its best compression, three times as slow
    // on a database for a few per cent of size.
    if (zip_set_file_compression(z, static_cast<zip_uint64_t>(vi), ZIP_CM_DEFLATE, deflateLevel) != 0 ||
        zip_set_file_compression(z, static_cast<zip_uint64_t>(di), ZIP_CM_DEFLATE, deflateLevel) != 0)
        return fail();
    if (progress) {
        zip_register_progress_callback_with_state(
            z, 0.01, [](zip_t*, double, void* f) { (*static_cast<const std::function<void()>*>(f))(); },
            nullptr, const_cast<std::function<void()>*>(&progress));
    }
    if (zip_close(z) != 0)
        return fail(); // the archive handle is discarded by its owner, with the library's temporary file
    archive.release();

    // Permissions as a file the user saved normally would have; an overwritten file keeps its own.
    struct stat st {};
    const mode_t mode =
        ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    if (::chmod(tmpl.constData(), mode) != 0 || !syncFile(part))
        return fail();
    if (::rename(tmpl.constData(), QFile::encodeName(target).constData()) != 0)
        return fail();
    syncFolder(folder); // the file is complete either way; this only makes the new name durable sooner
    return Written;
}

bool readVersion(const QString& archive, QString& versionLine)
{
    ZipPtr z = openForReading(archive);
    if (!z)
        return false;
    const zip_int64_t i = locate(z.get(), VersionEntry);
    if (i < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > maxVersionSize)
        return false;
    ZipFilePtr f(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f)
        return false;
    QByteArray data(static_cast<qsizetype>(st.size) + 1, '\0');
    const zip_int64_t n = zip_fread(f.get(), data.data(), static_cast<zip_uint64_t>(data.size()));
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
        return false;
    data.truncate(static_cast<qsizetype>(n));
    // Written in the platform's single-byte code page; lines end in CR LF (a bare LF is read too).
    const QStringList lines = QString::fromLatin1(data).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    versionLine = lines.size() > 1 ? lines[1] : QString();
    return true;
}

qint64 freeSpaceOf(const QString& folder)
{
    return QStorageInfo(folder).bytesAvailable();
}

Extraction extractDatabase(const QString& archive, const QString& folder, const FreeSpace& freeSpace)
{
    Extraction x;
    ZipPtr z = openForReading(archive);
    if (!z)
        return x;
    const zip_int64_t i = locate(z.get(), DatabaseEntry);
    if (i < 0) {
        x.result = NoDatabase;
        return x;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        x.result = Damaged;
        return x;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        x.result = Damaged;
        return x;
    }
    const qint64 free = freeSpace(folder);
    x.size = static_cast<qint64>(std::min<zip_uint64_t>(st.size, std::numeric_limits<qint64>::max()));
    x.free = std::max<qint64>(0, free - diskReserve);
    if (st.size > static_cast<zip_uint64_t>(x.free)) {
        x.result = TooLarge;
        return x;
    }

    // Only this process's user may read the copy: it is a whole tournament with personal data.
    QByteArray tmpl = QFile::encodeName(QDir(folder).filePath(QStringLiteral("~NUVIK.FDB."))) + "XXXXXX";
    Fd out(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (out.get() < 0)
        return x;
    ::fchmod(out.get(), 0600);
    const QString file = QFile::decodeName(tmpl);
    const auto fail = [&](ExtractResult r) {
        out.reset();
        QFile::remove(file);
        x.result = r;
        return x;
    };

    ZipFilePtr f(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f)
        return fail(Damaged);
    QByteArray buffer(chunk, Qt::Uninitialized);
    zip_uint64_t total = 0;
    // The checksum is checked here too, whatever the library checks on its own.
    uLong crc = crc32(0L, Z_NULL, 0);
    bool headChecked = false;
    for (;;) {
        zip_int64_t n = zip_fread(f.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n < 0)
            return fail(Damaged);
        if (n == 0)
            break;
        if (!headChecked) {
            // Nothing is written before the entry has shown a database header that fits the
            // size it declares: an entry of any size that is no database costs one read.
            while (n < 1024) {
                const zip_int64_t more =
                    zip_fread(f.get(), buffer.data() + n, static_cast<zip_uint64_t>(buffer.size() - n));
                if (more < 0)
                    return fail(Damaged);
                if (more == 0)
                    break;
                n += more;
            }
            if (!isDatabaseHeader(buffer.left(static_cast<qsizetype>(n)), static_cast<qint64>(st.size), 0))
                return fail(Damaged);
            headChecked = true;
        }
        total += static_cast<zip_uint64_t>(n);
        // Never more than the entry says it holds, whatever its compressed data unpacks to.
        if (total > st.size)
            return fail(Damaged);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), static_cast<uInt>(n));
        if (!writeAll(out.get(), buffer.constData(), n))
            return fail(Failed);
    }
    if (total != st.size || !(st.valid & ZIP_STAT_CRC) || crc != st.crc)
        return fail(Damaged);
    if (::fsync(out.get()) != 0 || !out.close())
        return fail(Failed);
    x.result = Extracted;
    x.file = file;
    return x;
}

bool isDatabaseHeader(const QByteArray& head, qint64 fileSize, int odsMajor)
{
    if (head.size() < 20 || head[0] != 1) // page type 1: the header page
        return false;
    const int pageSize = le16(head.constData() + 16);
    const int ods = le16(head.constData() + 18);
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return false;
    constexpr int firebirdFlag = 0x8000;
    const int major = ods & ~firebirdFlag;
    if (!(ods & firebirdFlag) || major < 10 || major > 12 || (odsMajor != 0 && major != odsMajor))
        return false;
    // A 64 KiB page size is written as 0 in 16 bits; the server here never uses it.
    if (fileSize <= 0 || fileSize % pageSize != 0)
        return false;
    // Files beside the database would be opened or written by the server when it attaches this
    // one: a database file is a whole database, in its normal state, and names no other file.
    if (major < 12)
        return true; // older layouts are read only by the migration's own tools
    if (head.size() < 132)
        return false;
    constexpr int activeShadow = 0x1, backupState = 0xC00;
    if (le16(head.constData() + 42) & (activeShadow | backupState))
        return false;
    const int end = le16(head.constData() + 66);
    if (end > head.size() || end > pageSize)
        return false;
    constexpr char secondaryFile = 2, lastPage = 3, differenceFile = 6;
    for (int at = 132; at + 1 < end;) {
        const char type = head[at];
        if (type == 0)
            break;
        if (type == secondaryFile || type == lastPage || type == differenceFile)
            return false;
        at += 2 + static_cast<unsigned char>(head[at + 1]);
    }
    return true;
}

bool isFirebirdDatabase(const QString& file, int odsMajor)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return isDatabaseHeader(f.read(32768), f.size(), odsMajor);
}

} // namespace TournamentArchive
