// The widget-free aids of the participants window: text entry rules, completion, federation
// numbers, and the line-up's sort and swap.
#include "administration/Eingabehilfen.h"
#include "administration/GruppenAufstellung.h"
#include "administration/TeilnehmerDaten.h"

#include <gtest/gtest.h>

using Zeilen = GruppenAufstellung::Zeilen;
using V = GruppenAufstellung::Voltigierer;

// The rewrite applies to text of exactly two digits and only with the option on; one digit, a full
// year, letters or a mix such as "8a" come back as typed.
TEST(Eingabehilfen, TwoDigitYearsGetTheirCenturyAndOtherTextStays)
{
    struct Case {
        const char* typed;
        bool option;
        const char* stored;
    };
    // The century turns between 49 and 50: "49" becomes 2049, "50" becomes 1950, and "00" counts
    // as 2000.
    const Case cases[] = {{"87", true, "1987"}, {"49", true, "2049"},   {"50", true, "1950"},
                          {"00", true, "2000"}, {"1987", true, "1987"}, {"ab", true, "ab"},
                          {"8", true, "8"},     {"8a", true, "8a"},     {"87", false, "87"}};
    for (const Case& c : cases)
        EXPECT_EQ(Eingabehilfen::Jahrgang(QString::fromUtf8(c.typed), c.option), QString::fromUtf8(c.stored))
            << c.typed << " option " << c.option;
}

TEST(Eingabehilfen, FirstLetterIsUpperCasedOnlyWithTheOption)
{
    EXPECT_EQ(Eingabehilfen::GrossAnfang(QStringLiteral("müller"), true), QStringLiteral("Müller"));
    // Only the first letter changes, umlauts included; the "m" of the second word stays small.
    EXPECT_EQ(Eingabehilfen::GrossAnfang(QStringLiteral("über mich"), true), QStringLiteral("Über mich"));
    EXPECT_EQ(Eingabehilfen::GrossAnfang(QStringLiteral("müller"), false), QStringLiteral("müller"));
    EXPECT_EQ(Eingabehilfen::GrossAnfang(QString(), true), QString());
}

TEST(Eingabehilfen, CompletionTakesTheFirstEntryStartingWithTheTypedTextInAnyCase)
{
    // The order of the list matters: "rv n" fits both the first and the third entry, and the first
    // one wins.
    const QStringList clubs{QStringLiteral("RV Nord"), QStringLiteral("RFV Süd"),
                            QStringLiteral("rv nordheim")};
    EXPECT_EQ(Eingabehilfen::Vervollstaendigen(QStringLiteral("rv n"), clubs), QStringLiteral("RV Nord"));
    // One letter more rules out "RV Nord", so the search goes on to the third entry. The result
    // has the list's spelling, not the typed one.
    EXPECT_EQ(Eingabehilfen::Vervollstaendigen(QStringLiteral("RV Nordh"), clubs),
              QStringLiteral("rv nordheim"));
    EXPECT_EQ(Eingabehilfen::Vervollstaendigen(QStringLiteral("rfv s"), clubs), QStringLiteral("RFV Süd"));
    EXPECT_FALSE(Eingabehilfen::Vervollstaendigen(QStringLiteral("X"), clubs));
    // Empty text is a prefix of every entry, so it has to be excluded expressly, or an empty field
    // would fill itself with the first club.
    EXPECT_FALSE(Eingabehilfen::Vervollstaendigen(QString(), clubs));
    // Blanks and digits continue a club name, not a surname.
    EXPECT_TRUE(Eingabehilfen::IstVereinsTaste(' '));
    EXPECT_TRUE(Eingabehilfen::IstVereinsTaste('7'));
    EXPECT_FALSE(Eingabehilfen::IstNamensTaste('7'));
    EXPECT_TRUE(Eingabehilfen::IstNamensTaste(0xDC)); // Ü
    EXPECT_FALSE(Eingabehilfen::IstVereinsTaste('-'));
}

TEST(Eingabehilfen, FederationNumbersAreSixtyFourBit)
{
    // This number is above 2147483647, the largest signed 32-bit value, so a plain int on the way
    // would spoil it.
    EXPECT_EQ(Eingabehilfen::FnNummer(QStringLiteral("3000000001")), 3000000001LL);
    EXPECT_EQ(Eingabehilfen::FnNummer(QStringLiteral("9223372036854775807")), 9223372036854775807LL);
    // One more than the largest signed 64-bit value gives no number, rather than a wrapped or
    // clipped one.
    EXPECT_FALSE(Eingabehilfen::FnNummer(QStringLiteral("9223372036854775808")));
    EXPECT_FALSE(Eingabehilfen::FnNummer(QStringLiteral("12a")));
    EXPECT_FALSE(Eingabehilfen::FnNummer(QString()));
}

namespace {
// Fills the first rows with values that tell their origin: row 2 holds N2, V2, 2001 and 1002. The
// rest stay empty. The count must not exceed the twelve rows, as the index is not checked here.
Zeilen lineUp(int filled)
{
    Zeilen z{};
    for (int i = 0; i < filled; ++i)
        z[i] = V{QStringLiteral("N%1").arg(i + 1), QStringLiteral("V%1").arg(i + 1), QStringLiteral("2001"),
                 QVariant(qlonglong(1000 + i + 1))};
    return z;
}
// Puts the whole line-up into one string, so a single comparison covers the order and the gaps:
// three filled rows give "N1 N2 N3" and nine dashes.
QString names(const Zeilen& z)
{
    QStringList s;
    for (const V& v : z)
        s << (v.leer() ? QStringLiteral("-") : v.Name);
    return s.join(QLatin1Char(' '));
}
} // namespace

TEST(GruppenAufstellung, SortMovesRowsToTheirTypedPositions)
{
    // Entry i of the positions is the target of row i + 1, counted from 1. In the fourth case row
    // 3 goes to 6 and the empty row 6 to 3, which leaves position 3 empty.
    struct Case {
        const char* what;
        int filled;
        GruppenAufstellung::Positionen positions;
        const char* after; // surnames by position, "-" for an empty row
        int conflict;      // 0: none
    };
    const Case cases[] = {
        {"first two swapped",
         12,
         {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         "N2 N1 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12",
         0},
        {"two filled rows on 5", 12, {1, 2, 3, 4, 5, 6, 5, 8, 9, 10, 11, 12}, "", 5},
        {"empty row onto a filled one is dropped",
         3,
         {1, 2, 3, 2, 5, 6, 7, 8, 9, 10, 11, 12},
         "N1 N2 N3 - - - - - - - - -",
         0},
        {"filled row moved into a gap vacates its slot",
         3,
         {1, 2, 6, 4, 5, 3, 7, 8, 9, 10, 11, 12},
         "N1 N2 - - - N3 - - - - - -",
         0},
        {"filled row onto an empty row's slot",
         3,
         {1, 5, 3, 4, 2, 6, 7, 8, 9, 10, 11, 12},
         "N1 - N3 - N2 - - - - - - -",
         0},
        {"all in reverse",
         12,
         {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
         "N12 N11 N10 N9 N8 N7 N6 N5 N4 N3 N2 N1",
         0},
    };
    for (const Case& c : cases) {
        const Zeilen before = lineUp(c.filled);
        const auto r = GruppenAufstellung::Sortieren(before, c.positions);
        // Positions start at 1, so 0 is free to mean that no conflict is expected.
        if (c.conflict) {
            // Has to stop the test on failure, because the next line reads the optional's value.
            ASSERT_TRUE(r.konflikt) << c.what;
            EXPECT_EQ(*r.konflikt, c.conflict) << c.what;
            // A conflict leaves the line-up as it was, with no row moved.
            EXPECT_EQ(r.zeilen, before) << c.what;
            continue;
        }
        EXPECT_FALSE(r.konflikt) << c.what;
        EXPECT_EQ(names(r.zeilen).toStdString(), c.after) << c.what;
    }
    // The slot that row 3 was moved from (case 4) is empty; position 6 has all four values.
    const auto moved = GruppenAufstellung::Sortieren(lineUp(3), {1, 2, 6, 4, 5, 3, 7, 8, 9, 10, 11, 12});
    // Index 5 is position 6. Comparing whole rows also covers the first name, year and number,
    // which the surnames in the loop above do not show.
    EXPECT_EQ(moved.zeilen[5], lineUp(3)[2]);
    EXPECT_TRUE(moved.zeilen[2].leer());
    // The swap of the first two carries the federation numbers along.
    const auto swapped = GruppenAufstellung::Sortieren(lineUp(12), {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(swapped.zeilen[0].FnNummer.toLongLong(), 1002);
    EXPECT_EQ(swapped.zeilen[1].FnNummer.toLongLong(), 1001);
    EXPECT_EQ(GruppenAufstellung::KonfliktMeldung(5),
              QStringLiteral("Die Position 5 ist doppelt vergeben.||Die Sortierung wurde abgebrochen."));
}

TEST(GruppenAufstellung, SwapAndThePositionCheck)
{
    Zeilen z = lineUp(7);
    // Tauschen counts from 1 as well, so 3 and 7 exchange the elements at index 2 and 6.
    EXPECT_TRUE(GruppenAufstellung::Tauschen(z, 3, 7));
    EXPECT_EQ(names(z), QStringLiteral("N1 N2 N7 N4 N5 N6 N3 - - - - -"));
    // Swapping a row with itself reports false and changes nothing.
    EXPECT_FALSE(GruppenAufstellung::Tauschen(z, 4, 4));
    EXPECT_EQ(names(z), QStringLiteral("N1 N2 N7 N4 N5 N6 N3 - - - - -"));

    EXPECT_FALSE(GruppenAufstellung::PositionenGeaendert(GruppenAufstellung::Grundstellung()));
    auto p = GruppenAufstellung::Grundstellung();
    // A single different entry, even in the last row, is enough to count as changed.
    p[11] = 1;
    EXPECT_TRUE(GruppenAufstellung::PositionenGeaendert(p));
}

TEST(GruppenAufstellung, AnEmptyNumberStaysNullInTheColumns)
{
    Zeilen z = lineUp(2);
    z[1].FnNummer = QVariant();
    const QVariantMap cols = GruppenAufstellung::AlsSpalten(z);
    EXPECT_EQ(cols.value(QStringLiteral("FN_NUMMER1")).toLongLong(), 1001);
    // A missing number has to stay null and not turn into 0, which would read as a real number.
    EXPECT_TRUE(cols.value(QStringLiteral("FN_NUMMER2")).isNull());
    EXPECT_TRUE(cols.value(QStringLiteral("N3")).isNull());
    // The way back must restore the null number and the ten empty rows too, or the line-ups would
    // differ.
    EXPECT_EQ(GruppenAufstellung::AusSpalten(cols), z);
}

TEST(TeilnehmerDaten, RequiredFieldsPerKind)
{
    // Joining the names checks their order along with their presence.
    EXPECT_EQ(TeilnehmerDaten::Pflichtfelder(1).join(QLatin1Char(',')), QStringLiteral("VEREIN,GRUPPE,LK"));
    EXPECT_EQ(TeilnehmerDaten::Pflichtfelder(2).join(QLatin1Char(',')),
              QStringLiteral("VEREIN,GESCHLECHT,NAME,VORNAME,LK"));
    // A pair needs no class.
    EXPECT_FALSE(TeilnehmerDaten::Pflichtfelder(3).contains(QStringLiteral("LK")));
    // A class of nothing but blanks counts as empty, while the asterisk in "M*" is kept.
    EXPECT_EQ(TeilnehmerDaten::KlasseBereinigt(QStringLiteral("   ")), QString());
    EXPECT_EQ(TeilnehmerDaten::KlasseBereinigt(QStringLiteral("M*")), QStringLiteral("M*"));
}

TEST(TeilnehmerDaten, TheMailLinkCarriesTheAddressOnly)
{
    EXPECT_EQ(
        TeilnehmerDaten::MailtoUrl(QStringLiteral("petra.pfeffer@example.org")).toString(QUrl::FullyEncoded),
        QStringLiteral("mailto:petra.pfeffer@example.org"));
    // Whatever else the field holds stays part of the address: no second recipient, no header.
    const QUrl odd = TeilnehmerDaten::MailtoUrl(QStringLiteral("a@b.de?cc=c@d.de&body=x, e@f.de"));
    EXPECT_EQ(odd.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(odd.hasQuery());
    // The characters that could start or divide a query or list are percent-encoded: ? as %3F, =
    // as %3D, & as %26 and the comma as %2C. The @ stays readable.
    EXPECT_EQ(odd.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@b.de%3Fcc%3Dc@d.de%26body%3Dx%2C%20e@f.de"));
    // Blanks alone make an empty URL, not a bare "mailto:".
    EXPECT_TRUE(TeilnehmerDaten::MailtoUrl(QStringLiteral("  ")).isEmpty());
}
