// A NeOn interface file is whatever the office downloads or is sent. Besides the sanitizers, the
// checks below catch a reader that fails without naming a line, lets a line grow past its limit,
// or reads values that do not come back when they are written out and read again.
#include "NeonWriter.h"
#include "administration/NeonReader.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool linesFit(const QByteArray& bytes)
{
    for (const QByteArray& line : bytes.split('\n'))
        if (QString::fromUtf8(line).size() > NeonReader::MaxLineLength)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    NeonFile file;
    try {
        file = NeonReader::read(bytes);
    }
    catch (const NeonFormatError& e) {
        check(e.line() >= 1);
        check(e.message().startsWith(QStringLiteral("Zeile %1: ").arg(e.line())));
        return 0;
    }
    check(file.version >= 1);
    for (const NeonCutLine& c : file.cutLines)
        check(c.length > NeonReader::MaxLineLength);
    for (const auto& list : file.participants)
        for (const NeonParticipant& p : list)
            check(p.bemerkung.size() <= NeonReader::MaxLineLength);

    // Written out, the values read back to the same file (dates and amounts written in their
    // normal form may lengthen a line; such files are left out).
    const QByteArray written = NeonWriter::write(file);
    if (!linesFit(written))
        return 0;
    const QByteArray again = NeonWriter::write(NeonReader::read(written));
    check(again == written);
    return 0;
}
