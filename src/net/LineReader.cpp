/*
 * Collects received bytes until a line feed completes a line, carrying an unfinished or over-long
 * line from one Append call to the next.
 */
#include "net/LineReader.h"

LineReader::LineReader(int maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

QStringList LineReader::Append(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            if (!m_skipping) {
                m_buffer.append(bytes.constData() + start, bytes.size() - start);
                if (m_buffer.size() > m_maxLineBytes) {
                    // With a limit of 4, "abcdef" is discarded here and counted once; a later
                    // "gh\nok\n" then yields only "ok".
                    m_buffer.clear();
                    m_skipping = true;
                    ++m_dropped;
                }
            }
            break;
        }
        if (m_skipping) {
            m_skipping = false; // the end of the over-long line: the next one is read again
        }
        else {
            m_buffer.append(bytes.constData() + start, lf - start);
            // Checked on the joined buffer, so a CR and LF split between two calls still count as
            // one line end.
            if (m_buffer.endsWith('\r'))
                m_buffer.chop(1);
            if (m_buffer.size() > m_maxLineBytes)
                ++m_dropped;
            else
                lines.append(QString::fromUtf8(m_buffer));
            m_buffer.clear();
        }
        start = lf + 1;
    }
    return lines;
}
