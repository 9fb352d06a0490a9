#include "data/ScriptReader.h"

namespace {
constexpr qint64 chunkBytes = 64 * 1024;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
QString decodeWindows1252(const QByteArray& bytes)
{
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return text;
}
} // namespace

bool ScriptReader::open(const QString& path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = m_file.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8;
        m_start = 3;
    }
    else if (head.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16LE;
        m_start = 2;
    }
    else if (head.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16BE;
        m_start = 2;
    }
    else {
        // Valid UTF-8 from start to end, or the old code page: only the whole file can tell.
        QStringDecoder probe(QStringDecoder::Utf8);
        while (!m_file.atEnd()) {
            const QString decoded = probe.decode(m_file.read(chunkBytes)); // decoding happens on conversion
            if (probe.hasError())
                break;
        }
        m_encoding = probe.hasError() ? Encoding::Windows1252 : Encoding::Utf8;
    }
    if (!rewind())
        return false;
    QString line;
    int count = 0;
    while (nextLine(line))
        ++count;
    m_lineCount = count;
    return rewind();
}

bool ScriptReader::rewind()
{
    if (!m_file.seek(m_start))
        return false;
    switch (m_encoding) {
    case Encoding::Utf16LE:
        m_decoder = QStringDecoder(QStringDecoder::Utf16LE);
        break;
    case Encoding::Utf16BE:
        m_decoder = QStringDecoder(QStringDecoder::Utf16BE);
        break;
    default:
        m_decoder = QStringDecoder(QStringDecoder::Utf8);
        break;
    }
    m_pending.clear();
    m_pos = 0;
    m_eof = false;
    return true;
}

bool ScriptReader::readChunk()
{
    if (m_eof)
        return false;
    const QByteArray bytes = m_file.read(chunkBytes);
    if (bytes.isEmpty()) {
        m_eof = true;
        return false;
    }
    // What was read already goes, so the buffer holds one line and one chunk at most.
    m_pending.remove(0, m_pos);
    m_pos = 0;
    m_pending +=
        m_encoding == Encoding::Windows1252 ? decodeWindows1252(bytes) : QString(m_decoder.decode(bytes));
    return true;
}

bool ScriptReader::nextLine(QString& line)
{
    qsizetype scanned = 0; // characters after m_pos known to hold no line end
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = m_pos + scanned; i < m_pending.size(); ++i) {
            const QChar c = m_pending.at(i);
            if (c == u'\n' || c == u'\r') {
                end = i;
                break;
            }
        }
        // A CR at the end of what was read may be the first half of CR LF.
        if (end >= 0 && !(m_pending.at(end) == u'\r' && end + 1 == m_pending.size() && !m_eof)) {
            line = m_pending.mid(m_pos, end - m_pos);
            m_pos = end + 1;
            if (m_pending.at(end) == u'\r' && m_pos < m_pending.size() && m_pending.at(m_pos) == u'\n')
                ++m_pos;
            return true;
        }
        scanned = (end >= 0 ? end : m_pending.size()) - m_pos;
        if (!readChunk()) {
            if (m_pos >= m_pending.size())
                return false;
            if (end >= 0)
                continue; // the CR was the last character of the file
            line = m_pending.mid(m_pos);
            m_pos = m_pending.size();
            return true;
        }
    }
}
