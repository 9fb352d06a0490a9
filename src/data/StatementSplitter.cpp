/*
 * Scans script text character by character and carries the unfinished statement, an open quote and
 * an open block comment from one addLine() call to the next. The order of the branches matters:
 * comment and quote state are tested first, so a terminator counts only outside both. After the
 * last line, finish() hands over a statement that had no terminator.
 */
#include "data/StatementSplitter.h"

void StatementSplitter::complete(QStringList& out)
{
    // Without this test, ";;" would yield an empty statement.
    if (m_meaningful)
        out << m_current.trimmed();
    m_current.clear();
    m_meaningful = false;
}

QStringList StatementSplitter::addLine(const QString& line)
{
    QStringList out;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (m_inBlockComment) {
            const qsizetype end = line.indexOf(QStringLiteral("*/"), i);
            if (end < 0) {
                i = n;
            }
            else {
                m_inBlockComment = false;
                i = end + 2;
            }
        }
        else if (!m_quote.isNull()) {
            // Inside quotes a doubled quote stays inside; the text may run over several lines.
            m_current += c;
            ++i;
            if (c == m_quote) {
                // With 'a'';b' the second quote is taken here, so the semicolon stays text.
                if (i < n && line.at(i) == m_quote) {
                    m_current += c;
                    ++i;
                }
                else {
                    m_quote = QChar();
                }
            }
        }
        else if (c == u'\'' || c == u'"') {
            m_quote = c;
            m_meaningful = true;
            m_current += c;
            ++i;
        }
        else if (c == u'-' && i + 1 < n && line.at(i + 1) == u'-') {
            i = n;
        }
        else if (c == u'/' && i + 1 < n && line.at(i + 1) == u'*') {
            m_inBlockComment = true;
            // The comment still separates what stands before and after it.
            if (!m_current.isEmpty() && !m_current.back().isSpace())
                m_current += u' ';
            i += 2;
        }
        else if (!m_terminator.isEmpty() && QStringView(line).mid(i).startsWith(m_terminator)) {
            complete(out);
            i += m_terminator.size();
        }
        else {
            if (!c.isSpace())
                m_meaningful = true;
            // Blanks before a statement begins are not kept.
            if (m_meaningful || !m_quote.isNull())
                m_current += c;
            ++i;
        }
    }
    // The line end separates words on neighbouring lines and keeps the break inside quoted text.
    if (m_meaningful || !m_quote.isNull())
        m_current += u'\n';
    return out;
}

QStringList StatementSplitter::finish()
{
    QStringList out;
    complete(out);
    // complete() leaves the quote alone, so an unclosed one must be cleared here before the next
    // script.
    m_quote = QChar();
    m_inBlockComment = false;
    return out;
}
