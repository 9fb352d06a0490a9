#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The aids while the office types a participant: a capital first letter, the century of a
// two-digit year, and the completion of club and line-up names from a list.
namespace Eingabehilfen {

// The first character upper-cased when the option is on and the text is not empty.
QString GrossAnfang(const QString& text, bool option);

// A typed year of exactly two digits gets its century when the option is on: above 49 "19",
// otherwise "20" (87 -> 1987, 49 -> 2049); any other text stays as typed.
QString Jahrgang(const QString& text, bool option);

// Keys that start a completion: letters A-Z, a-z and the umlauts Ä Ö Ü ä ö ü; for club names
// also the blank and the digits.
bool IstNamensTaste(int keyCode);
bool IstVereinsTaste(int keyCode);

// The first entry of list that begins with typed (compared in upper case over the typed
// length); none when typed is empty or nothing matches. The caller puts the whole entry into
// the field and selects what follows the typed characters.
std::optional<QString> Vervollstaendigen(const QString& typed, const QStringList& list);

// A federation number as the office types it: a whole number of up to 64 bits; none for empty
// text or anything else.
std::optional<qint64> FnNummer(const QString& text);

} // namespace Eingabehilfen
