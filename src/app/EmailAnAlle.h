#pragma once

#include <QStringList>
#include <QUrl>

// "E-Mail an alle Ansprechpartner": the contact addresses of all participants as one mail link
// for the user's mail program.
namespace EmailAnAlle {
extern const QString Sql;

// The addresses as stored: each taken from behind its first ":" ("mailto:anna@example.org"),
// trimmed; an address that is not a plain mail address (blanks, several "@", separators,
// characters that would add header fields to the link) is left out; each address once, in
// the order given, compared without regard to case.
QStringList Adressen(const QStringList& gespeichert);

// "mailto:" with the addresses joined by "; ", percent-encoded, so no stored text can add
// a subject, a body or further recipients to the link.
QUrl MailtoUrl(const QStringList& adressen);
} // namespace EmailAnAlle
