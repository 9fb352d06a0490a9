/*
 * Checks the texts and menu states derived from scoring data: the lines that describe one result,
 * the sound file name for a mark, and the swap items open to a judge count. The inputs are built
 * in place and compared with complete expected strings, so wording, order and number format are
 * all fixed. The result lines are expected with a decimal comma, which is why that test sets a
 * German default locale first.
 */
#include "scoring/ErgebnisAusgabe.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {
// The default QLocale is shared by the whole process, so it is changed only for the lifetime of
// this object. The destructor sets the C locale, not whatever default was in force before.
struct GermanLocale {
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};
} // namespace

TEST(ErgebnisChatZeilen, ThreeJudgesGiveThreeJudgeLinesInTheRuleSetsWords)
{
    GermanLocale german;
    ErgebnisEintrag e;
    e.artId = 3;
    e.istFEI = true;
    e.VORNAME = QStringLiteral("Anna");
    e.NAME = QStringLiteral("Öhler");
    e.VORNAME2 = QStringLiteral("Ben");
    e.NAME2 = QStringLiteral("Kurz");
    e.richterAnzahl = 3;
    // Six marks are stored but only the first richterAnzahl of them may appear, so the three 9s
    // must not show up in the lines.
    e.endnote = {7.25, 6.1234, 8, 9, 9, 9};
    e.ergebnis = 7.1245;
    EXPECT_EQ(ErgebnisChatZeilen(e),
              (QStringList{QStringLiteral("Pas-de-Deux: Anna Öhler / Ben Kurz"),
                           QStringLiteral("Judge Table A: 7,250"), QStringLiteral("Judge Table B: 6,123"),
                           QStringLiteral("Judge Table C: 8,000"), QStringLiteral("Total: 7,125")}));

    // The same entry is reused: the names stay filled, yet kind 1 shows GRUPPE instead. Clearing
    // istFEI changes the judge and total labels, and 1234.5 must come out without a thousands
    // separator.
    e.artId = 1;
    e.istFEI = false;
    e.GRUPPE = QStringLiteral("RV Nord I");
    e.richterAnzahl = 1;
    e.ergebnis = 1234.5;
    EXPECT_EQ(ErgebnisChatZeilen(e),
              (QStringList{QStringLiteral("Team: RV Nord I"), QStringLiteral("Richter A: 7,250"),
                           QStringLiteral("Endnote: 1234,500")}));
    e.artId = 2;
    EXPECT_EQ(ErgebnisChatZeilen(e).first(), QStringLiteral("Name: Anna Öhler"));
}

TEST(SoundDateiName, EveryTenthNamesItsOwnFile)
{
    for (int i = 0; i <= 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SoundDateiName(i / 10.0), QString::number(i) + QStringLiteral(".wav"));
        // In binary, 3 * 0.1 is slightly above 3 / 10.0, yet both must give 3.wav.
        EXPECT_EQ(SoundDateiName(i * 0.1), QString::number(i) + QStringLiteral(".wav"));
    }
}

TEST(TauschenAktualisieren, SwapItemsPerJudgeCountTabAndWorkplace)
{
    struct Fall {
        int anzahl, tab;
        bool normal;
        bool menue;
        const char* items; // A..F, x enabled
    };
    // A judge is not offered a swap with itself: with two judges, tab 1 opens only B and tab 2
    // only A. With normal false everything is off, even for six judges.
    const Fall faelle[] = {
        {1, 1, true, false, "------"}, {2, 1, true, true, "-x----"}, {2, 2, true, true, "x-----"},
        {3, 2, true, true, "x-x---"},  {6, 4, true, true, "xxx-xx"}, {6, 4, false, false, "------"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.anzahl << " judges, tab " << f.tab << ", normal " << f.normal);
        const auto z = TauschenAktualisieren(f.anzahl, f.tab, f.normal);
        EXPECT_EQ(z.notenTauschen, f.menue);
        QString items;
        for (bool on : z.richter)
            items += on ? QLatin1Char('x') : QLatin1Char('-');
        EXPECT_EQ(items, QString::fromLatin1(f.items));
    }
}
