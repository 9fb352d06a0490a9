// What the update server can hand the programs: the update list and an archive. The first byte
// chooses which one the rest is. Besides the sanitizers, the checks catch an entry name that
// still climbs out after cleaning, and any file an archive leaves outside the program folder.
#include "common/SettingsStore.h"
#include "update/ArchiveInstaller.h"
#include "update/UpdateList.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

// The settings (read for user-changed templates) live in a folder of the run, not the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir settings;
    SettingsStore::setDirectory(settings.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0) {
        const UpdateList list = UpdateList::parse(bytes);
        for (int n = 1; n <= list.count(); ++n)
            check(list.line(n) == list.line(n).trimmed());
        try {
            list.newestVersions();
        }
        catch (const UpdateListError&) {
            // A list that is no list is refused; that is the expected outcome.
        }
        const QString relative = ArchiveInstaller::safeRelativePath(QString::fromUtf8(bytes));
        check(!relative.startsWith(QLatin1Char('/')));
        check(!relative.split(QLatin1Char('/')).contains(QStringLiteral("..")));
        return 0;
    }
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("a.zip"));
    {
        QFile f(zip);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(bytes);
    }
    QDir(work.path()).mkpath(QStringLiteral("app"));
    try {
        ArchiveInstaller(work.filePath(QStringLiteral("app"))).install(zip);
    }
    catch (const ArchiveError&) {
        // Refused archives write nothing; checked below like every other outcome.
    }
    // Only the archive itself may lie outside the program folder.
    QDirIterator it(work.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        check(path == zip || path == work.filePath(QStringLiteral("app")) ||
              path.startsWith(work.filePath(QStringLiteral("app/"))));
    }
    return 0;
}
