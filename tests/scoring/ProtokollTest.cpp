/*
 * Checks how the cells of a judge's protocol are counted, validated and typed. Each cell holds a
 * letter, a number or nothing. ProtokollZaehlen turns the cells into element counts, execution
 * deductions and falls, ProtokollPruefen gives one verdict per cell, and ProtokollTaste reacts to
 * a single key. All three depend on the window settings and on the situation: the panel, whether
 * the difficulty panel shows, and the kind of entry. Counting may rewrite the cells it is given,
 * so a split needs a second pass for the full sum.
 */
#include "scoring/Protokoll.h"

#include <gtest/gtest.h>

#include <Qt>

namespace {

// Fills the list with empty cells up to anzahl. A list that is already longer is kept whole and
// not cut.
QStringList zellen(std::initializer_list<const char*> texte, int anzahl = 140)
{
    QStringList c;
    for (const char* t : texte)
        c << QString::fromUtf8(t);
    while (c.size() < anzahl)
        c << QString();
    return c;
}

// Settings of a national group window: 132 fields, with X counted as an element of its own whether
// or not the difficulty panel shows.
ProtokollEinstellungen nationalGruppe()
{
    ProtokollEinstellungen e;
    e.maxFields = 132;
    e.countXpnlDoD = false;
    e.countX = true;
    return e;
}

// Settings for FEI individuals. S and L are off and R is on in both windows, while the flag
// switches X and the common total together, as the technique exercises need.
ProtokollEinstellungen feiEinzel(bool technikUebungen)
{
    ProtokollEinstellungen e;
    e.countS = false;
    e.countL = false;
    e.countR = true;
    e.countX = technikUebungen;
    e.total = technikUebungen;
    return e;
}

} // namespace

TEST(ProtokollZaehlen, CountsClassesExecutionAndFallAsTheJudgeNotedThem)
{
    // A number right after F is the fall deduction in tenths, so 10 becomes a fall of 1.0. The
    // remaining numbers 2 and 3 add up to the execution deduction of 5.
    auto c = zellen({"S", "2", "M", "F", "10", "L", "3"}, 132);
    const auto r = ProtokollZaehlen(c, nationalGruppe(), {QStringLiteral("pnlTechniqueScore"), true, 1});
    EXPECT_EQ(r.ANZAHLS, 1);
    EXPECT_EQ(r.ANZAHLM, 1);
    EXPECT_EQ(r.ANZAHLL, 1);
    EXPECT_EQ(r.ANZAHLHS, 0);
    EXPECT_DOUBLE_EQ(r.AUSF, 5);
    EXPECT_DOUBLE_EQ(r.sturz, 1.0);
    // On this panel the fall is kept apart from the freestyle deduction. The pnlKuerL case further
    // down shows the opposite.
    EXPECT_FALSE(r.sturzInAbzugKuer);
    EXPECT_FALSE(r.geteilt);
    // Every cell must pass, including the empty ones that fill the list up to 132.
    for (bool ok : ProtokollPruefen(c, nationalGruppe(), {QStringLiteral("pnlTechniqueScore"), true, 1}))
        EXPECT_TRUE(ok);
}

TEST(ProtokollZaehlen, LetterCasesByWindowSettings)
{
    struct Fall {
        const char* name;
        ProtokollEinstellungen e;
        ProtokollLage lage;
        // An initializer_list only points at its elements. They live as long as the table because
        // each row is brace-initialised in place, but a copy of a row that outlives the table
        // would be left dangling.
        std::initializer_list<const char*> cells;
        // Expected counts in the order HS, S, M, L, X.
        int hs, s, m, l, x;
        bool nurL;
    };
    ProtokollEinstellungen kuerEA = nationalGruppe();
    // P counts as HS here and countXAll sends all other letters to X, which gives 1 and 6 for the
    // seven letters of the first case.
    kuerEA.countP = true;
    kuerEA.countXAll = true;
    ProtokollEinstellungen einzelH = nationalGruppe();
    einzelH.countH = true;
    // Each row changes the settings or the situation, since the same letter can land in different
    // counters. R is an L in the technique exercises but HS in the individual freestyle, and X
    // moves between ANZAHLX, ANZAHLL and nowhere.
    const Fall faelle[] = {
        {"national group pnlKuerEA: P is HS, the other letters X",
         kuerEA,
         {"pnlKuerEA", true, 1},
         {"P", "S", "M", "L", "D", "E", "X"},
         1,
         0,
         0,
         0,
         6,
         false},
        {"FEI individual technique exercises: every letter into ANZAHLL",
         feiEinzel(true),
         {"pnlTechScore", true, 2},
         {"R", "D", "M", "E", "X", "3"},
         0,
         0,
         0,
         5,
         0,
         true},
        {"FEI individual freestyle: S and L are no letters there, R is HS",
         feiEinzel(false),
         {"pnlTechniqueScore", true, 2},
         {"R", "D", "M", "E", "S", "L"},
         1,
         1,
         1,
         1,
         0,
         false},
        {"X counts as L while the difficulty panel is hidden",
         ProtokollEinstellungen{},
         {"pnlTechniqueScore", false, 3},
         {"X", "X"},
         0,
         0,
         0,
         2,
         0,
         false},
        {"X counts nowhere while the difficulty panel shows",
         ProtokollEinstellungen{},
         {"pnlTechniqueScore", true, 3},
         {"X", "D"},
         0,
         1,
         0,
         0,
         0,
         false},
        {"HS with H on is one HS element",
         einzelH,
         {"pnlTechniqueScore", true, 2},
         {"HS", "S"},
         1,
         1,
         0,
         0,
         0,
         false},
        {"lower-case letters count like capitals",
         ProtokollEinstellungen{},
         {"pnlTechniqueScore", true, 3},
         {"d", "m"},
         0,
         1,
         1,
         0,
         0,
         false},
    };
    for (const Fall& f : faelle) {
        // Puts the name of the row into each failure message, since all rows share the same
        // assertions.
        SCOPED_TRACE(f.name);
        // A fresh list for each row, because counting takes the cells by reference and may change
        // them.
        auto c = zellen(f.cells);
        const auto r = ProtokollZaehlen(c, f.e, f.lage);
        EXPECT_EQ(r.ANZAHLHS, f.hs);
        EXPECT_EQ(r.ANZAHLS, f.s);
        EXPECT_EQ(r.ANZAHLM, f.m);
        EXPECT_EQ(r.ANZAHLL, f.l);
        EXPECT_EQ(r.ANZAHLX, f.x);
        EXPECT_EQ(r.nurAnzahlL, f.nurL);
    }
}

TEST(ProtokollZaehlen, SplitsTwelveBeforeAnEmptyCellAndCapsFalls)
{
    auto c = zellen({"12", "", "S"});
    auto r = ProtokollZaehlen(c, {}, {QStringLiteral("pnlTechniqueScore"), true, 3});
    // A 12 followed by an empty cell is read as two deductions, 1 and 2, typed into one cell. The
    // split is written back into the caller's list.
    EXPECT_EQ(c[0], QStringLiteral("1"));
    EXPECT_EQ(c[1], QStringLiteral("2"));
    ASSERT_TRUE(r.geteilt);
    EXPECT_EQ(*r.geteilt, 2);
    EXPECT_DOUBLE_EQ(r.AUSF, 2); // the "1" counts in the next pass
    // The second pass sees the cells 1, 2 and S, and now both numbers count: 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(ProtokollZaehlen(c, {}, {QStringLiteral("pnlTechniqueScore"), true, 3}).AUSF, 3);

    // With a filled cell behind it there is no room to split, so 12 stays one number: 12 + 3 + 10
    // = 25.
    auto nichtGeteilt = zellen({"12", "3", "10"});
    r = ProtokollZaehlen(nichtGeteilt, {}, {QStringLiteral("pnlTechniqueScore"), true, 3});
    EXPECT_FALSE(r.geteilt);
    EXPECT_DOUBLE_EQ(r.AUSF, 25);

    auto stuerze = zellen({"F", "20", "F", "20", "F", "20", "F", "20", "F", "20", "F", "20", "-1"});
    r = ProtokollZaehlen(stuerze, {}, {QStringLiteral("pnlKuerL"), true, 1});
    // Six falls of 2.0 would make 12.0, and the sum stops at 10.0.
    EXPECT_DOUBLE_EQ(r.sturz, 10.0);
    EXPECT_TRUE(r.sturzInAbzugKuer);
    EXPECT_DOUBLE_EQ(r.AUSF, 0); // a negative number adds nothing
}

TEST(ProtokollPruefen, FallDeductionsAndInadmissibleEntriesByWindow)
{
    // The cell under test always sits at index 1, with vorher in front of it, because a number
    // means something else after F.
    struct Fall {
        const char* name;
        ProtokollEinstellungen e;
        ProtokollLage lage;
        const char* zelle;
        const char* vorher;
        bool zulaessig;
    };
    // The last number is the kind of entry: 1 for groups, 2 for individuals, 3 for pas de deux.
    const ProtokollLage gruppe{"pnlTechniqueScore", true, 1};
    const ProtokollLage einzelTechnik{"pnlTechScore", true, 2};
    const ProtokollLage einzel{"pnlTechniqueScore", true, 2};
    const ProtokollLage doppel{"pnlTechniqueScore", true, 3};
    // After F only certain whole deductions are admitted, and they differ by window: 1 for groups
    // but not for pas de deux, 30 in the individual technique but not in the freestyle. Without F
    // in front a deduction may go up to 10. A letter is admitted only where the settings count it.
    const Fall faelle[] = {
        {"3 after F in groups", {}, gruppe, "3", "F", false},
        {"3 after F, individual technique", feiEinzel(true), einzelTechnik, "3", "F", false},
        {"3 after F in pas de deux", {}, doppel, "3", "F", false},
        {"30 after F, individual technique", feiEinzel(true), einzelTechnik, "30", "F", true},
        {"30 after F in groups", {}, gruppe, "30", "F", false},
        {"30 after F, individual freestyle", feiEinzel(false), einzel, "30", "F", false},
        {"1 after F in groups", {}, gruppe, "1", "F", true},
        {"1 after F in pas de deux", {}, doppel, "1", "F", false},
        {"6 after F, individual freestyle", feiEinzel(false), einzel, "6", "F", true},
        {"deduction 10", {}, doppel, "10", "", true},
        {"deduction 11", {}, doppel, "11", "", false},
        {"negative number", {}, doppel, "-1", "", false},
        {"F", {}, doppel, "F", "", true},
        {"S admitted by default", {}, doppel, "S", "", true},
        {"S off in FEI individuals", feiEinzel(false), einzel, "S", "", false},
        {"R on in FEI individuals", feiEinzel(false), einzel, "R", "", true},
        {"HS without H", {}, doppel, "HS", "", false},
        {"X with the difficulty panel hidden", {}, {"pnlTechniqueScore", false, 3}, "X", "", true},
        {"X with the difficulty panel shown", {}, doppel, "X", "", false},
        {"two letters", {}, doppel, "SM", "", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto ok = ProtokollPruefen(zellen({f.vorher, f.zelle}), f.e, f.lage);
        EXPECT_EQ(ok[1], f.zulaessig);
    }
}

TEST(ProtokollTaste, TypingHelp)
{
    ProtokollEinstellungen mitH;
    mitH.countH = true;
    const ProtokollLage lage{QStringLiteral("pnlTechScore"), true, 2};
    // Plays one key press: text is the cell's content after the key, vorher the content of the
    // cell before it. The row is always in edit mode here.
    auto taste = [&](const ProtokollEinstellungen& e, int index, const char* text, const char* vorher,
                     int key, bool richterTisch = false) {
        ProtokollTastenEingabe in;
        in.index = index;
        in.text = QString::fromUtf8(text);
        in.vorher = QString::fromUtf8(vorher);
        in.key = key;
        in.rowInEdit = true;
        in.einzelTechnikAmRichterTisch = richterTisch;
        return ProtokollTaste(in, e, lage);
    };
    auto a = taste(mitH, 3, "H", "", Qt::Key_H);
    // H is completed to HS and the cursor moves on, as no further key is needed for the cell.
    EXPECT_EQ(a.text, QStringLiteral("HS"));
    EXPECT_TRUE(a.weiter);

    a = taste({}, 2, "0", "1", Qt::Key_0);
    // A 0 typed behind a 1 belongs to the cell before, which becomes 10, while the current cell is
    // emptied and keeps the cursor. The fallback to an empty string makes a missing value fail the
    // comparison instead of reading an empty optional.
    EXPECT_EQ(a.vorherText.value_or(QString()), QStringLiteral("10"));
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_FALSE(a.weiter);

    a = taste({}, 2, "1", "F", Qt::Key_1); // a fall deduction may get a second digit
    EXPECT_FALSE(a.weiter);
    a = taste({}, 3, "10", "F", Qt::Key_0);
    // Two digits after F complete the fall deduction, so the cursor moves on.
    EXPECT_TRUE(a.weiter);
    // Blanks around the letter are removed before it is judged.
    a = taste({}, 1, " S ", "", Qt::Key_S);
    EXPECT_EQ(a.text, QStringLiteral("S"));
    EXPECT_TRUE(a.weiter);
    a = taste({}, 1, "Q", "", Qt::Key_Q);
    EXPECT_FALSE(a.weiter);

    a = taste({}, 4, "Z", "", Qt::Key_Z, true);
    // At the judges' table in the individual technique, Z leads to another cell, named in the
    // result, and leaves nothing behind in the cell where it was typed. Without that flag the same
    // key names no target.
    EXPECT_EQ(a.technikZelle, QStringLiteral("dbedTNZ"));
    EXPECT_TRUE(a.text.isEmpty());
    a = taste({}, 4, "Z", "", Qt::Key_Z, false);
    EXPECT_TRUE(a.technikZelle.isEmpty());
}
