// A tournament file as it may arrive from another office: any bytes under the name of a ".tur".
// Besides the sanitizers, the checks catch what the reader promises: the version is short, a
// refused extraction leaves nothing behind, an accepted one is exactly as large as the entry
// said and no file is ever written anywhere but the chosen folder.
#include "data/TournamentArchive.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

namespace {
// One folder for the whole run; every input leaves it as it found it.
QTemporaryDir* work = nullptr;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The disk the extraction sees: room for a few MiB above the reserve the reader keeps, so a
// bomb is stopped by the bound and not by the machine.
constexpr qint64 reserve = 64 * 1024 * 1024;
constexpr qint64 room = 4 * 1024 * 1024;

QStringList entries(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir folder;
    work = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString tur = work->filePath(QStringLiteral("Turnier.tur"));
    {
        QFile f(tur);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString dataDir = work->filePath(QStringLiteral("data"));
    QDir(work->path()).mkpath(QStringLiteral("data"));

    QString version;
    if (TournamentArchive::readVersion(tur, version)) {
        check(version.size() <= 4096);
        TournamentArchive::formatOf(version);
    }

    const auto x =
        TournamentArchive::extractDatabase(tur, dataDir, [](const QString&) { return reserve + room; });
    const QStringList left = entries(dataDir);
    if (x.result == TournamentArchive::Extracted) {
        check(left == QStringList{x.file});
        check(QFileInfo(x.file).size() <= room);
        struct stat st {};
        check(::stat(QFile::encodeName(x.file).constData(), &st) == 0 && (st.st_mode & 0777) == 0600);
        TournamentArchive::isFirebirdDatabase(x.file);
    }
    else {
        check(left.isEmpty());
    }
    QFile::remove(x.file);
    // Nothing but the archive and the data folder's contents.
    for (const QString& path : entries(work->path()))
        check(path == tur || path == dataDir || path.startsWith(dataDir + QLatin1Char('/')));
    return 0;
}
