/*
 * Turns rows of the current query into the structs the score engine works on, and runs the engine
 * for one judge or for a whole entry. Bewertung and Richter read through the column callback and
 * make unreadable values 0, so gaps in half-typed input never stop a calculation. The two
 * calculating functions take these structs and keep nothing between calls, so the caller builds
 * them again after a mark changes. A ScoreCalculationError ends here as a score of 0.
 */
#include "scoring/NoteneingabeRechnung.h"

#include "scoring/JudgeFormulas.h"
#include "scoring/JudgeScores.h"
#include "scoring/ScoreCalculationError.h"

namespace NoteneingabeRechnung {

namespace {
// Tries whole-number text first and then falls back to a double cut towards zero: " 3 " gives 3,
// "2.7" fails the first step and gives 2, and "abc" fails both and gives 0.
int intOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    if (ok)
        return i;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<int>(d) : 0;
}

double doubleOf(const QVariant& v)
{
    // NULL is caught before the conversion, so an empty cell and one with unreadable text both
    // come out as 0.
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}
} // namespace

CompetitionSheetRow Bewertung(const Spalte& c)
{
    // The three readers differ only in the type they return. Field and column share one name
    // throughout, so a new column needs the same spelling here, in the struct and in the query.
    auto i = [&](const char* n) { return intOf(c(QString::fromLatin1(n))); };
    auto d = [&](const char* n) { return doubleOf(c(QString::fromLatin1(n))); };
    auto s = [&](const char* n) { return c(QString::fromLatin1(n)).toString(); };
    CompetitionSheetRow e;
    e.VOLTIS = i("VOLTIS");
    e.STATUS_ID = i("STATUS_ID");
    e.BEWERTUNGSBOGEN_ID = i("BEWERTUNGSBOGEN_ID");
    e.RICHTERANZAHL = i("RICHTERANZAHL");
    e.PFERDERICHTERA = i("PFERDERICHTERA"), e.PFERDERICHTERB = i("PFERDERICHTERB");
    e.PFERDERICHTERC = i("PFERDERICHTERC"), e.PFERDERICHTERD = i("PFERDERICHTERD");
    e.PFERDERICHTERE = i("PFERDERICHTERE"), e.PFERDERICHTERF = i("PFERDERICHTERF");
    e.ARTISTICRICHTERA = i("ARTISTICRICHTERA"), e.ARTISTICRICHTERB = i("ARTISTICRICHTERB");
    e.ARTISTICRICHTERC = i("ARTISTICRICHTERC"), e.ARTISTICRICHTERD = i("ARTISTICRICHTERD");
    e.ARTISTICRICHTERE = i("ARTISTICRICHTERE"), e.ARTISTICRICHTERF = i("ARTISTICRICHTERF");
    e.ANZ_UEB_PFLICHT = i("ANZ_UEB_PFLICHT");
    e.PFLICHT_FAKTOR = d("PFLICHT_FAKTOR"), e.SCHW_FAKTOR = d("SCHW_FAKTOR");
    e.GEST_FAKTOR = d("GEST_FAKTOR"), e.AUSF_FAKTOR = d("AUSF_FAKTOR"), e.EIND_FAKTOR = d("EIND_FAKTOR");
    e.ZUSATZNOTE_FAKTOR = d("ZUSATZNOTE_FAKTOR"), e.ZUSATZNOTE2_FAKTOR = d("ZUSATZNOTE2_FAKTOR");
    e.PFERDENOTE_FAKTOR = d("PFERDENOTE_FAKTOR");
    e.SCHW_TITEL = s("SCHW_TITEL"), e.GEST_TITEL = s("GEST_TITEL"), e.AUSF_TITEL = s("AUSF_TITEL");
    e.EIND_TITEL = s("EIND_TITEL"), e.PFERDENOTE_TITEL = s("PFERDENOTE_TITEL");
    e.ZUSATZNOTE_TITEL = s("ZUSATZNOTE_TITEL"), e.ZUSATZNOTE2_TITEL = s("ZUSATZNOTE2_TITEL");
    e.END_FAKTOR = d("END_FAKTOR");
    e.PFLICHT_ANTEIL = d("PFLICHT_ANTEIL");
    e.MITABZUG = i("MITABZUG");
    e.ART1_FAKTOR = d("ART1_FAKTOR"), e.ART2_FAKTOR = d("ART2_FAKTOR"), e.ART3_FAKTOR = d("ART3_FAKTOR");
    e.ART4_FAKTOR = d("ART4_FAKTOR"), e.ART5_FAKTOR = d("ART5_FAKTOR");
    e.SCHWHS = d("SCHWHS"), e.SCHWS = d("SCHWS"), e.SCHWM = d("SCHWM"), e.SCHWL = d("SCHWL");
    e.SCHWNOTEN = i("SCHWNOTEN");
    e.KUERAUSF_FAKTOR = d("KUERAUSF_FAKTOR"), e.KUEREND_FAKTOR = d("KUEREND_FAKTOR");
    e.KUERSCHW_FAKTOR = d("KUERSCHW_FAKTOR");
    return e;
}

JudgeRow Richter(const Spalte& c, int richter)
{
    auto d = [&](const char* n) { return doubleOf(c(QString::fromLatin1(n))); };
    auto i = [&](const char* n) { return intOf(c(QString::fromLatin1(n))); };
    JudgeRow j;
    // The position comes from the caller and not from the row, and RichterNoteRechnen later checks
    // it against the number of judges.
    j.RICHTER = richter;
    // The row number comes first in the column name, then the column number: e = 3 and v = 2 read
    // NOTE32.
    for (int e = 1; e <= JudgeRow::maxRow; ++e)
        for (int v = 1; v <= JudgeRow::maxColumn; ++v)
            j.setNOTE(e, v, doubleOf(c(QStringLiteral("NOTE%1%2").arg(e).arg(v))));
    j.SCHW = d("SCHW"), j.GEST = d("GEST"), j.AUSF = d("AUSF"), j.EIND = d("EIND");
    j.PFERDENOTE = d("PFERDENOTE"), j.ZUSATZNOTE = d("ZUSATZNOTE"), j.ZUSATZNOTE2 = d("ZUSATZNOTE2");
    j.ABZUG = d("ABZUG"), j.ABZUGKUER = d("ABZUGKUER");
    j.ANZAHLHS = i("ANZAHLHS"), j.ANZAHLS = i("ANZAHLS"), j.ANZAHLM = i("ANZAHLM");
    j.ANZAHLL = i("ANZAHLL"), j.ANZAHLX = i("ANZAHLX");
    return j;
}

std::optional<RichterNote> RichterNoteRechnen(const CompetitionSheetRow& entry, const JudgeRow& judge,
                                              int art)
{
    // No value means that this position does not judge here, which a caller must keep apart from a
    // real score of 0.
    if (judge.RICHTER < 1 || judge.RICHTER > entry.RICHTERANZAHL)
        return std::nullopt;
    RichterNote n;
    try {
        // The engine may have filled part of n.werte before it throws, so the handler replaces the
        // whole note and not just endnote.
        n.endnote = JudgeScoreByRole(entry, judge, art, entry.VOLTIS, &n.werte);
    }
    catch (const ScoreCalculationError&) {
        // A sheet with a divisor of 0 cannot be scored; the window shows 0 rather than stop the
        // scorer, and the sheet editor is where the divisor is mended.
        n = RichterNote{};
    }
    return n;
}

double ErgebnisRechnen(const CompetitionSheetRow& entry, const std::vector<JudgeRow>& judges, int art)
{
    // The number of judges passed on is RICHTERANZAHL, not the size of the list, so the list may
    // be shorter while judges are still missing.
    EntryScoreInput input;
    input.entry = entry;
    input.judges = judges;
    try {
        // Start state 0: the window shows what was typed whatever the entry's state; the ranking
        // leaves out entries that did not start.
        return RichterNotenRechnen(entry.VOLTIS, input, 0, art, entry.RICHTERANZAHL, 0).finalScore;
    }
    catch (const ScoreCalculationError&) {
        // Only calculation errors become 0; other exceptions go on to the caller.
        return 0;
    }
}

} // namespace NoteneingabeRechnung
