/*
 * Turns an entry's result into text for chat, print-out and sound files, and decides which judge
 * swaps are offered. ErgebnisChatZeilen builds on ErgebnisName and ErgebnisZahl, so names and
 * numbers look the same wherever these are used. Nothing is stored between calls.
 */
#include "scoring/ErgebnisAusgabe.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString ErgebnisZahl(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 3);
}

QString ErgebnisName(const ErgebnisEintrag& e)
{
    switch (e.artId) {
    case 1:
        return e.GRUPPE;
    case 3:
        return e.VORNAME + QLatin1Char(' ') + e.NAME + QStringLiteral(" / ") + e.VORNAME2 + QLatin1Char(' ') +
               e.NAME2;
    // Any artId other than 1 and 3 is treated as a single vaulter.
    default:
        return e.VORNAME + QLatin1Char(' ') + e.NAME;
    }
}

QStringList ErgebnisChatZeilen(const ErgebnisEintrag& e)
{
    QStringList lines;
    switch (e.artId) {
    case 1:
        lines << QStringLiteral("Team: ") + ErgebnisName(e);
        break;
    case 3:
        lines << QStringLiteral("Pas-de-Deux: ") + ErgebnisName(e);
        break;
    default:
        lines << QStringLiteral("Name: ") + ErgebnisName(e);
        break;
    }
    const QString richter = e.istFEI ? QStringLiteral("Judge Table ") : QStringLiteral("Richter ");
    // The limit of 6 protects the endnote array; p = 3 gives the letter C and reads index 2, and
    // without judges only the name and the total remain.
    for (int p = 1; p <= std::min(e.richterAnzahl, 6); ++p)
        lines << richter + QChar(QLatin1Char('A' + p - 1)) + QStringLiteral(": ") +
                     ErgebnisZahl(e.endnote[static_cast<std::size_t>(p - 1)]);
    lines << (e.istFEI ? QStringLiteral("Total: ") : QStringLiteral("Endnote: ")) + ErgebnisZahl(e.ergebnis);
    return lines;
}

QString SoundDateiName(double value)
{
    // No padding or separator is added: 10.0 becomes "100.wav" and 0.5 becomes "5.wav".
    return QString::number(std::lround(value * 10)) + QStringLiteral(".wav");
}

TauschenZustand TauschenAktualisieren(int richterAnzahl, int selectedPosition, bool normalerArbeitsplatz)
{
    TauschenZustand z;
    z.notenTauschen = richterAnzahl > 1 && normalerArbeitsplatz;
    for (int x = 1; x <= 6; ++x)
        z.richter[static_cast<std::size_t>(x - 1)] =
            richterAnzahl >= std::max(2, x) && x != selectedPosition && normalerArbeitsplatz;
    return z;
}
