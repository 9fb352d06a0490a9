#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>

// Reads an update script line by line in bounded memory, whatever its size: a byte-order mark
// chooses UTF-8 or UTF-16; without one the text is UTF-8 when the whole file is valid UTF-8,
// else Windows-1252. Lines end with CR LF, LF or CR; a last line break starts no empty line.
//
//     ScriptReader r;
//     if (r.open(path)) { QString line; while (r.nextLine(line)) ... }
class ScriptReader {
public:
    // Opens the file, decides its encoding and counts its lines (one pass over the file).
    bool open(const QString& path);
    int lineCount() const { return m_lineCount; }
    // The next line without its line end; false after the last one.
    bool nextLine(QString& line);

private:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };
    bool rewind();
    // Decodes the next chunk into m_pending; false at the end of the file.
    bool readChunk();

    QFile m_file;
    Encoding m_encoding = Encoding::Utf8;
    qint64 m_start = 0; // after the byte-order mark
    QStringDecoder m_decoder;
    QString m_pending;
    qsizetype m_pos = 0;
    bool m_eof = false;
    int m_lineCount = 0;
};
