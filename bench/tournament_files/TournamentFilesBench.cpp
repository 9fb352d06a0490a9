// Saving and opening a large tournament file, each beside its floor measured in the same run on
// the same bytes: zlib deflating the database file into a file (save) and inflating that stream
// back into a file (open), with the checksum and the flush to disk a tournament file needs too.
// The open ends with the database connected again, so its floor adds that connect (the open does
// not restart the private server, and neither does its floor).
//
//     bench_tournament_files [competitions participants entries [rounds]]   (default 300 3000 10000 3)
#include "BenchServer.h"
#include "TournamentGenerator.h"
#include "common/SettingsStore.h"
#include "data/DataMod.h"
#include "data/TournamentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
// Times saving and opening a generated tournament over several rounds, beside plain zlib work on
// the same database. main points the settings at a temporary folder, starts the data module there
// and has the generator fill its database. Each round saves, disconnects, runs deflateFile,
// inflateFile and the archive writer alone, connects again and opens the file it has just saved.
// The order matters, since inflateFile reads what deflateFile wrote and the open needs this
// round's save. Quiet drops the feedback that TournamentFiles reports.
class Quiet : public TournamentFilesFeedback {
public:
    void busy(bool) override {}
    void statusText(const QString&) override {}
};

constexpr int chunk = 1 << 20;

// Both steps are needed: flush hands QFile's buffer to the system, and fsync waits until the
// system has written it to disk. fsync alone would miss bytes still held in the buffer.
bool flushed(QFile& f)
{
    return f.flush() && ::fsync(f.handle()) == 0;
}

// Raw deflate at the level the archive writer uses, with the CRC a ZIP entry carries.
bool deflateFile(const QString& from, const QString& to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Zeroed allocator fields make zlib use its own default memory functions.
    z_stream z{};
    // Negative window bits mean a bare deflate stream without zlib's header and trailer;
    // inflateFile has to pass the same value to read it.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray src(chunk, Qt::Uninitialized), dst(chunk, Qt::Uninitialized);
    uLong crc = crc32(0L, Z_NULL, 0);
    int flush = Z_NO_FLUSH;
    bool ok = true;
    do {
        const qint64 n = in.read(src.data(), src.size());
        if (n < 0) {
            ok = false;
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(src.constData()), static_cast<uInt>(n));
        // Decided after the read, so the last piece itself carries Z_FINISH: a file of 2.5 MiB
        // goes in as 1, 1 and 0.5 MiB, and the third ends the stream.
        flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(src.data());
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer means deflate may hold more, so it is called again with fresh
        // space. Space left over shows that the input of this piece is used up.
        do {
            z.next_out = reinterpret_cast<Bytef*>(dst.data());
            z.avail_out = static_cast<uInt>(dst.size());
            deflate(&z, flush);
            out.write(dst.constData(), dst.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    // An empty input leaves the CRC at its start value 0 and so counts as a failure.
    return ok && crc != 0 && flushed(out);
}

bool inflateFile(const QString& from, const QString& to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray src(chunk, Qt::Uninitialized), dst(chunk, Qt::Uninitialized);
    uLong crc = crc32(0L, Z_NULL, 0);
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        const qint64 n = in.read(src.data(), src.size());
        // The end of the file or a read error before the stream's end leaves r short of
        // Z_STREAM_END, and the function then returns false.
        if (n <= 0)
            break;
        z.next_in = reinterpret_cast<Bytef*>(src.data());
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(dst.data());
            z.avail_out = static_cast<uInt>(dst.size());
            r = inflate(&z, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END) {
                inflateEnd(&z);
                return false;
            }
            const qint64 have = dst.size() - z.avail_out;
            // Runs over the inflated bytes, as deflateFile's runs over the bytes read, so both
            // checksums cover the database's content and cost about the same.
            crc = crc32(crc, reinterpret_cast<const Bytef*>(dst.constData()), static_cast<uInt>(have));
            out.write(dst.constData(), have);
        } while (z.avail_out == 0);
    }
    inflateEnd(&z);
    return r == Z_STREAM_END && crc != 0 && flushed(out);
}

// An empty list gives 0. For an even count it takes the upper of the two middle values: of four
// rounds, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void line(const char* what, double ms, const char* floorWhat, double floorMs)
{
    std::printf("%-28s %9.1f ms   %-34s %9.1f ms   ratio %5.2f\n", what, ms, floorWhat, floorMs,
                floorMs > 0 ? ms / floorMs : 0);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // The program's name is a[0], so the three sizes count only when all are given; with one or
    // two arguments every size keeps its default. The rounds are a fourth argument and at least 1.
    const int competitions = a.size() > 3 ? a[1].toInt() : 300;
    const int participants = a.size() > 3 ? a[2].toInt() : 3000;
    const int entries = a.size() > 3 ? a[3].toInt() : 10000;
    const int rounds = std::max(1, a.size() > 4 ? a[4].toInt() : 3);

    QTemporaryDir tmp;
    // Comes before the writes below, so that they land in the run's own folder, and those come
    // before DataModuleCreate, which starts with them in place.
    SettingsStore::setDirectory(tmp.filePath(QStringLiteral("settings")));
    const QString dataDir = tmp.filePath(QStringLiteral("data/"));
    QDir().mkpath(dataDir);
    if (!CopyBaseDatabase(dataDir + QStringLiteral("NUVIK.FDB")))
        return 1;
    const int firstPort = BenchPortBase();
    SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu"), dataDir);
    SettingsStore::writeString(QStringLiteral("Firebird"), QStringLiteral("InstanceDir"),
                               tmp.filePath(QStringLiteral("instance")));
    SettingsStore::writeInt(QStringLiteral("Firebird"), QStringLiteral("FirstPort"), firstPort);
    SettingsStore::writeInt(QStringLiteral("Firebird"), QStringLiteral("LastPort"), firstPort + 27);

    TDataMod dm;
    dm.DataModuleCreate();
    if (dm.StartFailure) {
        std::fprintf(stderr, "the data module did not start\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    TournamentGenerator(dm.FBConnection).generate({competitions, participants, entries}, 4711);
    std::printf("%d competitions, %d participants, %d entries generated in %.1f s\n", competitions,
                participants, entries, t.nsecsElapsed() / 1e9);

    // Declared before files, which is given a reference to it, and therefore destroyed after it.
    Quiet quiet;
    TournamentFiles files(dm, quiet);
    const QString tur = tmp.filePath(QStringLiteral("Turnier.tur"));
    const QString deflated = tmp.filePath(QStringLiteral("floor.deflate"));
    const QString inflated = tmp.filePath(QStringLiteral("floor.fdb"));
    std::vector<double> save, open, deflateMs, inflateMs, writeMs, connectMs;
    for (int round = 0; round < rounds; ++round) {
        t.restart();
        if (!files.DatenSpeichern(tur)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        save.push_back(t.nsecsElapsed() / 1e6);

        // The floors read the database while nobody writes it.
        dm.DisConnecten(false);
        t.restart();
        if (!deflateFile(dm.DatabaseName, deflated))
            return 1;
        deflateMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!inflateFile(deflated, inflated))
            return 1;
        inflateMs.push_back(t.nsecsElapsed() / 1e6);
        // What the save is made of: the archive alone, and the connect after it.
        t.restart();
        // Goes to a file of its own, so the one saved above stays as it is for the open below.
        if (TournamentArchive::write(tmp.filePath(QStringLiteral("alone.tur")), dm.DatabaseName) !=
            TournamentArchive::Written)
            return 1;
        writeMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // Serves twice: it gives the connect time that the open's floor adds, and it brings the
        // database back before DatenOeffnen runs.
        if (!dm.Connecten())
            return 1;
        connectMs.push_back(t.nsecsElapsed() / 1e6);
        // Done between two timings, so removing a file as large as the database weighs on neither.
        QFile::remove(inflated);

        t.restart();
        if (files.DatenOeffnen(tur) != TournamentFiles::OpenResult::Opened) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
        open.push_back(t.nsecsElapsed() / 1e6);
    }

    const double mb = 1024.0 * 1024.0;
    std::printf("database %.1f MiB, tournament file %.1f MiB, raw deflate %.1f MiB; median of %d rounds\n",
                QFileInfo(dm.DatabaseName).size() / mb, QFileInfo(tur).size() / mb,
                QFileInfo(deflated).size() / mb, rounds);
    line("save (DatenSpeichern)", median(save), "floor: deflate", median(deflateMs));
    // The medians are taken separately, so their sum need not match a single round: archives of
    // 10, 20 and 30 ms with connects of 3, 1 and 2 ms give 22, though the rounds took 13, 21 and
    // 32.
    std::printf("%-28s %9.1f ms   (archive alone %.1f ms, connect %.1f ms)\n", "  of which",
                median(writeMs) + median(connectMs), median(writeMs), median(connectMs));
    line("open (DatenOeffnen)", median(open), "floor: inflate + connect",
         median(inflateMs) + median(connectMs));
    // Only printed for the reader; a ratio above the target does not change the exit code.
    std::printf("targets: save <= 1.5 x deflate, open <= 1.5 x (inflate + connect)\n");
    return 0;
}
