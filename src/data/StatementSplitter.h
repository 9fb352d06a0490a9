#pragma once

#include <QString>
#include <QStringList>

// Cuts script text, fed line by line, into statements at the terminator, outside quoted text and
// identifiers. Comments ("--" to the end of the line, "/* ... */") are dropped as they are read:
// they never reach the database and never make a statement longer.
class StatementSplitter {
public:
    void setTerminator(const QString& terminator) { m_terminator = terminator; }
    QString terminator() const { return m_terminator; }
    // Adds one line (without its line end) and returns the statements it completed.
    QStringList addLine(const QString& line);
    // What is left as a last statement (none when it is blank); the splitter is empty afterwards.
    QStringList finish();
    // No statement is begun (only blanks, or nothing, since the last terminator).
    bool empty() const { return !m_meaningful && m_quote.isNull() && !m_inBlockComment; }
    // Characters held for the statement being read.
    qsizetype pending() const { return m_current.size(); }

private:
    void complete(QStringList& out);

    QString m_terminator = QStringLiteral(";");
    QString m_current;
    bool m_meaningful = false;
    QChar m_quote; // the open quote, or none
    bool m_inBlockComment = false;
};
