// Reading a large update script: a base-data script of 100 MB (comment lines and INSERTs) cut into
// statements as the update reader does, beside the floor of reading the same file in chunks.
// Prints the time of both and the process's peak memory after each: the reader must not hold the
// file, a block or the comments.
//
//   bench_schema_script [megabytes, default 100]
#include "data/ScriptReader.h"
#include "data/StatementSplitter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {
long PeakKiB()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}
} // namespace

int main(int argc, char** argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nuvik166.upd"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("Grunddaten\n166\n");
        const QByteArray comment = "-- Vereine, Pferde und Longenfuehrer des Landesverbands ...........\n";
        const QByteArray insert =
            "INSERT INTO PFERDE (ID, NAME, FN_NUMMER) VALUES (1, 'Pferd ''Nr.'' 1', 'DE 123');\n";
        qint64 written = 0;
        for (int i = 0; written < qint64(megabytes) * 1024 * 1024; ++i) {
            const QByteArray& line = i % 4 == 3 ? insert : comment;
            f.write(line);
            written += line.size();
        }
    }
    const long before = PeakKiB();

    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        while (!f.atEnd())
            bytes += f.read(64 * 1024).size();
    }
    const double floorMs = static_cast<double>(t.elapsed());
    const long floorPeak = PeakKiB();

    t.restart();
    ScriptReader reader;
    if (!reader.open(path))
        return 1;
    StatementSplitter splitter;
    QString line;
    qint64 statements = 0;
    qsizetype longest = 0;
    while (reader.nextLine(line))
        for (const QString& s : splitter.addLine(line)) {
            ++statements;
            longest = std::max(longest, s.size());
        }
    statements += splitter.finish().size();
    const double readMs = static_cast<double>(t.elapsed());
    const long readPeak = PeakKiB();

    std::printf("script of %.0f MiB, %d lines, %lld statements (longest %lld characters)\n",
                bytes / 1048576.0, reader.lineCount(), static_cast<long long>(statements),
                static_cast<long long>(longest));
    std::printf("floor (reading the file in 64 KiB chunks): %.0f ms, peak memory %.1f MiB\n", floorMs,
                floorPeak / 1024.0);
    std::printf(
        "update reader (encoding, lines, statements, comments dropped): %.0f ms, peak memory %.1f MiB "
        "(%.1f MiB before reading)\n",
        readMs, readPeak / 1024.0, before / 1024.0);
    return 0;
}
