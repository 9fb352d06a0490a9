/*
 * Supplies the sheet editor's defaults, suggestions and sheet-dependent choices as stateless
 * functions. A new sheet starts from the common resets and then takes values picked by entry kind.
 * The suggestions read single columns through a caller's ColumnReader, turn them into numbers with
 * Number() and add them up over PartRows, so they follow whatever the reader currently returns.
 * The remaining functions decide from an identifier, kind or name alone, partly through the sheet
 * families.
 */
#include "scoring/SheetRules.h"

#include "scoring/SheetFamilies.h"

#include <QLocale>

#include <array>

namespace SheetRules {

namespace {
// NewSheetValues() writes this title and PflichtAnteilCalc() searches for it, so both must keep
// using the same constant or the horse score drops out of the suggested compulsory share.
const QString pferdenotePflicht = QStringLiteral("Pferdenote Pflicht");

// One value per kind: group, individual, pas de deux.
QVariant byKind(int art, const QVariant& gruppe, const QVariant& einzel, const QVariant& doppel)
{
    switch (art) {
    case 1:
        return gruppe;
    case 3:
        return doppel;
    // A kind other than 1 and 3 is treated as individual; BasisTemplates() falls back the same
    // way.
    default:
        return einzel;
    }
}

// A missing count or factor reads as 0 and makes the whole product 0. The group defaults give 7 *
// 1.5 = 10.5.
double compulsory(const ColumnReader& column)
{
    return Number(column(QStringLiteral("ANZ_UEB_PFLICHT"))) *
           Number(column(QStringLiteral("PFLICHT_FAKTOR")));
}
} // namespace

QVariantMap CopyResets()
{
    QVariantMap v;
    for (const char* flag : {"LPO", "FEI", "GELOESCHT", "ZUSATZKUER"})
        v.insert(QString::fromLatin1(flag), QStringLiteral("0"));
    for (const char* zero : {"KUERSCHW_FAKTOR", "KUERGEST_FAKTOR", "KUERAUSF_FAKTOR", "KUERPFERDENOTE_FAKTOR",
                             "KUEREND_FAKTOR", "GEWICHTUNG"})
        v.insert(QString::fromLatin1(zero), 0.0);
    v.insert(QStringLiteral("SCHW_BESCHREIBUNG"), 0);
    return v;
}

QVariantMap NewSheetValues(int art)
{
    // The keys set below do not repeat those of CopyResets(), so the resets survive unchanged.
    QVariantMap v = CopyResets();
    const QString leer;
    v.insert(QStringLiteral("PRUEFUNGSART_ID"), art);
    v.insert(QStringLiteral("NAME"), leer);
    v.insert(QStringLiteral("TITEL"), leer);
    v.insert(QStringLiteral("DEFAULT_VOLTIS"), byKind(art, 8, 1, 1));
    v.insert(QStringLiteral("ANZ_VOLTI_VARIABEL"), QStringLiteral("0"));
    v.insert(QStringLiteral("ANZ_UEB_PFLICHT"), byKind(art, 7, 6, 0));
    v.insert(QStringLiteral("PFLICHT_FAKTOR"), byKind(art, 1.5, 1.0, 1.0));
    v.insert(QStringLiteral("BLOCK"), byKind(art, 7, 8, 8));
    v.insert(QStringLiteral("SCHW_FAKTOR"), byKind(art, 1.5, 2.0, 1.0));
    v.insert(QStringLiteral("GEST_FAKTOR"), byKind(art, 1.5, 1.0, 1.0));
    v.insert(QStringLiteral("AUSF_FAKTOR"), byKind(art, 3.0, 3.0, 2.0));
    v.insert(QStringLiteral("EIND_FAKTOR"), 0.0);
    v.insert(QStringLiteral("ZUSATZNOTE_FAKTOR"), byKind(art, 1.0, 1.0, 0.0));
    v.insert(QStringLiteral("ZUSATZNOTE2_FAKTOR"), 0.0);
    v.insert(QStringLiteral("PFERDENOTE_FAKTOR"), 1.0);
    for (const char* max : {"MAX_SCHW", "MAX_GEST", "MAX_AUSF", "MAX_EIND", "MAX_ZUSATZNOTE",
                            "MAX_ZUSATZNOTE2", "MAX_PFERDENOTE"})
        v.insert(QString::fromLatin1(max), 10.0);
    v.insert(QStringLiteral("SCHW_TITEL"), QStringLiteral("Schwierigkeit"));
    v.insert(QStringLiteral("GEST_TITEL"), QStringLiteral("Gestaltung"));
    v.insert(QStringLiteral("AUSF_TITEL"), QStringLiteral("Ausführung"));
    v.insert(QStringLiteral("EIND_TITEL"), leer);
    v.insert(QStringLiteral("ZUSATZNOTE_TITEL"), byKind(art, pferdenotePflicht, pferdenotePflicht, leer));
    v.insert(QStringLiteral("ZUSATZNOTE2_TITEL"), leer);
    v.insert(QStringLiteral("PFERDENOTE_TITEL"),
             byKind(art, QStringLiteral("Pferdenote Kür"), QStringLiteral("Pferdenote Kür"),
                    QStringLiteral("Pferdenote")));
    v.insert(QStringLiteral("END_FAKTOR"), byKind(art, 18.5, 13.0, 5.0));
    // The share follows PflichtAnteilCalc() on these defaults: 7 * 1.5 + 1.0 = 11.5 for a group, 6
    // * 1.0 + 1.0 = 7.0 for an individual, and 0 for a pair, which has no compulsory exercises and
    // no "Pferdenote Pflicht" title.
    v.insert(QStringLiteral("PFLICHT_ANTEIL"), byKind(art, 11.5, 7.0, 0.0));
    v.insert(QStringLiteral("MITABZUG"),
             byKind(art, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")));
    v.insert(QStringLiteral("EXTRAPFERDENOTE"), QStringLiteral("0"));
    for (const char* art5 : {"ART1_FAKTOR", "ART2_FAKTOR", "ART3_FAKTOR", "ART4_FAKTOR", "ART5_FAKTOR"})
        v.insert(QString::fromLatin1(art5), 0.0);
    for (const char* zero : {"SCHWHS", "SCHWS", "SCHWM", "SCHWL", "SCHWP"})
        v.insert(QString::fromLatin1(zero), 0.0);
    v.insert(QStringLiteral("SCHWNOTEN"), 0);
    v.insert(QStringLiteral("KATALOG_ID"), byKind(art, 1, 0, 0));
    v.insert(QStringLiteral("NOTEMIT100STEL"), QStringLiteral("0"));
    v.insert(QStringLiteral("SPEZIAL"), QStringLiteral("0"));
    return v;
}

bool IsCopiedColumn(const QString& column)
{
    // Case is ignored, so "id" is held back as well and the copy cannot take over its pattern's
    // key.
    return column.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0;
}

bool OfferedAsPattern(const QString& vordruck, const QVariant& extraPferdenote, const QVariant& fei)
{
    // The search for "Spezial" is case-sensitive. Null flags count as 0 through Number() and do
    // not exclude a sheet.
    return !vordruck.contains(QStringLiteral("Spezial")) && Number(extraPferdenote) == 0 && Number(fei) == 0;
}

double Number(const QVariant& value)
{
    if (value.isNull())
        return 0;
    // The plain conversion goes first and expects a decimal point; only text it rejects is read by
    // the default locale. With a German default, "1,5" fails here and becomes 1.5 below, while
    // "1.500" is already accepted as 1.5 and never read as 1500. Text that both reject gives 0.
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return d;
    const double local = QLocale().toDouble(value.toString().trimmed(), &ok);
    return ok ? local : 0;
}

double EndFaktorCalc(const ColumnReader& column)
{
    // Group defaults traced: 10.5 for the compulsories plus 1.5 + 1.5 + 3 + 0 + 1 + 0 + 1 for the
    // parts gives 18.5.
    double sum = compulsory(column);
    for (const PartRow& p : PartRows)
        sum += Number(column(QString::fromLatin1(p.faktor)));
    return sum;
}

double PflichtAnteilCalc(const ColumnReader& column)
{
    double sum = compulsory(column);
    for (const PartRow& p : PartRows)
        if (column(QString::fromLatin1(p.titel)).toString() == pferdenotePflicht)
            sum += Number(column(QString::fromLatin1(p.faktor)));
    return sum;
}

int ExtraGestaltung(const ColumnReader& column)
{
    return Number(column(QStringLiteral("EXTRAPFERDENOTE"))) == 1 &&
                   Number(column(QStringLiteral("KUERSCHW_FAKTOR"))) > 0
               ? 1
               : 0;
}

QString CalcFaktorAbzug(double pflichtAnteil, double endFaktor)
{
    // With equal values the deduction would be multiplied by 1, so the fraction is left out.
    if (pflichtAnteil == endFaktor)
        return QStringLiteral("=");
    const QLocale de(QLocale::German);
    const auto general = [&de](double v) {
        // Three significant digits with a decimal comma: 11.5 and 18.5 print as "x 11,5 : 18,5 =",
        // and 13.375 shortens to "13,4".
        QString s = de.toString(v, 'g', 3);
        s.remove(de.groupSeparator());
        return s;
    };
    return QStringLiteral("x ") + general(pflichtAnteil) + QStringLiteral(" : ") + general(endFaktor) +
           QStringLiteral(" =");
}

bool IsLocked(int id)
{
    return id < FirstUserSheet;
}

bool MemosEditable(int id, const QString& name)
{
    return id >= FirstUserSheet || name.contains(QStringLiteral("FEI"));
}

std::pair<QString, QString> BasisTemplates(int art)
{
    switch (art) {
    case 1:
        return {QStringLiteral("VdgBasis"), QStringLiteral("BwgBasis")};
    case 3:
        return {QStringLiteral("VddBasis"), QStringLiteral("BwdBasis")};
    default:
        return {QStringLiteral("VdeBasis"), QStringLiteral("BweBasis")};
    }
}

int PreviewArt(int sheetId)
{
    // Yields 1 for 250..299, 320..349 and the FEI artistic set, then 2 for 300..319, 350..449 and
    // 110..116. The groups do not overlap; everything else, user sheets included, gets 3.
    if ((IstBereich250(sheetId) && IstBereichOhneTechnikprogramm(sheetId)) ||
        ArtisticBoegenFEI.contains(sheetId))
        return 1;
    if (IstTechnikprogrammBereich250(sheetId) || IstBereich350(sheetId) ||
        PflichtBoegenMitRundung.contains(sheetId))
        return 2;
    return 3;
}

bool ShowsWeights(int sheetId)
{
    return IstBereich250bis449(sheetId);
}

bool ShowsCompositionWeight(int sheetId)
{
    // True for 250..299 and 320..349. The sheets from 350 to 449 and the technical programmes show
    // the other weights without this one.
    return IstBereich250(sheetId) && IstBereichOhneTechnikprogramm(sheetId);
}

} // namespace SheetRules
