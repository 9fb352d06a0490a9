/*
 * Stateless helpers for text fields: two rewrite a typed text, two classify key codes, one looks
 * up a completion and one parses a number. With the option off, the rewriting ones return the text
 * unchanged.
 */
#include "administration/Eingabehilfen.h"

namespace Eingabehilfen {

QString GrossAnfang(const QString& text, bool option)
{
    if (!option || text.isEmpty())
        return text;
    QString result = text;
    result[0] = result.at(0).toUpper();
    return result;
}

QString Jahrgang(const QString& text, bool option)
{
    if (!option || text.size() != 2 || !text.at(0).isDigit() || !text.at(1).isDigit())
        return text;
    const int year = text.toInt();
    return (year > 49 ? QStringLiteral("19") : QStringLiteral("20")) + text;
}

bool IstNamensTaste(int keyCode)
{
    // The codes are the Latin-1 values of the letters; ß (223) is not among them.
    return (keyCode >= 65 && keyCode <= 90) || (keyCode >= 97 && keyCode <= 122) || keyCode == 196 ||
           keyCode == 214 || keyCode == 220 || keyCode == 228 || keyCode == 246 || keyCode == 252;
}

bool IstVereinsTaste(int keyCode)
{
    return keyCode == 32 || (keyCode >= 48 && keyCode <= 57) || IstNamensTaste(keyCode);
}

std::optional<QString> Vervollstaendigen(const QString& typed, const QStringList& list)
{
    if (typed.isEmpty())
        return std::nullopt;
    const QString upper = typed.toUpper();
    for (const QString& entry : list) {
        // The entry is returned in the list's own spelling: "rv" finds "RV Nord", and list order
        // decides between several matches.
        if (entry.size() >= typed.size() && entry.left(typed.size()).toUpper() == upper)
            return entry;
    }
    return std::nullopt;
}

std::optional<qint64> FnNummer(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are dropped, so " 123 " gives 123, while "12a" gives none.
    const qint64 nr = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return nr;
}

} // namespace Eingabehilfen
