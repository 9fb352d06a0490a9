// The score-entry windows' logic without a window: how typed text becomes a stored score, which
// panels and judge tabs an entry shows, the order of the compulsory grid, and the scores shown.
#include "common/CommonRoutines.h"
#include "scoring/NotenEingabe.h"
#include "scoring/NoteneingabeLayout.h"
#include "scoring/NoteneingabeRechnung.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace NotenEingabe;
using namespace NoteneingabeLayout;

// Walks through 1001 values in steps of a tenth and reads each twice: i = 857 becomes "85,7" with
// a comma and "857" as tenths, and both must give 85.7. A wrong value is reported with its i and
// the loop goes on, so one run lists them all.
TEST(ScoreInput, EveryOneDecimalValueFromZeroToHundredIsStoredAsTyped)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    int wrong = 0;
    for (int i = 0; i <= 1000; ++i) {
        // Parsing the decimal text gives the double nearest to what was typed, which is what
        // allows the exact != below: a result that picked up a rounding error on its way would
        // count as wrong.
        const double expected =
            de.toDouble(QString::number(i / 10) + QLatin1Char(',') + QString::number(i % 10));
        const QString mitKomma = QString::number(i / 10) + QLatin1Char(',') + QString::number(i % 10);
        // Typed with a comma, and typed in tenths with "Noteneingabe ohne Komma" (no question
        // asked for the field, so the tenths reading stands).
        const Gelesen a = Lesen(mitKomma, false, FeldArt::Note, true);
        const Gelesen b = Lesen(QString::number(i), true, FeldArt::Note, false);
        if (a.wert != expected || b.wert != expected) {
            ++wrong;
            ADD_FAILURE() << i << ": " << a.wert << " / " << b.wert;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Digits after the first decimal are dropped: "0,39" becomes 0.3, where rounding would give 0.4.
// With the no-comma rule on, whole digits are tenths ("85" is 8.5), but a separator in the text
// overrules it.
TEST(ScoreInput, TypedScoresFollowTheNoCommaRuleAndAreCutNotRounded)
{
    struct Case {
        const char* typed;
        bool ohneKomma;
        FeldArt art;
        bool mitFrage;
        double wert;
        bool frage;
        // The number without the tenths rule, offered as the other answer. It is compared only in
        // rows that expect a question, so the 85 of the first row is not checked.
        double wieGetippt;
    } cases[] = {
        {"85", true, FeldArt::Note, true, 8.5, false, 85},
        {"5", true, FeldArt::Note, true, 0.5, true, 5},
        {"10", true, FeldArt::Note, true, 1.0, true, 10},
        {"100", true, FeldArt::Note, true, 10.0, false, 100},
        {"8,57", true, FeldArt::Note, true, 8.5, false, 0},
        {"8.57", true, FeldArt::Note, true, 8.5, false, 0}, // "." counts as a separator as well
        {"8,57", false, FeldArt::Note, true, 8.5, false, 0},
        {"0,39", false, FeldArt::Note, true, 0.3, false, 0},
        {"5", true, FeldArt::Note, false, 0.5, false, 5}, // ABZUG: tenths without a question
        {"0", true, FeldArt::Note, true, 0, false, 0},
        {"", true, FeldArt::Note, true, 0, false, 0},
        {"12", true, FeldArt::Anzahl, true, 12, false, 0}, // counts are never tenths
        {"3", true, FeldArt::Anzahl, true, 3, false, 0},
        {"7", false, FeldArt::Note, true, 7, false, 0},
    };
    for (const Case& c : cases) {
        const Gelesen g = Lesen(QString::fromUtf8(c.typed), c.ohneKomma, c.art, c.mitFrage);
        EXPECT_DOUBLE_EQ(g.wert, c.wert) << c.typed;
        EXPECT_EQ(g.frage, c.frage) << c.typed;
        if (c.frage) {
            EXPECT_DOUBLE_EQ(g.wieGetippt, c.wieGetippt) << c.typed;
        }
    }
    // Text that is no number and a fraction in a count field are reported by exceptions of
    // different types.
    EXPECT_THROW(Lesen(QStringLiteral("acht"), false, FeldArt::Note, true), ConversionError);
    EXPECT_THROW(Lesen(QStringLiteral("2,5"), true, FeldArt::Anzahl, true), KeineGanzzahl); // whole only
    EXPECT_EQ(FrageText(Lesen(QStringLiteral("5"), true, FeldArt::Note, true), QStringLiteral("5")),
              QStringLiteral("Soll die Note tatsächlich 0,5 ||oder eher 5 betragen?"));
}

// AUSF is tried with both values of the second argument because its meaning depends on the panel.
// A score wrongly taken as a count would lose the tenths rule, and "85" would be read as 85.
TEST(ScoreInput, OnlyCountsAreExemptFromTenths)
{
    EXPECT_TRUE(IstAnzahlFeld(QStringLiteral("ANZAHLS"), false));
    EXPECT_TRUE(IstAnzahlFeld(QStringLiteral("ANZAHLHS"), true));
    EXPECT_TRUE(IstAnzahlFeld(QStringLiteral("AUSF"), true));
    EXPECT_TRUE(IstAnzahlFeld(QStringLiteral("AUSFKUER"), true));
    // On the national standard panel "Ausführung" is a score like the others.
    EXPECT_FALSE(IstAnzahlFeld(QStringLiteral("AUSF"), false));
    EXPECT_FALSE(IstAnzahlFeld(QStringLiteral("NOTE11"), true));
    EXPECT_FALSE(IstAnzahlFeld(QStringLiteral("ABZUG"), true));
}

// The arguments are a horse flag, an artistic flag and the sheet identifier, and the lists are
// compared in order. The group cases give one panel each; individuals and pairs can get two, the
// horse panel ahead of the artistic one.
TEST(ScoreEntryLayout, PanelsFollowSheetAndJudgeRole)
{
    const QStringList none;
    auto L = [](std::initializer_list<const char*> names) {
        QStringList l;
        for (const char* n : names)
            l << QString::fromLatin1(n);
        return l;
    };
    // Groups.
    EXPECT_EQ(PanelsGruppe(false, false, 301), L({"pnlKuerEA"}));
    EXPECT_EQ(PanelsGruppe(false, true, 301), L({"pnlArtisticScore"}));
    EXPECT_EQ(PanelsGruppe(false, true, 303), L({"pnlArtisticScorePunkte"}));
    EXPECT_EQ(PanelsGruppe(true, false, 301), L({"pnlHorseScore"}));
    EXPECT_EQ(PanelsGruppe(false, false, 258), L({"pnlTechnikEA"}));
    EXPECT_EQ(PanelsGruppe(false, false, 250), L({"pnlTechniqueScore"}));
    EXPECT_EQ(PanelsGruppe(false, false, 305), L({"pnlKuerL"}));
    EXPECT_EQ(PanelsGruppe(false, false, 344), L({"pnlStandard"}));
    EXPECT_EQ(PanelsGruppe(false, false, 1), L({"pnlStandard"}));
    EXPECT_EQ(PanelsGruppe(false, false, 1000), L({"pnlStandard"}));
    // Individuals.
    EXPECT_EQ(PanelsEinzel(false, false, 303), L({"pnlKuerL"}));
    // For an individual the artistic flag adds a second panel on sheet 303, while on 258 the
    // points panel stands alone. With the horse flag set as well, pnlKuerL gives way to the horse
    // panel.
    EXPECT_EQ(PanelsEinzel(false, true, 303), L({"pnlKuerL", "pnlArtisticScore"}));
    EXPECT_EQ(PanelsEinzel(false, true, 258), L({"pnlArtisticScorePunkte"}));
    EXPECT_EQ(PanelsEinzel(true, true, 303), L({"pnlHorseScore", "pnlArtisticScore"}));
    EXPECT_EQ(PanelsEinzel(false, false, 350), L({"pnlCompScore"}));
    EXPECT_EQ(PanelsEinzel(false, false, 344), L({"pnlTechScore"}));
    EXPECT_EQ(PanelsEinzel(false, false, 260), L({"pnlTechniqueScore"}));
    EXPECT_EQ(PanelsEinzel(false, false, 310), L({"pnlStandard"}));
    // Pas de deux.
    EXPECT_EQ(PanelsDoppel(true, true, 1), L({"pnlHorseScore", "pnlArtisticScore"}));
    EXPECT_EQ(PanelsDoppel(false, false, 250), L({"pnlTechniqueScore"}));
    EXPECT_EQ(PanelsDoppel(false, false, 345), L({"pnlStandard"}));
    EXPECT_EQ(none.size(), 0);
}

// TabsFuer takes the number of judges, the zero-based index of the tab selected so far and the
// place of the judge table, or -1 at a normal workplace. The place counts from 1, so table 5 is
// tab index 4, letter E.
TEST(ScoreEntryLayout, JudgeTabsByWorkplace)
{
    EXPECT_EQ(RichterTabText(2, QStringLiteral("Erna Weiß")), QStringLiteral("Erna Weiß (B)"));
    // A name of blanks counts as no name, and the tab falls back to the letter of the position: 6
    // is F.
    EXPECT_EQ(RichterTabText(6, QStringLiteral(" ")), QStringLiteral("Richter F"));

    // Normal workplace: from tab D of a 4-judge entry to a 3-judge entry selects A, a change.
    Tabs t = TabsFuer(3, 3, -1);
    EXPECT_EQ(t.anzahl, 3);
    EXPECT_EQ(t.gewaehlt, 0);
    EXPECT_TRUE(t.wechsel);
    EXPECT_TRUE(t.aktiv[2]);
    t = TabsFuer(4, 2, -1);
    EXPECT_EQ(t.gewaehlt, 2);
    EXPECT_FALSE(t.wechsel);

    // Judge table E: only tab E, selected; with fewer judges the tab control is off.
    t = TabsFuer(6, 0, 5);
    EXPECT_EQ(t.gewaehlt, 4);
    EXPECT_TRUE(t.wechsel);
    EXPECT_EQ(std::count(t.aktiv.begin(), t.aktiv.end(), true), 1);
    EXPECT_TRUE(t.aktiv[4]);
    EXPECT_TRUE(t.tabsAktiv);
    // Place 5 lies beyond four judges, so no tab is enabled and no other judge's tab is offered in
    // its stead.
    t = TabsFuer(4, 0, 5);
    EXPECT_FALSE(t.tabsAktiv);
    EXPECT_EQ(std::count(t.aktiv.begin(), t.aktiv.end(), true), 0);
}

// A set first flag leads to Block even with the second one set. Without it, the second flag and
// the name decide together: VoltiZuerst comes out for dbedStdN with the flag off.
TEST(ScoreEntryLayout, TabOrderOfTheCompulsoryGrid)
{
    using F = QList<QPair<int, int>>;
    EXPECT_EQ(ReihenfolgeFuer(false, true, QStringLiteral("dbedStdN")), Reihenfolge::UebungZuerst);
    EXPECT_EQ(ReihenfolgeFuer(false, false, QStringLiteral("dbedStdN")), Reihenfolge::VoltiZuerst);
    EXPECT_EQ(ReihenfolgeFuer(false, false, QStringLiteral("dbedN")), Reihenfolge::UebungZuerst);
    EXPECT_EQ(ReihenfolgeFuer(true, true, QStringLiteral("dbedStdN")), Reihenfolge::Block);
    EXPECT_EQ(TabFolge(Reihenfolge::UebungZuerst, 2, 2, 0), (F{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(TabFolge(Reihenfolge::VoltiZuerst, 2, 2, 0), (F{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // Three by two cells in blocks of two: first numbers 1 and 2 are finished, in the VoltiZuerst
    // order, before the last block begins, which holds only 3.
    EXPECT_EQ(TabFolge(Reihenfolge::Block, 3, 2, 2), (F{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}, {3, 2}}));
}

// One row object is changed step by step, so each later check builds on the values set before it.
// It starts with no compulsory exercises and no deduction.
TEST(ScoreEntryLayout, StandardPanelRowsFollowTheSheet)
{
    CompetitionSheetRow r;
    r.ANZ_UEB_PFLICHT = 0;
    r.VOLTIS = 4;
    r.GEST_FAKTOR = 1;
    r.MITABZUG = 0;
    StandardZeilen z = StandardPanel(r);
    EXPECT_FALSE(z.pflicht);
    EXPECT_FALSE(z.summe);
    EXPECT_TRUE(z.gest);
    EXPECT_FALSE(z.schw);
    EXPECT_FALSE(z.vorlEnd || z.abzugPflicht || z.abzugGesamt || z.endnoteMitVorlEnd);
    EXPECT_TRUE(z.endnote);
    EXPECT_EQ(z.endFaktorFormat, QStringLiteral("'/ '0.#' = Endnote'"));

    // With exercises and a deduction switched on, the share of 5 differs from the divisor of 7, so
    // the deduction belongs to the compulsory part and not to the total.
    r.ANZ_UEB_PFLICHT = 5;
    r.MITABZUG = 1;
    r.PFLICHT_ANTEIL = 5;
    r.END_FAKTOR = 7;
    z = StandardPanel(r);
    EXPECT_TRUE(z.pflicht && z.summe && z.vorlEnd && z.abzugPflicht && z.endnoteMitVorlEnd);
    EXPECT_FALSE(z.abzugGesamt || z.endnote);
    // Share and divisor are now both 5, which brings in the deduction from the total.
    r.END_FAKTOR = 5;
    EXPECT_TRUE(StandardPanel(r).abzugGesamt);
    EXPECT_EQ(PflichtLabel(1), QStringLiteral("Pflicht"));
    EXPECT_EQ(PflichtLabel(1.5), QStringLiteral("Pflicht x 1,5"));
}

// The arguments are the sheet left and the sheet entered. Going from 0 or 1 to 250 or 350 switches
// to thousandths and the way back to tenths, while 250 to 260 stays in one range. Coming from 115
// to 250 changes nothing, unlike coming from 1.
TEST(ScoreEntryLayout, DisplayFormatsOnAChangeOfSheet)
{
    EXPECT_EQ(FormatWechselFuer(0, 250), FormatWechsel::Tausendstel);
    EXPECT_EQ(FormatWechselFuer(1, 350), FormatWechsel::Tausendstel);
    EXPECT_EQ(FormatWechselFuer(250, 1), FormatWechsel::Zehntel);
    EXPECT_EQ(FormatWechselFuer(350, 1000), FormatWechsel::Zehntel);
    EXPECT_EQ(FormatWechselFuer(250, 350), FormatWechsel::EndFaktor);
    EXPECT_EQ(FormatWechselFuer(250, 260), FormatWechsel::Keiner);
    EXPECT_EQ(FormatWechselFuer(1, 2), FormatWechsel::Keiner);
    EXPECT_EQ(FormatWechselFuer(115, 250), FormatWechsel::Keiner);
}

// Three scores above zero are accepted and a fourth is too many, however small. The 0.1 goes into
// NOTE51 and leaves NOTE41 unset, so it is the number of scores that matters and not their
// position.
TEST(ScoreEntryLayout, TechniqueCheckCountsScoresAboveZero)
{
    JudgeRow j;
    j.setNOTE(1, 1, 7);
    j.setNOTE(2, 1, 6);
    j.setNOTE(3, 1, 5);
    EXPECT_FALSE(ZuVieleTechnikNoten(j));
    j.setNOTE(5, 1, 0.1);
    EXPECT_TRUE(ZuVieleTechnikNoten(j));
    EXPECT_TRUE(IstTechnikVierBogen(344));
    EXPECT_FALSE(IstTechnikVierBogen(345));
}

TEST(ScoreEntryCalculation, TheResultIsComputedFromTheEntrysOwnRowsOnly)
{
    // A national sheet with one part, two judges, combined as the mean.
    auto entry = [](int richter) {
        // The returned reader is used after this call has ended, so it holds the judge count by
        // value. A column it does not know gives an empty QVariant.
        return [richter](const QString& n) -> QVariant {
            if (n == QLatin1String("BEWERTUNGSBOGEN_ID"))
                return 1000;
            if (n == QLatin1String("RICHTERANZAHL"))
                return richter;
            // With both factors at 1 a judge's final score equals the GEST mark, 8.0 for judge A.
            if (n == QLatin1String("GEST_FAKTOR") || n == QLatin1String("END_FAKTOR"))
                return 1.0;
            if (n == QLatin1String("VOLTIS"))
                return 1;
            return {};
        };
    };
    const CompetitionSheetRow e = NoteneingabeRechnung::Bewertung(entry(2));
    EXPECT_EQ(e.RICHTERANZAHL, 2);
    auto judge = [](double gest) {
        return [gest](const QString& n) -> QVariant {
            return n == QLatin1String("GEST") ? QVariant(gest) : QVariant();
        };
    };
    const JudgeRow a = NoteneingabeRechnung::Richter(judge(8.0), 1);
    const JudgeRow b = NoteneingabeRechnung::Richter(judge(6.0), 2);
    const auto na = NoteneingabeRechnung::RichterNoteRechnen(e, a, 2);
    ASSERT_TRUE(na.has_value());
    EXPECT_DOUBLE_EQ(na->endnote, 8.0);
    // Position 3 lies beyond the competition's judges: nothing is computed.
    EXPECT_FALSE(NoteneingabeRechnung::RichterNoteRechnen(e, NoteneingabeRechnung::Richter(judge(1), 3), 2));
    // (8.0 + 6.0) / 2 = 7.0. The divisor is the judge count and not the number of rows: with judge
    // B alone the result is (0 + 6.0) / 2 = 3.0.
    EXPECT_DOUBLE_EQ(NoteneingabeRechnung::ErgebnisRechnen(e, {a, b}, 2), 7.0);
    // The next entry has only judge B's row: A counts 0, not the 8.0 of the entry before.
    EXPECT_DOUBLE_EQ(NoteneingabeRechnung::ErgebnisRechnen(e, {b}, 2), 3.0);
}

// Calls that differ in one argument show what decides. NOTE32 is exempt on the horse panel but not
// on the standard one; NOTE41 on the points panel and NOTE51 on pnlKuerL flip with the number in
// the third argument.
TEST(ScoreInput, NoQuestionWhereSmallValuesAreNormal)
{
    const QStringList horse{QStringLiteral("pnlHorseScore")};
    const QStringList points{QStringLiteral("pnlArtisticScorePunkte")};
    const QStringList kuerL{QStringLiteral("pnlKuerL")};
    const QStringList standard{QStringLiteral("pnlStandard")};
    EXPECT_TRUE(OhneFrage(QStringLiteral("ABZUG"), standard, 1, false));
    EXPECT_TRUE(OhneFrage(QStringLiteral("ABZUGKUER"), standard, 3, true));
    EXPECT_TRUE(OhneFrage(QStringLiteral("NOTE32"), horse, 3, false));
    EXPECT_TRUE(OhneFrage(QStringLiteral("NOTE53"), horse, 2, false));
    EXPECT_FALSE(OhneFrage(QStringLiteral("NOTE32"), standard, 3, false));
    EXPECT_FALSE(OhneFrage(QStringLiteral("NOTE71"), horse, 2, false));
    EXPECT_TRUE(OhneFrage(QStringLiteral("NOTE41"), points, 1, false));
    EXPECT_FALSE(OhneFrage(QStringLiteral("NOTE41"), points, 3, false));
    EXPECT_TRUE(OhneFrage(QStringLiteral("NOTE51"), kuerL, 2, false));
    EXPECT_FALSE(OhneFrage(QStringLiteral("NOTE51"), kuerL, 1, false));
    EXPECT_FALSE(OhneFrage(QStringLiteral("NOTE11"), standard, 2, false));
}
