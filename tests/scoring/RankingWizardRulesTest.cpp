// The rules of the new-ranking wizard: page completion, competitions that go together, the default
// title, joined selective judging, the part boxes and the procedure's parameters.
#include "scoring/RankingWizardRules.h"

#include <gtest/gtest.h>

using namespace RankingWizardRules;

namespace {
// Builds a competition in which only the judges and the sheet matter. The defaults, no horse judge
// and sheet 4, keep it clear of selective judging unless a test asks for it.
Pruefung pruefung(int id, int richter, int pferderichter = 0, int bogen = 4)
{
    Pruefung p;
    p.ID = id;
    p.NUMMER = id;
    p.RICHTERANZAHL = richter;
    p.PFERDERICHTER = pferderichter;
    p.BEWERTUNGSBOGEN_ID = bogen;
    return p;
}
} // namespace

TEST(RankingWizardRules, BestRankingsCanOnlyBeTemporary)
{
    // The first argument is the kind of ranking, the second is 1 for a temporary ranking and 0 for
    // a final one.
    EXPECT_TRUE(Seite1Fertig(1, 0));
    EXPECT_TRUE(Seite1Fertig(3, 1));
    EXPECT_FALSE(Seite1Fertig(4, 0));
    EXPECT_FALSE(Seite1Fertig(5, 0));
    EXPECT_TRUE(Seite1Fertig(4, 1));
    EXPECT_TRUE(Seite1Fertig(5, 1));
    // A -1 in either choice keeps the page unfinished.
    EXPECT_FALSE(Seite1Fertig(-1, 0));
    EXPECT_FALSE(Seite1Fertig(2, -1));
}

TEST(RankingWizardRules, JudgesShownFollowTheKindAndTheHorseJudges)
{
    const Pruefung mitPferd = pruefung(1, 4, 1), ohne = pruefung(2, 4, 0);
    EXPECT_EQ(AnzahlDerRichter(1, mitPferd), 4);
    // Best compulsory leaves out the horse judges: 4 - 1 = 3. Best horse shows only them, but
    // falls back to all 4 when the competition has none.
    EXPECT_EQ(AnzahlDerRichter(4, mitPferd), 3);
    EXPECT_EQ(AnzahlDerRichter(5, mitPferd), 1);
    EXPECT_EQ(AnzahlDerRichter(5, ohne), 4);
}

TEST(RankingWizardRules, CompetitionsGoTogetherOnlyWithTheSameJudgesAsTheFirstChosen)
{
    // An empty text means the selection is accepted, any other result is the message to show.
    EXPECT_EQ(AuswahlPruefen({pruefung(1, 4)}), QString());
    EXPECT_EQ(AuswahlPruefen({pruefung(1, 4), pruefung(2, 4)}), QString());
    EXPECT_EQ(AuswahlPruefen({pruefung(1, 4), pruefung(2, 6)}), msgRichterzahlen);
    // Both have four judges, but only one of them has a horse judge, so the second check catches
    // what the first lets through.
    EXPECT_EQ(AuswahlPruefen({pruefung(1, 4), pruefung(2, 4, 1)}), msgSelektivesRichten);
    // The first chosen decides: two alike after a different first one still differ from it.
    EXPECT_EQ(AuswahlPruefen({pruefung(1, 6), pruefung(2, 4), pruefung(3, 4)}), msgRichterzahlen);

    QList<Pruefung> viele;
    // Exactly MaxPruefungen is still accepted and one more is refused. All have the same judges,
    // so nothing but the number can cause the message.
    for (int i = 1; i <= MaxPruefungen; ++i)
        viele << pruefung(i, 3);
    EXPECT_EQ(AuswahlPruefen(viele), QString());
    viele << pruefung(99, 3);
    EXPECT_EQ(AuswahlPruefen(viele), msgZuVielePruefungen);
}

TEST(RankingWizardRules, DefaultTitleNamesEveryClassButNoneForEntriesWithoutOne)
{
    EXPECT_EQ(StandardTitel(1, {"A", "L"}), QStringLiteral("Rangfolge der A-/L-Gruppen"));
    EXPECT_EQ(StandardTitel(2, {"M"}), QStringLiteral("Rangfolge der M-Einzelvoltigierer"));
    EXPECT_EQ(StandardTitel(3, {OhneKlasse}), QStringLiteral("Rangfolge der Doppelvoltigierer"));
    // An entry without a class adds nothing to the title, not even a separator, as long as another
    // class is present.
    EXPECT_EQ(StandardTitel(3, {"A", OhneKlasse}), QStringLiteral("Rangfolge der A-Doppelvoltigierer"));
    EXPECT_EQ(StandardTitel(4, {"S"}), QStringLiteral("Beste Pflicht der S-Gruppen"));
    // Best horse has a fixed title and ignores the classes.
    EXPECT_EQ(StandardTitel(5, {"A"}), QStringLiteral("Bestes Pferd"));
}

TEST(RankingWizardRules, SelectiveJudgingIsRecognisedByTheSheets)
{
    struct Case {
        QList<int> boegen;
        bool selektiv;
    };
    // The order of the sheets makes no difference, as 251 with 349 shows both ways. A third sheet
    // can break a recognised pair: 251 and 349 stay selective with 351 but not with 350. One sheet
    // alone is not enough.
    const Case cases[] = {
        {{251, 349}, true}, {{349, 251}, true},      {{251, 350}, false},     {{250, 350}, true},
        {{339, 439}, true}, {{340, 440}, false},     {{257, 346}, true},      {{349, 351}, true},
        {{346, 357}, true}, {{251, 349, 351}, true}, {{357, 257, 346}, true}, {{251, 349, 350}, false},
        {{251}, false},     {{4, 4}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelektivesRichten(c.boegen), c.selektiv) << c.boegen.size() << " " << c.boegen.first();
}

TEST(RankingWizardRules, PartBoxesFollowKindFinalAndFei)
{
    Teile t = PflichtKuer(1, false, false); // final
    EXPECT_FALSE(t.enabled);
    // Comparing the optional with true also fails when it is empty, so this checks that the box is
    // set at all and that it is ticked.
    EXPECT_EQ(t.pflicht, true);
    EXPECT_EQ(t.kuer, true);
    t = PflichtKuer(2, true, false); // temporary: free, boxes keep their state
    EXPECT_TRUE(t.enabled);
    // No value means the caller must leave the box as the user set it.
    EXPECT_FALSE(t.pflicht.has_value());
    t = PflichtKuer(2, true, true); // an FEI competition
    EXPECT_FALSE(t.enabled);
    EXPECT_FALSE(t.pflicht.has_value());
    // Best compulsory fixes the boxes even for a temporary ranking: compulsory on, freestyle off.
    t = PflichtKuer(4, true, false);
    EXPECT_FALSE(t.enabled);
    EXPECT_EQ(t.pflicht, true);
    EXPECT_EQ(t.kuer, false);
    t = PflichtKuer(5, true, false);
    EXPECT_EQ(t.pflicht, true);
    EXPECT_EQ(t.kuer, true);
}

TEST(RankingWizardRules, ChosenClassesFillConsecutiveSlotsAndJudgesComeFromTheFirstCompetition)
{
    Auswahl a;
    a.art = 2;
    // The ids are deliberately not in ascending order, since the slots must follow the order of
    // choice. Unused slots hold 0 or an empty text.
    a.pruefungen = {pruefung(12, 4, 1), pruefung(7, 4, 1)};
    a.klassen = {QStringLiteral("L"), QStringLiteral("S")}; // "A" and "M" of the list not chosen
    a.geschlechter = {QStringLiteral("D")};
    a.titel = QStringLiteral("T");
    a.abteilungen = 3;
    const Parameter p = ParameterFuer(a);
    EXPECT_EQ(p.PR[0], 12);
    EXPECT_EQ(p.PR[1], 7);
    EXPECT_EQ(p.PR[2], 0);
    EXPECT_EQ(p.LK[0], QStringLiteral("L"));
    EXPECT_EQ(p.LK[1], QStringLiteral("S"));
    EXPECT_EQ(p.LK[2], QString());
    EXPECT_EQ(p.IRICHTERANZAHL, 4);
    EXPECT_EQ(p.IPFERDERICHTER, 1);
    // Only D was chosen, so the flag for the other sex stays off.
    EXPECT_TRUE(p.IDAMEN);
    EXPECT_FALSE(p.IHERREN);
    EXPECT_EQ(p.IABTEILUNGEN, 3);

    EXPECT_EQ(KlassenPruefen(MaxKlassen), QString());
    EXPECT_EQ(KlassenPruefen(MaxKlassen + 1), msgZuVieleKlassen);
    // Together with the two classes already there this makes MaxKlassen + 2, more than there are
    // slots, so the parameters are refused instead of dropping classes.
    for (int i = 0; i < MaxKlassen; ++i)
        a.klassen << QString::number(i);
    EXPECT_THROW(ParameterFuer(a), std::invalid_argument);
}
