#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts a byte stream into text lines: a line ends at a line feed, a carriage return before it is
// dropped, the bytes are UTF-8. A line longer than the limit is dropped whole, up to its line
// feed, so a peer that never ends a line cannot make the buffer grow without bound.
class LineReader {
public:
    explicit LineReader(int maxLineBytes);

    // Adds received bytes and returns the lines they completed.
    QStringList Append(const QByteArray& bytes);
    // Bytes of an unfinished line held back.
    qsizetype Pending() const { return m_buffer.size(); }
    // Lines dropped because they were too long.
    int Dropped() const { return m_dropped; }

private:
    int m_maxLineBytes;
    QByteArray m_buffer;
    bool m_skipping = false;
    int m_dropped = 0;
};
