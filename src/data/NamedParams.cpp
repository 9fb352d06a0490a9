/*
 * Walks the SQL once from left to right. Quoted text and comments go to the result whole, a named
 * parameter becomes one question mark, and other characters are copied singly. The index i marks
 * the first character not yet consumed, so a branch must move it forward or the loop would not
 * end.
 */
#include "data/NamedParams.h"

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

ParsedSql ParseNamedParams(const QString& sql)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or identifier; a doubled quote inside stands for one.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For 'a''b' the doubled quote at 2 and 3 is jumped over, j stops at 5 and six
            // characters are copied. Without a closing quote j reaches n, and qMin keeps the end
            // inside the text.
            copyUntil(qMin(j + 1, n));
        }
        else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(eol < 0 ? n : eol);
        }
        else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(end < 0 ? n : end + 2);
        }
        else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1]) &&
                 (i == 0 || !isNameChar(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A repeated name is added again, which keeps names in step with the question marks.
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
        }
        else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}
