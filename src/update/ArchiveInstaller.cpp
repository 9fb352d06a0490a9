/*
 * Unpacks a ZIP archive in two passes. The first turns each entry name into a clean relative path,
 * tests it against the folder on disk and collects an Entry; whatever is wrong there is thrown as
 * ArchiveError while the disk is still untouched. The second writes the collected entries, and a
 * failure there only puts that entry in the skipped list and goes on. So a normal return does not
 * mean a complete installation: the caller has to look at skipped.
 */
#include "update/ArchiveInstaller.h"

#include "common/UserTemplates.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <memory>

namespace {
struct ZipCloser {
    // zip_discard closes without writing anything back, which fits an archive opened read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct Entry {
    zip_uint64_t index = 0;
    QString relative;
    bool directory = false;
    bool executable = false;
};

ArchiveError entryError(const QString& name, const QString& why)
{
    return ArchiveError(QStringLiteral("enthält den Eintrag \"") + name +
                        QStringLiteral("\", der abgelehnt wird: ") + why);
}

// A program by its first bytes: an executable of this system or a script with its interpreter.
bool looksLikeProgram(const char* data, qint64 size)
{
    // The literal is split because E is a hex digit: in one piece, \x7fE would be read as a single
    // escape.
    return (size >= 4 && std::memcmp(data,
                                     "\x7f"
                                     "ELF",
                                     4) == 0) ||
           (size >= 2 && data[0] == '#' && data[1] == '!');
}

// True when the path stays inside root, following the links that already exist on the way.
bool staysInside(const QString& root, const QString& relative)
{
    // root must be canonical and without a trailing slash, as each resolved path is compared with
    // it as text.
    QString path = root;
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // exists() follows links, so a link to nothing counts as missing; the isSymLink test keeps
        // it in the check, where its empty canonical path refuses it.
        if (!info.exists() && !info.isSymLink())
            return true; // the rest is made fresh, inside the folder checked so far
        const QString real = info.canonicalFilePath();
        // The added slash keeps a neighbour out: with root /opt/app, /opt/app2/x does not match.
        if (real.isEmpty() || (real != root && !real.startsWith(root + QLatin1Char('/'))))
            return false;
    }
    return true;
}
} // namespace

ArchiveError::ArchiveError(const QString& text, const QString& detail)
    : std::runtime_error(
          (QStringLiteral("Das Archiv ") + text +
           (detail.isEmpty() ? QString() : QStringLiteral(" (Details: ") + detail + QLatin1Char(')')))
              .toStdString()),
      m_text(text), m_detail(detail)
{
}

QString ArchiveError::text(const QString& archiveName) const
{
    const QString t = QStringLiteral("Das Archiv ") + archiveName + QLatin1Char(' ') + m_text;
    return m_detail.isEmpty() ? t : t + QStringLiteral(" (Details: ") + m_detail + QLatin1Char(')');
}

ArchiveInstaller::ArchiveInstaller(QString programFolder, QString selfName) : m_selfName(std::move(selfName))
{
    // staysInside compares against this path, so links in it are resolved here once; a folder that
    // does not exist has no canonical path and is only cleaned.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    m_root = canonical.isEmpty() ? QDir::cleanPath(programFolder) : canonical;
}

QString ArchiveInstaller::safeRelativePath(const QString& entryName)
{
    QString name = entryName;
    // Done before the tests, so that "..\x" and "\x" are caught like their slash forms.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\0')))
        return {};
    // A drive letter ("C:") makes the name absolute on the system the archive was made on.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return {};
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        // Refused even where it would cancel out, as in a/../b; empty parts and single dots are
        // just dropped, so ./a//b gives a/b.
        if (part == QLatin1String(".."))
            return {};
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

ArchiveInstaller::Result ArchiveInstaller::install(const QString& zipPath) const
{
    int error = 0;
    ZipPtr zip(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        const QString detail = QString::fromUtf8(zip_error_strerror(&why));
        zip_error_fini(&why);
        throw ArchiveError(QStringLiteral("ist keine lesbare ZIP-Datei."), detail);
    }

    // Every entry is checked before the first one is written.
    QList<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw ArchiveError(QStringLiteral("enthält einen Eintrag ohne Namen."),
                               QString::fromUtf8(zip_strerror(zip.get())));
        const QString name = QString::fromUtf8(raw);
        Entry e;
        e.index = zip_uint64_t(i);
        // Read from the raw name, because safeRelativePath drops the trailing slash.
        e.directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        e.relative = safeRelativePath(name);
        if (e.relative.isEmpty())
            throw entryError(name, QStringLiteral("unsicherer Pfad"));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.get(), e.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix archives keep the file mode in the upper 16 bits: 0x81ED0000 gives octal
            // 100755, a regular file its owner may execute.
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode))
                throw entryError(name, QStringLiteral("Verknüpfung"));
            e.executable = (mode & S_IXUSR) != 0;
        }
        if (!staysInside(m_root, e.relative))
            throw entryError(name, QStringLiteral("außerhalb des Programmordners"));
        entries.append(e);
    }

    Result result;
    for (const Entry& e : std::as_const(entries)) {
        QString relative = e.relative;
        if (e.directory) {
            if (!QDir(m_root).mkpath(relative))
                result.skipped.append(relative);
            continue;
        }
        // Only the top-level name matches; a file of that name in a subfolder keeps it.
        if (relative == m_selfName)
            relative = QLatin1Char('_') + m_selfName;
        const bool isTemplate = relative.startsWith(QLatin1String("Templates/"), Qt::CaseInsensitive);
        // isChanged is asked only for a template already on disk. A changed Templates/a goes into
        // kept, and the delivered file is then listed in written or skipped as Templates/a.neu.
        if (isTemplate && QFileInfo::exists(m_root + QLatin1Char('/') + relative) &&
            UserTemplates::isChanged(relative)) {
            result.kept.append(relative);
            relative += QStringLiteral(".neu");
        }
        const QString target = m_root + QLatin1Char('/') + relative;
        if (!QDir().mkpath(QFileInfo(target).path())) {
            result.skipped.append(relative);
            continue;
        }
        ZipFilePtr in(zip_fopen_index(zip.get(), e.index, 0));
        QSaveFile out(target);
        bool ok = in && out.open(QIODevice::WriteOnly);
        char buffer[64 * 1024];
        bool first = true;
        // Starts from the archive's mode; the first block can only add to it, and an empty file
        // has none, so its mode alone decides.
        bool program = e.executable;
        while (ok) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                ok = false;
            else if (n == 0)
                break;
            else
                ok = out.write(buffer, n) == n;
            // An archive made without the execute bits must not leave a program that cannot start.
            if (ok && first)
                program = program || looksLikeProgram(buffer, n);
            first = false;
        }
        // The file replaces the old one only when it was read completely (CRC checked at the end).
        if (!ok || !out.commit()) {
            out.cancelWriting();
            result.skipped.append(relative);
            continue;
        }
        // The mode is set outright, 0644 or 0755 for a program, whatever the replaced file had.
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (program)
            perms |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(target, perms);
        result.written.append(relative);
    }
    return result;
}
