#pragma once

#include <QString>

#include <functional>

// The tournament file (".tur"): a ZIP archive with exactly two deflated entries, "Version.id"
// ("[Version]" and the format version, CR LF) and "NUVIK.FDB" (the Firebird database, byte for
// byte). A tournament file comes from anywhere, so reading treats it as outside input: only the
// two fixed entry names are looked at, their names never become paths, the database is streamed
// to an owner-only file of our choosing, bounded by its declared size and by the free disk space,
// and checked before anyone uses it.
//
//     TournamentArchive::write(target, dataDir + "NUVIK.FDB");   // beside target, then renamed
//     QString version;
//     if (TournamentArchive::readVersion(file, version)) ...     // "9.x", "8.x", ...
//     auto x = TournamentArchive::extractDatabase(file, dataDir);
//     if (x.result == TournamentArchive::Extracted) ...rename x.file over the working database...
namespace TournamentArchive {

extern const QString VersionEntry;  // "Version.id"
extern const QString DatabaseEntry; // "NUVIK.FDB"
extern const QString CurrentFormat; // "9.x"

enum class Format { Current, Older, Unknown };
// "9.x" current; "8.x" and "7.x" older (migration); anything else unknown.
Format formatOf(const QString& versionLine);

enum WriteResult {
    Written,            // the target now holds the new archive
    DatabaseUnreadable, // the database file could not be opened for reading; nothing changed
    WriteFailed,        // the archive could not be written or put in place; the target is as it was
};

// Writes the archive next to target and renames it over target only once it is complete and on
// disk, so the previous file survives an interrupted save. A new file gets the usual permissions
// of the user's files; an existing one keeps its own. progress, when given, is called as the
// archive grows.
WriteResult write(const QString& target, const QString& databaseFile,
                  const std::function<void()>& progress = {});
// The beginning of the names of the files a save to target writes beside it until it is done.
QString partialPrefix(const QString& target);

// The second line of "Version.id" (empty when it has none). False when the archive cannot be
// opened or has no readable "Version.id".
bool readVersion(const QString& archive, QString& versionLine);

enum ExtractResult {
    Extracted,  // file holds a complete copy of the database entry
    NoDatabase, // the archive has no "NUVIK.FDB"
    TooLarge,   // the entry does not fit on the disk of the folder
    Damaged,    // the entry's data is broken (checksum, length, compression)
    Failed,     // the archive or the target file could not be opened or written
};
struct Extraction {
    ExtractResult result = Failed;
    QString file;    // the extracted file (only with Extracted); the caller renames or removes it
    qint64 size = 0; // what the entry declares it unpacks to
    qint64 free = 0; // what the folder's disk may take (its free space less a reserve)
};
// Free bytes on the file system of a folder (a seam for tests).
using FreeSpace = std::function<qint64(const QString& folder)>;
qint64 freeSpaceOf(const QString& folder);
// Streams "NUVIK.FDB" into a new owner-only file in folder. The entry's first page must be a
// database header that fits the size the entry declares, and that size must fit on the disk,
// before anything is written. A failed extraction leaves nothing.
Extraction extractDatabase(const QString& archive, const QString& folder,
                           const FreeSpace& freeSpace = freeSpaceOf);

// True when file starts with a Firebird database header page of the given on-disk structure
// (major ODS version; 12 is what this server writes, 11 and 10 the older servers) and its length
// is a whole number of pages. odsMajor 0 accepts any of them. A database of this server's
// structure must also be in its normal state (no backup lock, no shadow) and name no secondary
// or difference file, which the server would open beside it.
bool isFirebirdDatabase(const QString& file, int odsMajor = 0);
// The same for the first bytes of a database (at least 1024, or the whole header page) and the
// size of the whole file.
bool isDatabaseHeader(const QByteArray& head, qint64 fileSize, int odsMajor = 0);

} // namespace TournamentArchive
