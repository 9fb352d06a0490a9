/*
 * Checks the rules of the judging-sheet editor without a window or a database. A sheet is a map
 * from column name to value, which reader() turns into the column function the calculations ask.
 * The tests cover the defaults of a new sheet with the suggested divisor and share, what a copied
 * sheet keeps, and what the identifier decides: locking, templates, preview and weights.
 */
#include "scoring/SheetRules.h"

#include <gtest/gtest.h>

using namespace SheetRules;

namespace {
// The returned function holds its own copy of the map, so later changes to the caller's map do not
// reach it. A column missing from the map gives an invalid QVariant, which converts to 0.
ColumnReader reader(const QVariantMap& values)
{
    return [values](const QString& column) { return values.value(column); };
}
} // namespace

TEST(SheetRules, ANewSheetOfEachKindSuggestsWhatItsDefaultsAddUpTo)
{
    // endFaktor and pflichtAnteil are the stored defaults; the two vorschlag values are what the
    // calculation suggests from that same sheet. They are kept apart because they need not agree.
    const struct {
        int art;
        double endFaktor, pflichtAnteil, vorschlagEnd, vorschlagPflicht;
        int voltis, pflichtUebungen, katalog;
        const char* pferdenoteTitel;
        const char* mitAbzug;
    } cases[] = {
        {1, 18.5, 11.5, 18.5, 11.5, 8, 7, 1, "Pferdenote Kür", "1"},
        // The individual divisor is 13, one below its suggestion of 14.
        {2, 13, 7, 14, 7, 1, 6, 0, "Pferdenote Kür", "1"},
        {3, 5, 0, 5, 0, 1, 0, 0, "Pferdenote", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        const QVariantMap v = NewSheetValues(c.art);
        EXPECT_EQ(v.value(QStringLiteral("PRUEFUNGSART_ID")).toInt(), c.art);
        EXPECT_DOUBLE_EQ(v.value(QStringLiteral("END_FAKTOR")).toDouble(), c.endFaktor);
        EXPECT_DOUBLE_EQ(v.value(QStringLiteral("PFLICHT_ANTEIL")).toDouble(), c.pflichtAnteil);
        EXPECT_DOUBLE_EQ(EndFaktorCalc(reader(v)), c.vorschlagEnd);
        EXPECT_DOUBLE_EQ(PflichtAnteilCalc(reader(v)), c.vorschlagPflicht);
        EXPECT_EQ(v.value(QStringLiteral("DEFAULT_VOLTIS")).toInt(), c.voltis);
        EXPECT_EQ(v.value(QStringLiteral("ANZ_UEB_PFLICHT")).toInt(), c.pflichtUebungen);
        EXPECT_EQ(v.value(QStringLiteral("KATALOG_ID")).toInt(), c.katalog);
        EXPECT_EQ(v.value(QStringLiteral("PFERDENOTE_TITEL")).toString(),
                  QString::fromUtf8(c.pferdenoteTitel));
        EXPECT_EQ(v.value(QStringLiteral("MITABZUG")).toString(), QLatin1String(c.mitAbzug));
        EXPECT_EQ(v.value(QStringLiteral("NAME")).toString(), QString());
        EXPECT_EQ(v.value(QStringLiteral("LPO")).toString(), QStringLiteral("0"));
        EXPECT_EQ(v.value(QStringLiteral("FEI")).toString(), QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(v.value(QStringLiteral("MAX_PFERDENOTE")).toDouble(), 10);
    }
}

TEST(SheetRules, SuggestionsCountOnlyPartsTitledExactlyAsCompulsoryHorseScoreAndTreatTextAsZero)
{
    QVariantMap v = NewSheetValues(2);
    // The trailing blank is enough to stop the title from matching, and "viel" counts as 0.
    // Together they lower the share from 7 to 6 and the suggested divisor from 14 to 13.
    v[QStringLiteral("ZUSATZNOTE_TITEL")] = QStringLiteral("Pferdenote Pflicht ");
    v[QStringLiteral("GEST_FAKTOR")] = QStringLiteral("viel");
    EXPECT_DOUBLE_EQ(PflichtAnteilCalc(reader(v)), 6);
    EXPECT_DOUBLE_EQ(EndFaktorCalc(reader(v)), 13);
}

TEST(SheetRules, CopiedSheetsLoseRuleSetWeightsAndDeletedMarkButNotTheirKey)
{
    const QVariantMap r = CopyResets();
    for (const char* flag : {"LPO", "FEI", "GELOESCHT", "ZUSATZKUER"})
        EXPECT_EQ(r.value(QLatin1String(flag)).toString(), QStringLiteral("0")) << flag;
    for (const char* w : {"KUERSCHW_FAKTOR", "KUERGEST_FAKTOR", "KUERAUSF_FAKTOR", "KUERPFERDENOTE_FAKTOR",
                          "KUEREND_FAKTOR", "SCHW_BESCHREIBUNG", "GEWICHTUNG"})
        EXPECT_EQ(r.value(QLatin1String(w)).toDouble(), 0.0) << w;
    // A copy must get an identifier of its own, while the reference to the catalogue is taken
    // over.
    EXPECT_FALSE(IsCopiedColumn(QStringLiteral("ID")));
    EXPECT_TRUE(IsCopiedColumn(QStringLiteral("KATALOG_ID")));

    // A sheet is offered only with a base template and both flags at "0"; each refusal below
    // changes just one of the three.
    EXPECT_TRUE(OfferedAsPattern(QStringLiteral("VdgBasis"), QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_FALSE(OfferedAsPattern(QStringLiteral("VdgSpezial"), QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_FALSE(OfferedAsPattern(QStringLiteral("VdgBasis"), QStringLiteral("1"), QStringLiteral("0")));
    EXPECT_FALSE(OfferedAsPattern(QStringLiteral("VdgBasis"), QStringLiteral("0"), QStringLiteral("1")));
}

TEST(SheetRules, LockTemplatesAndPreviewJudgesFollowTheSheetIdentifier)
{
    // 999 is the last locked identifier, and 1000 the first that a user may change.
    EXPECT_TRUE(IsLocked(999));
    EXPECT_FALSE(IsLocked(1000));
    EXPECT_TRUE(MemosEditable(118, QStringLiteral("FEI Individual Freestyle")));
    EXPECT_FALSE(MemosEditable(251, QStringLiteral("Einzel Kür")));
    EXPECT_FALSE(MemosEditable(251, QStringLiteral("fei klein"))); // the name test minds case
    EXPECT_TRUE(MemosEditable(1000, QString()));

    EXPECT_EQ(BasisTemplates(1), std::make_pair(QStringLiteral("VdgBasis"), QStringLiteral("BwgBasis")));
    EXPECT_EQ(BasisTemplates(2), std::make_pair(QStringLiteral("VdeBasis"), QStringLiteral("BweBasis")));
    EXPECT_EQ(BasisTemplates(3), std::make_pair(QStringLiteral("VddBasis"), QStringLiteral("BwdBasis")));

    // Pairs of sheet identifier and expected result. Neighbouring ranges differ: 330 gives 1 but
    // 305 gives 2, and 1 and 1005 both give 3.
    const std::pair<int, int> preview[] = {{252, 1}, {330, 1}, {120, 1}, {146, 1},     {305, 2}, {352, 2},
                                           {410, 2}, {112, 2}, {1, 3},   {344 + 0, 1}, {1005, 3}};
    for (const auto& [id, art] : preview)
        EXPECT_EQ(PreviewArt(id), art) << id;
    EXPECT_TRUE(ShowsWeights(301));
    EXPECT_FALSE(ShowsWeights(118));
    // Showing weights and showing the composition weight are separate questions: 301 says yes to
    // the first and no to the second.
    EXPECT_TRUE(ShowsCompositionWeight(252));
    EXPECT_FALSE(ShowsCompositionWeight(301));
    EXPECT_FALSE(ShowsCompositionWeight(352));
}

TEST(SheetRules, DeductionTextShowsShareAndDivisorOnlyWhenTheyDiffer)
{
    // Numbers are written with a comma and at most two decimals, without trailing zeros. When
    // share and divisor are equal the factor would be 1, and only the equals sign is left.
    EXPECT_EQ(CalcFaktorAbzug(11.5, 18.5), QStringLiteral("x 11,5 : 18,5 ="));
    EXPECT_EQ(CalcFaktorAbzug(7, 13), QStringLiteral("x 7 : 13 ="));
    EXPECT_EQ(CalcFaktorAbzug(1.23456, 2), QStringLiteral("x 1,23 : 2 ="));
    EXPECT_EQ(CalcFaktorAbzug(5, 5), QStringLiteral("="));
}
