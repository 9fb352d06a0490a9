// The built-in judging sheets give scores on the sport's 0-10 scale: with the judge set-up the
// competitions dialog makes for each sheet, perfect marks give 10, no marks give 0 and any marks
// in range stay within 0 and 10. The sheets are read from the script that builds them.

#include "scoring/JudgeScores.h"
#include "scoring/SheetFamilies.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using Sheet = QMap<QString, QString>; // column -> literal text (NULL as a null QString)

// Cuts a value list at the commas outside quotes and drops the quotes. The text 1, 'a,b', 'it''s'
// becomes the three values 1, a,b and it's. An empty list still gives one empty value.
QStringList splitValues(const QString& list)
{
    QStringList values;
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote is an escape only inside a string. In an empty string '' the first
            // quote opens and the second closes, because the character after it is not a quote.
            if (inQuote && i + 1 < list.size() && list[i + 1] == QLatin1Char('\'')) {
                cur += c;
                ++i;
                continue;
            }
            inQuote = !inQuote;
            continue;
        }
        if (c == QLatin1Char(',') && !inQuote) {
            values << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // No comma follows the last value, so it is added after the loop.
    values << cur.trimmed();
    return values;
}

// Returns an empty list when the script can't be opened. The size check in the score test then
// fails, where a loop over no sheets would pass.
QList<Sheet> readSheets()
{
    QFile f(QStringLiteral(NUVIK_DB_SOURCE_DIR "/05_sheets.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The column list ends at the first closing parenthesis. The values run to the last ");" on
    // their line, so they may contain parentheses but not line breaks, which the dot doesn't
    // match.
    static const QRegularExpression insert(
        QStringLiteral(R"(INSERT INTO BEWERTUNGSBOEGEN \(([^)]*)\)\s*VALUES \((.*)\);)"));
    QList<Sheet> sheets;
    auto it = insert.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QStringList cols = m.captured(1).split(QStringLiteral(", "));
        const QStringList vals = splitValues(m.captured(2));
        Sheet s;
        // Names and values are paired by position, so both lists must keep the same order.
        for (int i = 0; i < cols.size() && i < vals.size(); ++i)
            s[cols[i]] = vals[i] == QLatin1String("NULL") ? QString() : vals[i];
        sheets << s;
    }
    return sheets;
}

// A missing column and a NULL both read as 0, since a null QString converts to 0.
double num(const Sheet& s, const char* col)
{
    return s.value(QLatin1String(col)).toDouble();
}

// The competition row the competitions dialog makes for the sheet: judge count and roles.
CompetitionSheetRow competitionFor(const Sheet& s, int& richter)
{
    // The factors are copied from the sheet unchanged, while the judge count and the roles are
    // derived from its ID and its LPO and FEI flags.
    CompetitionSheetRow r;
    const int id = int(num(s, "ID"));
    r.BEWERTUNGSBOGEN_ID = id;
    // The list is tested before the ranges, so a sheet in it has four judges even if its ID lies
    // in a two-judge range. Outside the list, ID 305 gives two judges and ID 350 gives three.
    if (BoegenMitRundung.contains(id))
        richter = 4;
    else if ((id >= 300 && id <= 319) || (id >= 400 && id <= 419))
        richter = 2;
    else
        richter = 3;
    r.RICHTERANZAHL = richter;
    const bool lpo = s.value(QStringLiteral("LPO")) == QLatin1String("1");
    const bool fei = s.value(QStringLiteral("FEI")) == QLatin1String("1");
    if ((lpo && id >= 250 && id <= 449) || fei)
        r.PFERDERICHTERA = 1;
    // The inner exclusion leaves 250 to 299 and 320 to 349 for LPO sheets. LPO sheet 330 therefore
    // gets both special roles, while 310 gets only the horse judge unless the FEI condition also
    // applies.
    if ((lpo && id >= 250 && id <= 349 && !(id >= 300 && id <= 319)) ||
        (fei && ArtisticBoegenFEI.contains(id)))
        r.ARTISTICRICHTERC = 1;
    r.VOLTIS = int(num(s, "DEFAULT_VOLTIS"));
    r.ANZ_UEB_PFLICHT = int(num(s, "ANZ_UEB_PFLICHT"));
    r.PFLICHT_FAKTOR = num(s, "PFLICHT_FAKTOR");
    r.SCHW_FAKTOR = num(s, "SCHW_FAKTOR");
    r.GEST_FAKTOR = num(s, "GEST_FAKTOR");
    r.AUSF_FAKTOR = num(s, "AUSF_FAKTOR");
    r.EIND_FAKTOR = num(s, "EIND_FAKTOR");
    r.ZUSATZNOTE_FAKTOR = num(s, "ZUSATZNOTE_FAKTOR");
    r.ZUSATZNOTE2_FAKTOR = num(s, "ZUSATZNOTE2_FAKTOR");
    r.PFERDENOTE_FAKTOR = num(s, "PFERDENOTE_FAKTOR");
    r.SCHW_TITEL = s.value(QStringLiteral("SCHW_TITEL"));
    r.PFERDENOTE_TITEL = s.value(QStringLiteral("PFERDENOTE_TITEL"));
    r.ZUSATZNOTE_TITEL = s.value(QStringLiteral("ZUSATZNOTE_TITEL"));
    r.END_FAKTOR = num(s, "END_FAKTOR");
    r.PFLICHT_ANTEIL = num(s, "PFLICHT_ANTEIL");
    r.MITABZUG = s.value(QStringLiteral("MITABZUG")) == QLatin1String("1") ? 1 : 0;
    r.ART1_FAKTOR = num(s, "ART1_FAKTOR");
    r.ART2_FAKTOR = num(s, "ART2_FAKTOR");
    r.ART3_FAKTOR = num(s, "ART3_FAKTOR");
    r.ART4_FAKTOR = num(s, "ART4_FAKTOR");
    r.ART5_FAKTOR = num(s, "ART5_FAKTOR");
    r.SCHWHS = num(s, "SCHWHS");
    r.SCHWS = num(s, "SCHWS");
    r.SCHWM = num(s, "SCHWM");
    r.SCHWL = num(s, "SCHWL");
    r.SCHWNOTEN = int(num(s, "SCHWNOTEN"));
    r.KUERAUSF_FAKTOR = num(s, "KUERAUSF_FAKTOR");
    r.KUEREND_FAKTOR = num(s, "KUEREND_FAKTOR");
    r.KUERSCHW_FAKTOR = num(s, "KUERSCHW_FAKTOR");
    return r;
}

enum class Marks { Perfect, None, Random };

// AUSF is a mark on the national sheets and the sum of execution deductions wherever a protocol
// counts elements (freestyle, technique, technical programme).
bool ausfIsDeductionSum(int id)
{
    return IstKuerBogen(id) || IstTechnikBogen(id) || IstTechnikprogramm(id);
}

// Marks of one judge. Deductions stay 0; with perfect marks the element counts are the most a
// judge counts, so difficulty and execution reach their top.
JudgeRow judge(int position, const CompetitionSheetRow& c, Marks marks, QRandomGenerator& rng)
{
    // The bound is exclusive, so bounded(101) / 10.0 yields 0.0 to 10.0 in steps of 0.1, both ends
    // included.
    auto mark = [&]() {
        return marks == Marks::Perfect ? 10.0 : marks == Marks::None ? 0.0 : rng.bounded(101) / 10.0;
    };
    auto count = [&]() {
        return marks == Marks::Perfect ? 10 : marks == Marks::None ? 0 : int(rng.bounded(11));
    };
    JudgeRow j;
    j.RICHTER = position;
    // Roles are tied to the position: the first judge is the horse judge and the third the
    // artistic one, if the competition has them.
    const bool horse = position == 1 && c.PFERDERICHTERA;
    for (int e = 1; e <= JudgeRow::maxRow; ++e)
        for (int v = 1; v <= JudgeRow::maxColumn; ++v) {
            // A horse judge's deduction cells (rows 1..5 of columns 2 and 3) take no marks.
            if (horse && (v == 2 || v == 3) && e <= 5)
                continue;
            j.setNOTE(e, v, mark());
        }
    // On the sheets of three technique exercises out of five, two stay empty.
    const bool artistic = position == 3 && c.ARTISTICRICHTERC;
    // This has to follow the loop above, which fills these two cells like the others. Judges with
    // a special role keep their marks there.
    if (IstTechnikBogenVier(c.BEWERTUNGSBOGEN_ID) && !horse && !artistic) {
        j.setNOTE(4, 1, 0);
        j.setNOTE(5, 1, 0);
    }
    j.SCHW = mark();
    j.GEST = mark();
    j.EIND = mark();
    j.PFERDENOTE = mark();
    j.ZUSATZNOTE = mark();
    j.ZUSATZNOTE2 = mark();
    // A sheet with no value for this difficulty class gets no elements in it, so perfect marks
    // give 30 elements here and 40 elsewhere.
    j.ANZAHLHS = c.SCHWHS > 0 ? count() : 0;
    j.ANZAHLS = count();
    j.ANZAHLM = count();
    j.ANZAHLL = count();
    const int elements = j.ANZAHLHS + j.ANZAHLS + j.ANZAHLM + j.ANZAHLL;
    // The random sum is scaled by the element count, so it stays within 10 per element: 12
    // elements and a draw of 3 give 36. Perfect marks need 0 here, because a higher sum means a
    // worse performance.
    if (ausfIsDeductionSum(c.BEWERTUNGSBOGEN_ID))
        j.AUSF = marks == Marks::Random ? rng.bounded(11) * double(elements) : 0.0;
    else
        j.AUSF = mark();
    return j;
}

// Runs one sheet through the real calculation. competitionFor sets richter through its reference
// parameter, so it must run before the loop that adds the judges in position order.
double finalScore(const Sheet& s, Marks marks, QRandomGenerator& rng)
{
    int richter = 0;
    EntryScoreInput in;
    in.entry = competitionFor(s, richter);
    for (int p = 1; p <= richter; ++p)
        in.judges.push_back(judge(p, in.entry, marks, rng));
    const int art = int(num(s, "PRUEFUNGSART_ID"));
    return RichterNotenRechnen(in.entry.VOLTIS, in, 0, art, richter, 0).finalScore;
}

TEST(BuiltInSheets, ScoresStayOnTheZeroToTenScale)
{
    const QList<Sheet> sheets = readSheets();
    ASSERT_GE(sheets.size(), 40);
    // The fixed seed makes each run draw the same marks. All sheets share the generator, so adding
    // a sheet or a round changes the marks of those after it.
    QRandomGenerator rng(4711);
    for (const Sheet& s : sheets) {
        const QString id = s.value(QStringLiteral("ID"));
        // The tolerance accepts a result one thousandth off, such as 9.999, but not 9.998.
        EXPECT_NEAR(finalScore(s, Marks::Perfect, rng), 10.0, 0.0011)
            << "perfect marks, sheet " << id.toStdString();
        EXPECT_NEAR(finalScore(s, Marks::None, rng), 0.0, 1e-9) << "no marks, sheet " << id.toStdString();
        for (int round = 0; round < 20; ++round) {
            const double f = finalScore(s, Marks::Random, rng);
            EXPECT_GE(f, 0.0) << "sheet " << id.toStdString();
            EXPECT_LE(f, 10.0) << "sheet " << id.toStdString();
        }
    }
}

TEST(BuiltInSheets, TheSheetsThePartsNameExist)
{
    QSet<int> ids;
    for (const Sheet& s : readSheets())
        ids.insert(int(num(s, "ID")));
    // EXPECT goes on after a failure, so one run reports each missing ID.
    for (int id : {1,   3,   4,   6,   36,  347, 348, 350, 351, 352, 353, 354, 356, 357, 358, 360, 361, 250,
                   251, 252, 253, 254, 256, 257, 258, 260, 261, 110, 117, 124, 126, 301, 303, 344, 400})
        EXPECT_TRUE(ids.contains(id)) << id;
}

} // namespace
