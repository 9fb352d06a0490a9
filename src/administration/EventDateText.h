#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The locale whose month names the event's date text uses: the user's (the program's default
// locale), or German where the user has chosen no language (the C or POSIX locale of a machine
// set up without one), as the printouts around the text are German.
QLocale DateTextLocale(const QLocale& user = QLocale());

// The event's dates as one text for printouts and the status line: "05. Juli 2025",
// "05. / 06. Juli 2025", "31. Mai / 01. Juni 2025", "05. - 07. Juli 2025",
// "30. Juni - 02. Juli 2025". Month names follow the locale. Days come with a leading zero,
// or without one (the NeOn import's texts). An invalid date gives a null text.
enum class DayDigits { LeadingZero, Plain };
QString EventDateText(const QDate& von, const QDate& bis, DayDigits digits = DayDigits::LeadingZero,
                      const QLocale& locale = DateTextLocale());
