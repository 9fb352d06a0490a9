/*
 * Turns the stored contact addresses into a clean list without duplicates and then into one mailto
 * link.
 */
#include "app/EmailAnAlle.h"

#include <QRegularExpression>

namespace EmailAnAlle {
const QString Sql = QStringLiteral("SELECT distinct Email FROM Daten where Email <> ''");

QStringList Adressen(const QStringList& gespeichert)
{
    // local@domain.tld, without blanks, quotes, brackets, separators or URL delimiters.
    static const QRegularExpression gueltig(QStringLiteral(
        "^[^\\s@<>()\\[\\],;:\"\\\\?&#%]+@[^\\s@<>()\\[\\],;:\"\\\\?&#%]+\\.[^\\s@<>()\\[\\],;:"
        "\"\\\\?&#%.]+$"));
    QStringList adressen;
    QStringList schluessel;
    for (const QString& g : gespeichert) {
        const qsizetype colon = g.indexOf(u':');
        const QString a = (colon < 0 ? g : g.mid(colon + 1)).trimmed();
        if (!gueltig.match(a).hasMatch())
            continue;
        // The folded form serves for comparison alone; the list keeps the spelling that came
        // first.
        const QString key = a.toCaseFolded();
        if (schluessel.contains(key))
            continue;
        schluessel << key;
        adressen << a;
    }
    return adressen;
}

QUrl MailtoUrl(const QStringList& adressen)
{
    // "@" stays readable, while the separator "; " becomes %3B%20. As the text is now encoded, the
    // URL is built with fromEncoded, so the percent signs are not encoded a second time.
    const QByteArray liste = QUrl::toPercentEncoding(adressen.join(QStringLiteral("; ")), "@");
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + liste, QUrl::StrictMode);
}
} // namespace EmailAnAlle
