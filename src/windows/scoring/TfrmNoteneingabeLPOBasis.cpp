/*
 * Builds the judges' score sheets as panels of labels, inputs and results bound to field names,
 * and adapts them when the layout changes. Each panel method fills one grid, mostly with the
 * caption in column 0, the input in 1, the factor in 2 and the result in 3. The arithmetic lives
 * elsewhere; the sheets show its fields. A new layout id passes through SetLayoutBeweID, which
 * first switches number formats and then, for certain ids, lets PanelsAnpassen turn rows of the
 * standard panel on or off. Those rows are found by object name, so the names used in building and
 * in adapting must match.
 */
#include "windows/scoring/TfrmNoteneingabeLPOBasis.h"

#include "forms/RecordSet.h"
#include "forms/SpinEdit.h"
#include "scoring/NoteneingabeLayout.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace NoteneingabeLayout;

namespace {

// A row panel of the standard panel: a frame whose full height the layout can switch off.
QFrame* zeilenPanel(const QString& name, QWidget* parent, QVBoxLayout* into)
{
    auto* p = new QFrame(parent);
    // PanelsAnpassen asks for the rows by these same names and quietly skips one it doesn't find.
    // A name changed on one side only therefore gives no error; the row simply stops following the
    // layout.
    p->setObjectName(name);
    into->addWidget(p);
    return p;
}
} // namespace

TfrmNoteneingabeLPOBasis::TfrmNoteneingabeLPOBasis(QWidget* parent, int art, int maxVoltis, int maxUebungen,
                                                   NoteneingabeUmgebung umgebung,
                                                   std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterNoteneingabe(parent, art, false, maxVoltis, maxUebungen, std::move(umgebung),
                                   std::move(transaction))
{
    // This is the front part of the names that BaueStandardPanel gives its compulsory cells, where
    // exercise and vaulter numbers follow, as in dbedStdN32. Change both together.
    PflichtFieldName = QStringLiteral("dbedStdN");
    Prot.MaxFields = 132;
    Prot.CountXpnlDoD = false;
}

// Searches inside one named panel, because several panels here get their own button from
// AbzugButton. The result is null if the panel doesn't exist or holds no such button, so callers
// have to test it.
QPushButton* TfrmNoteneingabeLPOBasis::btnCheckAbzug(const QString& panel) const
{
    QWidget* p = Panel(panel);
    return p ? p->findChild<QPushButton*>(QStringLiteral("btnCheckAbzug")) : nullptr;
}

// --- Building blocks ---

// --- The panels ---

void TfrmNoteneingabeLPOBasis::BaueStandardPanel(const QStringList& voltiFelder)
{
    // Creates the rows for every kind of sheet at once, one below the other; PanelsAnpassen later
    // picks the ones that the current scoring needs. voltiFelder names the field shown at the head
    // of each vaulter's row, in row order.
    QWidget* p = NeuesPanel(QStringLiteral("pnlStandard"));
    auto* v = new QVBoxLayout(p);
    v->setSpacing(0);

    auto* bevel = new QFrame(p);
    bevel->setObjectName(QStringLiteral("bvlPflicht"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFixedHeight(6);
    v->addWidget(bevel);

    // The compulsory grid: exercises are columns, vaulters rows.
    QFrame* main = zeilenPanel(QStringLiteral("pnlPflichtMain"), p, v);
    auto* mainLayout = new QHBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto* links = new QWidget(main);
    links->setObjectName(QStringLiteral("pnlPflichtLinks"));
    auto* g = new QGridLayout(links);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(0);
    for (int e = 1; e <= MaxUebungen; ++e) {
        QLabel* h = SpaltenKopfWert(QStringLiteral("PFLICHT%1").arg(e), links,
                                    QStringLiteral("lblStdPflicht%1").arg(e));
        h->setFixedWidth(43);
        g->addWidget(h, 0, e);
    }
    for (int volti = 1; volti <= MaxVoltis; ++volti) {
        // The list may be shorter than MaxVoltis: with two names and six vaulters, rows 3 to 6 get
        // a name label without a field but still have their input cells. Surplus names are
        // ignored.
        const QString feld = volti <= voltiFelder.size() ? voltiFelder[volti - 1] : QString();
        QLabel* name = BogenWert(feld, links, QStringLiteral("lblStdVolti%1").arg(volti));
        name->setFixedWidth(100);
        g->addWidget(name, volti, 0);
        for (int e = 1; e <= MaxUebungen; ++e) {
            // The exercise number comes first, then the vaulter: exercise 3 of vaulter 2 is the
            // cell dbedStdN32 on the field NOTE32. Nothing separates the two numbers, so the names
            // are unambiguous as long as both have one digit.
            QLineEdit* cell = NotenEdit(QStringLiteral("dbedStdN%1%2").arg(e).arg(volti),
                                        QStringLiteral("NOTE%1%2").arg(e).arg(volti), links);
            cell->setFixedWidth(43);
            g->addWidget(cell, volti, e);
        }
    }
    mainLayout->addWidget(links);
    // Each vaulter's sum on the vaulter's row: both grids give their head row what is left of
    // the panel's height and the vaulters' rows the height of an input.
    auto* rechts = new QWidget(main);
    auto* gr = new QGridLayout(rechts);
    gr->setContentsMargins(0, 0, 0, 0);
    gr->setVerticalSpacing(0);
    QLabel* summeKopfVolti = Kopf(QStringLiteral("Summe"), rechts);
    summeKopfVolti->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    gr->addWidget(summeKopfVolti, 0, 0);
    // The sum rows hold labels, which are lower than inputs, so they take the height of a real
    // cell to stay level with the vaulters' rows on the left. The fixed 21 applies only if the
    // grid has no cell, that is when MaxVoltis or MaxUebungen is zero.
    const QLineEdit* ersteZelle = links->findChild<QLineEdit*>();
    const int zeilenHoehe = ersteZelle ? ersteZelle->sizeHint().height() : 21;
    for (int volti = 1; volti <= MaxVoltis; ++volti) {
        QLabel* summeVolti = RichterWert(QStringLiteral("SummePflicht%1").arg(volti), rechts,
                                         QStringLiteral("lblSummePflicht%1").arg(volti));
        summeVolti->setFixedHeight(zeilenHoehe);
        gr->addWidget(summeVolti, volti, 0);
    }
    g->setRowStretch(0, 1);
    gr->setRowStretch(0, 1);
    mainLayout->addWidget(rechts);
    mainLayout->addStretch(1);

    // The sums per exercise.
    QFrame* summe = zeilenPanel(QStringLiteral("pnlSummeMain"), p, v);
    summe->setProperty("tag", 32);
    auto* sl = new QHBoxLayout(summe);
    sl->setContentsMargins(0, 0, 0, 0);
    auto* summeLinks = new QWidget(summe);
    summeLinks->setObjectName(QStringLiteral("pnlSummeLinks"));
    auto* gs = new QGridLayout(summeLinks);
    gs->setContentsMargins(0, 0, 0, 0);
    gs->setVerticalSpacing(0);
    gs->setHorizontalSpacing(2);
    QLabel* summeKopf = Kopf(QStringLiteral("Summe"), summeLinks);
    summeKopf->setFixedWidth(100);
    gs->addWidget(summeKopf, 0, 0);
    // The sums are divided by the number of vaulters: ": 4 =".
    QLabel* voltis = FaktorWert(QStringLiteral("VOLTIS"), summeLinks, QStringLiteral("dblblVoltis"));
    SetFaktorFormat(QStringLiteral("VOLTIS"), QStringLiteral(": "), 0, true, QStringLiteral(" ="));
    voltis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gs->addWidget(voltis, 1, 0);
    // Two lines per exercise: the sum above and the sum divided by the number of vaulters below.
    // The width of 43, the spacing of 2 and the caption's width of 100 repeat the compulsory
    // grid's values, because this is a separate grid and only equal measures keep a sum under its
    // exercise.
    for (int e = 1; e <= MaxUebungen; ++e) {
        QLabel* sum =
            RichterWert(QStringLiteral("Summe%1").arg(e), summeLinks, QStringLiteral("lblStdSumme%1").arg(e));
        QLabel* div =
            RichterWert(QStringLiteral("Div%1").arg(e), summeLinks, QStringLiteral("lblStdDiv%1").arg(e));
        sum->setMinimumWidth(0);
        div->setMinimumWidth(0);
        sum->setFixedWidth(43);
        div->setFixedWidth(43);
        gs->addWidget(sum, 0, e);
        gs->addWidget(div, 1, e);
    }
    sl->addWidget(summeLinks);
    sl->addWidget(Beschriftung(QStringLiteral("Pflicht"), summe, QStringLiteral("lblPflicht")));
    sl->addWidget(RichterWert(QStringLiteral("SummePflicht"), summe));
    sl->addStretch(1);

    // The parts of the sheet.
    const struct {
        // One entry describes one row: the frame's name, the field with the caption, the field of
        // the mark, the input's name, the factor's field and the field of the weighted result. The
        // panel names are the ones PanelsAnpassen switches.
        const char* panel;
        const char* titel;
        const char* feld;
        const char* edit;
        const char* faktor;
        const char* calc;
    } teile[] = {
        {"pnlSchw", "SCHW_TITEL", "SCHW", "dbedSchw", "SCHW_FAKTOR", "CalcSchw"},
        {"pnlGest", "GEST_TITEL", "GEST", "dbedGest", "GEST_FAKTOR", "CalcGest"},
        {"pnlAusf", "AUSF_TITEL", "AUSF", "dbedAusf", "AUSF_FAKTOR", "CalcAusf"},
        {"pnlEind", "EIND_TITEL", "EIND", "dbedEind", "EIND_FAKTOR", "CalcEind"},
        {"pnlZusatznote", "ZUSATZNOTE_TITEL", "ZUSATZNOTE", "dbedZusatznote", "ZUSATZNOTE_FAKTOR",
         "CalcZusatznote"},
        {"pnlZusatznote2", "ZUSATZNOTE2_TITEL", "ZUSATZNOTE2", "dbedZusatznote2", "ZUSATZNOTE2_FAKTOR",
         "CalcZusatznote2"},
        {"pnlPferdenote", "PFERDENOTE_TITEL", "PFERDENOTE", "dbedPferdenote", "PFERDENOTE_FAKTOR",
         "CalcPferdenote"},
    };
    for (const auto& t : teile) {
        QFrame* z = zeilenPanel(QString::fromLatin1(t.panel), p, v);
        z->setProperty("tag", 21);
        auto* zg = new QGridLayout(z);
        zg->setContentsMargins(0, 0, 0, 0);
        // Each row has a grid of its own so that it can vanish alone, and separate grids don't
        // share column widths. The common minimum of 160 makes the inputs start at the same place
        // unless a caption is wider.
        zg->setColumnMinimumWidth(0, 160);
        // The captions of these rows come from fields, for example @SCHW_TITEL. The leading @ sets
        // such a field name apart from the literal captions that the other panels pass to
        // Teilzeile.
        Teilzeile(zg, 0, z, QLatin1Char('@') + QString::fromLatin1(t.titel), QString::fromLatin1(t.feld),
                  QString::fromLatin1(t.edit), QString::fromLatin1(t.faktor), QString::fromLatin1(t.calc));
        zg->setColumnStretch(4, 1);
    }
    // Makes a row with the same frame and column measures as the loop above, but leaves its
    // content to the callback. The stretch on column 4 takes the spare width, so columns 0 to 3
    // stay together on the left.
    auto zeile = [&](const char* name, auto&& fill) {
        QFrame* z = zeilenPanel(QString::fromLatin1(name), p, v);
        z->setProperty("tag", 21);
        auto* zg = new QGridLayout(z);
        zg->setContentsMargins(0, 0, 0, 0);
        zg->setColumnMinimumWidth(0, 160);
        fill(zg, z);
        zg->setColumnStretch(4, 1);
    };
    zeile("pnlSummeGesamt", [&](QGridLayout* zg, QWidget* z) {
        Ergebniszeile(zg, 0, z, QStringLiteral("Summe gesamt"), QStringLiteral("SummeGesamt"));
    });
    // This row has no caption of its own, and neither has pnlEndnote. PanelsAnpassen writes the
    // words into the suffix of END_FAKTOR, so the factor label itself reads " = vorl. Endnote" or
    // " = Endnote". Both rows show that field, hence the two different label names.
    zeile("pnlVorlEnd", [&](QGridLayout* zg, QWidget* z) {
        zg->addWidget(FaktorWert(QStringLiteral("END_FAKTOR"), z, QStringLiteral("dblblEndFaktorVorl")), 0,
                      2);
        zg->addWidget(RichterWert(QStringLiteral("VorlEnd"), z), 0, 3);
    });
    // This row and pnlAbzugGesamt edit the same field, ABZUG. They differ in what the deduction is
    // taken from, the compulsory score or the provisional final score, and the layout has a
    // separate switch for each.
    zeile("pnlAbzugPflicht", [&](QGridLayout* zg, QWidget* z) {
        zg->addWidget(Beschriftung(QStringLiteral("Abzüge von der Pflichtnote"), z), 0, 0);
        zg->addWidget(NotenEdit(QStringLiteral("dbedAbzugPflicht"), QStringLiteral("ABZUG"), z), 0, 1);
        zg->addWidget(BogenWert(QStringLiteral("CalcFaktorAbzug"), z), 0, 2);
        zg->addWidget(RichterWert(QStringLiteral("CalcAbzug"), z), 0, 3);
    });
    zeile("pnlAbzugGesamt", [&](QGridLayout* zg, QWidget* z) {
        zg->addWidget(Beschriftung(QStringLiteral("Abzüge von der vorläufigen Endnote"), z), 0, 0);
        zg->addWidget(NotenEdit(QStringLiteral("dbedAbzugGesamt"), QStringLiteral("ABZUG"), z), 0, 1);
    });
    zeile("pnlEndnote", [&](QGridLayout* zg, QWidget* z) {
        zg->addWidget(FaktorWert(QStringLiteral("END_FAKTOR"), z, QStringLiteral("dblblEndFaktor")), 0, 2);
        zg->addWidget(RichterWert(QStringLiteral("Endnote"), z, QStringLiteral("lblEndnoteStd")), 0, 3);
    });
    // Serves sheets that show a provisional final score. There the text after END_FAKTOR may
    // already name the provisional score, so the final score needs a row with its own caption
    // instead of the factor label used in pnlEndnote.
    zeile("pnlEndnoteMitVorlEndnote", [&](QGridLayout* zg, QWidget* z) {
        Ergebniszeile(zg, 0, z, QStringLiteral("Endnote"), QStringLiteral("Endnote"));
    });
    // Takes the height left over, so the visible rows stay together at the top when others are
    // switched off.
    v->addStretch(1);
}

// Lays out the horse score in three blocks whose shares add up to 100 %: six criteria at 10 %
// each, which make the 60 % of A1, then A2 and A3 at 20 % each. The percentages are plain text on
// the sheet; changing them here changes no calculation.
void TfrmNoteneingabeLPOBasis::BaueHorseScore()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlHorseScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Pferdenote"), p), 0, 0, 1, 5);
    const char* kriterien[] = {"Takt",    "Losgelassenheit", "Anlehnung",
                               "Schwung", "Geraderichtung",  "Versammlung"};
    for (int i = 0; i < 6; ++i) {
        const int e = i + 1;
        // The mark of criterion e is stored in the field NOTE with the number e * 10 + 1, so the
        // first uses NOTE11 and the sixth NOTE61. These are the same fields that the standard
        // panel uses for exercise e of vaulter 1.
        Teilzeile(g, 1 + i, p, QString::fromUtf8(kriterien[i]), QStringLiteral("NOTE%1").arg((e)*10 + 1),
                  QStringLiteral("dbedPN%1").arg((e)*10 + 1), {}, QStringLiteral("Div%1").arg(e));
        g->addWidget(Beschriftung(QStringLiteral("10%"), p), 1 + i, 2);
    }
    g->addWidget(Beschriftung(QStringLiteral("Qualität des Galoppsprungs und Durchlässigkeit (A1)"), p), 7,
                 0);
    // The general sums are reused here: SummeTechnik shows the result for A1 and SummePflicht its
    // 60 % share, whatever their names suggest on other sheets.
    g->addWidget(RichterWert(QStringLiteral("SummeTechnik"), p), 7, 1);
    g->addWidget(Beschriftung(QStringLiteral("60 % ="), p), 7, 2);
    g->addWidget(RichterWert(QStringLiteral("SummePflicht"), p, QStringLiteral("lblHorseSummePflicht")), 7,
                 3);

    // Adds a mark with five deductions and fills two grid rows, row and row + 1. That is why the
    // calls start at 8 and 10 and the final line stands at 12. For A2 the mark is NOTE71 and the
    // deductions are NOTE12 to NOTE52; for A3 they are NOTE81 and NOTE13 to NOTE53. Here the
    // second digit tells the blocks apart and no longer means a vaulter.
    auto abzuege = [&](int row, const QString& titel, int e, int spalte, const QString& s1, const QString& s2,
                       const QString& div) {
        g->addWidget(Beschriftung(titel, p), row, 0);
        g->addWidget(NotenEdit(QStringLiteral("dbedPN%1").arg((e)*10 + 1),
                               QStringLiteral("NOTE%1").arg((e)*10 + 1), p),
                     row, 1);
        auto* box = new QWidget(p);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Beschriftung(QStringLiteral("Abzüge:"), box));
        for (int a = 1; a <= 5; ++a)
            h->addWidget(NotenEdit(QStringLiteral("dbedPN%1%2").arg(a).arg(spalte),
                                   QStringLiteral("NOTE%1%2").arg(a).arg(spalte), box));
        // The sums carry the lblHorse prefix because the standard panel shows the same fields
        // under names such as lblStdSumme1.
        h->addWidget(RichterWert(s1, box, QStringLiteral("lblHorse") + s1));
        h->addWidget(RichterWert(s2, box, QStringLiteral("lblHorse") + s2));
        g->addWidget(box, row + 1, 0, 1, 2);
        g->addWidget(Beschriftung(QStringLiteral("20 % ="), p), row + 1, 2);
        g->addWidget(RichterWert(div, p, QStringLiteral("lblHorse") + div), row + 1, 3);
    };
    abzuege(8, QStringLiteral("Mitarbeit und Fähigkeit als Voltigierpferd (A2)"), 7, 2,
            QStringLiteral("Summe1"), QStringLiteral("Summe2"), QStringLiteral("Div7"));
    abzuege(10, QStringLiteral("Longieren (A3)"), 8, 3, QStringLiteral("Summe3"), QStringLiteral("Summe4"),
            QStringLiteral("Div8"));
    Ergebniszeile(g, 12, p, QStringLiteral("Pferdenote ="), QStringLiteral("Endnote"));
    g->setColumnStretch(4, 1);
}

// Shows three marks, NOTE11, NOTE21 and NOTE31, with weights read from ART1_FAKTOR to ART3_FAKTOR.
// The sheet then runs downwards: provisional score in VorlEnd, deduction in ABZUG, final score in
// Endnote.
void TfrmNoteneingabeLPOBasis::BaueArtisticScore()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlArtisticScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Gestaltung"), p), 0, 0, 1, 5);
    const char* teile[] = {"Athletische Aspekte", "Artistische Aspekte", "Künstlerische Aspekte"};
    for (int i = 0; i < 3; ++i)
        Teilzeile(g, 1 + i, p, QString::fromUtf8(teile[i]), QStringLiteral("NOTE%1").arg((i + 1) * 10 + 1),
                  QStringLiteral("dbedAN%1").arg((i + 1) * 10 + 1), QStringLiteral("ART%1_FAKTOR").arg(i + 1),
                  QStringLiteral("Div%1").arg(i + 1));
    // The parts' weights are percentages of the score.
    for (int i = 1; i <= 3; ++i)
        SetFaktorFormat(QStringLiteral("ART%1_FAKTOR").arg(i), QString(), 0, false, QStringLiteral(" %"));
    g->addWidget(RichterWert(QStringLiteral("VorlEnd"), p, QStringLiteral("lblArtVorlEnd")), 4, 3);
    Teilzeile(g, 5, p, QStringLiteral("- Abzüge ="), QStringLiteral("ABZUG"), QStringLiteral("dbedArtAbzug"),
              {}, {});
    Ergebniszeile(g, 6, p, QStringLiteral("Gestaltung ="), QStringLiteral("Endnote"));
    g->setColumnStretch(4, 1);
}

// The points variant of the artistic sheet: five parts with at most 2.0 points each, so 10 in
// total, in place of three weighted parts. The limit stands here as text only; this method sets no
// range on the inputs. The cells are named dbedAPN, not dbedAN, to keep them apart from the
// weighted sheet on the same NOTE fields.
void TfrmNoteneingabeLPOBasis::BaueArtisticScorePunkte()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlArtisticScorePunkte"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Gestaltung"), p), 0, 0, 1, 5);
    const char* teile[] = {"Bewegungsfluss", "Kreativität", "Abwechslung", "Kürelemente", "Musikauswahl"};
    for (int i = 0; i < 5; ++i) {
        Teilzeile(g, 1 + i, p, QString::fromUtf8(teile[i]), QStringLiteral("NOTE%1").arg((i + 1) * 10 + 1),
                  QStringLiteral("dbedAPN%1").arg((i + 1) * 10 + 1), {}, QStringLiteral("Div%1").arg(i + 1));
        g->addWidget(Beschriftung(QStringLiteral("max 2,0"), p), 1 + i, 2);
    }
    g->addWidget(RichterWert(QStringLiteral("VorlEnd"), p, QStringLiteral("lblArtPVorlEnd")), 6, 3);
    Teilzeile(g, 7, p, QStringLiteral("- Abzüge ="), QStringLiteral("ABZUG"), QStringLiteral("dbedArtPAbzug"),
              {}, {});
    Ergebniszeile(g, 8, p, QStringLiteral("Gestaltung ="), QStringLiteral("Endnote"));
    g->setColumnStretch(5, 1);
}

// Follows the order in which the technique score is worked out: judge's record, difficulty,
// execution, then the sum and the final score. mitHS adds a line for the HS exercises at the top
// of the counts.
void TfrmNoteneingabeLPOBasis::BaueTechniqueScore(bool mitHS)
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlTechniqueScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Technik"), p), 0, 0, 1, 5);
    BaueProtokoll(p, g, 1, QStringLiteral("edProt"));
    g->addWidget(Beschriftung(QStringLiteral("Schwierigkeitsgrad"), p), 2, 0);
    g->addWidget(BogenWert(QStringLiteral("SCHWNOTEN"), p), 2, 1);
    auto* dod = new QWidget(p);
    dod->setObjectName(QStringLiteral("pnlDoD"));
    auto* gd = new QGridLayout(dod);
    gd->setContentsMargins(0, 0, 0, 0);
    // Counts the lines actually added, so that S starts at row 0 without HS and at row 1 with it,
    // leaving no gap. The counts sit in a widget of their own that takes one row of the outer
    // grid, so the fixed row numbers below hold in both cases.
    int r = 0;
    if (mitHS)
        Anzahlzeile(gd, r++, dod, QStringLiteral("HS-Übungen"), QStringLiteral("ANZAHLHS"),
                    QStringLiteral("MaxAnzahlHS"), QStringLiteral("SCHWHS"), QStringLiteral("MultiHS"), {});
    Anzahlzeile(gd, r++, dod, QStringLiteral("S-Übungen"), QStringLiteral("ANZAHLS"),
                QStringLiteral("MaxAnzahlS"), QStringLiteral("SCHWS"), QStringLiteral("MultiS"), {});
    Anzahlzeile(gd, r++, dod, QStringLiteral("M-Übungen"), QStringLiteral("ANZAHLM"),
                QStringLiteral("MaxAnzahlM"), QStringLiteral("SCHWM"), QStringLiteral("MultiM"), {});
    Anzahlzeile(gd, r++, dod, QStringLiteral("L-Übungen"), QStringLiteral("ANZAHLL"),
                QStringLiteral("MaxAnzahlL"), QStringLiteral("SCHWL"), QStringLiteral("MultiL"), {});
    // The X exercises have a count but no maximum, value or product, so those names stay empty.
    Anzahlzeile(gd, r++, dod, QStringLiteral("X-Übungen"), QStringLiteral("ANZAHLX"), {}, {}, {}, {});
    g->addWidget(dod, 3, 0, 1, 5);
    g->addWidget(RichterWert(QStringLiteral("Elements"), p, QStringLiteral("lblTechElements")), 4, 1);
    Ergebniszeile(g, 5, p, QStringLiteral("Note Schwierigkeit ="), QStringLiteral("CalcSchw"),
                  QStringLiteral("SCHW_FAKTOR"));
    g->addWidget(Kopf(QStringLiteral("Ausführung"), p), 6, 0);
    // This fills rows 7 and 8. The returned next row isn't needed, because the falls are placed at
    // row 9 directly; a third line in AusfuehrungAbzuege would collide with them. The last
    // argument asks for the count input instead of the usual mark input.
    AusfuehrungAbzuege(g, 7, p, QStringLiteral("Tech"), true);
    Teilzeile(g, 9, p, QStringLiteral("Abzüge für Stürze ="), QStringLiteral("ABZUG"),
              QStringLiteral("edTechAbzug"), {}, {});
    Ergebniszeile(g, 10, p, QStringLiteral("Note Ausführung ="), QStringLiteral("CalcAusfKuer"),
                  QStringLiteral("AUSF_FAKTOR"));
    g->addWidget(AbzugButton(p), 10, 4);
    Ergebniszeile(g, 11, p, QStringLiteral("Summe ="), QStringLiteral("SummeKuer"),
                  QStringLiteral("END_FAKTOR"));
    Ergebniszeile(g, 12, p, QStringLiteral("Techniknote ="), QStringLiteral("Endnote"));
    g->setColumnStretch(5, 1);
}

// One row per exercise, with the marks in NOTE11, NOTE21 and so on. The closing lines depend on
// MaxUebungen: with 8 exercises the last mark is NOTE81 in row 8, the number of exercises stands
// in row 9, the sum in row 10 and the score in row 11.
void TfrmNoteneingabeLPOBasis::BaueCompScore()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlCompScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Pflicht"), p), 0, 0, 1, 3);
    for (int e = 1; e <= MaxUebungen; ++e) {
        g->addWidget(
            BogenWert(QStringLiteral("PFLICHT%1").arg(e), p, QStringLiteral("dblblPflicht%1").arg(e)), e, 0);
        g->addWidget(
            NotenEdit(QStringLiteral("dbedN%1").arg((e)*10 + 1), QStringLiteral("NOTE%1").arg((e)*10 + 1), p),
            e, 1);
    }
    const int r = MaxUebungen + 1;
    g->addWidget(BogenWert(QStringLiteral("ANZ_UEB_PFLICHT"), p, QStringLiteral("dblblAnzUebPflicht")), r, 1);
    Ergebniszeile(g, r + 1, p, QStringLiteral("Summe Übungen ="), QStringLiteral("SummePflicht"));
    Ergebniszeile(g, r + 2, p, QStringLiteral("Note Übungen ="), QStringLiteral("Endnote"));
    g->setColumnStretch(4, 1);
}

// Combines five fixed technique exercises with one execution score for the additional exercises.
// By its captions the second part works like this: deductions of 12 over 8 exercises give 1.5,
// taken from 10 that leaves 8.5 in VorlEndKuer, and a deduction of 0.5 for falls gives 8.0 in
// VorlEnd.
void TfrmNoteneingabeLPOBasis::BaueTechScore()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlTechScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Technikprogramm"), p), 0, 0, 1, 5);
    // The cell names end in a letter, but their fields are still numbered by position, from NOTE11
    // to NOTE51. The order of this list therefore decides which mark a cell edits and which
    // PFLICHT caption stands beside it.
    const char* zellen[] = {"dbedTNZ", "dbedTNO", "dbedTNP", "dbedTNA", "dbedTNN"};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(BogenWert(QStringLiteral("PFLICHT%1").arg(i + 1), p,
                               QStringLiteral("dblblTechPflicht%1").arg(i + 1)),
                     1 + i, 0);
        g->addWidget(
            NotenEdit(QString::fromLatin1(zellen[i]), QStringLiteral("NOTE%1").arg((i + 1) * 10 + 1), p),
            1 + i, 1);
    }
    g->addWidget(Kopf(QStringLiteral("Ausführung der zusätzlichen Übungen"), p), 6, 0, 1, 5);
    BaueProtokoll(p, g, 7, QStringLiteral("edTProt"));
    Teilzeile(g, 8, p, QStringLiteral("Summe Abzüge"), QStringLiteral("AUSF"), QStringLiteral("edTAusf"), {},
              QStringLiteral("CalcAusf"));
    // ANZAHLL holds the number of additional exercises on this sheet, while the difficulty lines
    // of other panels use the same field for the count of L exercises.
    Teilzeile(g, 9, p, QStringLiteral("/ Anzahl Übungen"), QStringLiteral("ANZAHLL"),
              QStringLiteral("edTAnzahlL"), {}, {});
    Ergebniszeile(g, 10, p, QStringLiteral("von 10 abziehen"), QStringLiteral("VorlEndKuer"));
    Teilzeile(g, 11, p, QStringLiteral("Abzüge für Stürze"), QStringLiteral("ABZUG"),
              QStringLiteral("edTAbzug"), {}, {});
    Ergebniszeile(g, 12, p, QStringLiteral("Note ="), QStringLiteral("VorlEnd"));
    g->addWidget(AbzugButton(p), 12, 4);
    g->addWidget(Kopf(QStringLiteral("Summe ="), p), 13, 0);
    g->addWidget(RichterWert(QStringLiteral("SummePflicht"), p, QStringLiteral("lblTechSummePflicht")), 13,
                 3);
    // The five exercise marks and the execution score make six parts. The divisor is fixed text,
    // not a bound field, but has a name through which it can be found.
    g->addWidget(Beschriftung(QStringLiteral("/ 6 ="), p, QStringLiteral("lblTechDivisor")), 13, 2);
    Ergebniszeile(g, 14, p, QStringLiteral("Note Technikprogramm ="), QStringLiteral("Endnote"));
    g->setColumnStretch(5, 1);
}

// Builds the whole freestyle sheet for individuals or squads under one panel name. The variants
// differ in the number of rows, so a running row number replaces fixed ones: the provisional score
// lands in row 6 after the five parts for individuals and in row 4 after the three for squads.
void TfrmNoteneingabeLPOBasis::BaueKuerL(bool einzel)
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlKuerL"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Gestaltung"), p), 0, 0, 1, 5);
    int r = 1;
    if (einzel) {
        const char* teile[] = {"Bewegungsfluss", "Kreativität", "Abwechslung", "Kürelemente", "Musikauswahl"};
        for (int i = 0; i < 5; ++i, ++r) {
            Teilzeile(g, r, p, QString::fromUtf8(teile[i]), QStringLiteral("NOTE%1").arg((i + 1) * 10 + 1),
                      QStringLiteral("dbedKLN%1").arg((i + 1) * 10 + 1), {},
                      QStringLiteral("Div%1").arg(i + 1));
            g->addWidget(Beschriftung(QStringLiteral("max 2,0"), p), r, 2);
        }
    }
    else {
        // The squads' weights are part of the captions here and add up to 100 %; they aren't read
        // from the ART factors as in BaueArtisticScore. Both branches use the names dbedKLN11
        // onwards, which can't clash because one call runs only one branch.
        const char* teile[] = {"Athletische Aspekte 50 %", "Artistische Aspekte 25 %",
                               "Künstlerische Aspekte 25 %"};
        for (int i = 0; i < 3; ++i, ++r)
            Teilzeile(g, r, p, QString::fromUtf8(teile[i]), QStringLiteral("NOTE%1").arg((i + 1) * 10 + 1),
                      QStringLiteral("dbedKLN%1").arg((i + 1) * 10 + 1), {},
                      QStringLiteral("Div%1").arg(i + 1));
    }
    g->addWidget(RichterWert(QStringLiteral("VorlEnd"), p, QStringLiteral("lblKLVorlEnd")), r++, 3);
    Teilzeile(g, r++, p, QStringLiteral("- Abzüge ="), QStringLiteral("ABZUG"), QStringLiteral("edKLAbzug"),
              {}, {});
    Ergebniszeile(g, r++, p, QStringLiteral("Gestaltung ="), QStringLiteral("CalcGest"),
                  QStringLiteral("GEST_FAKTOR"));
    g->addWidget(Kopf(QStringLiteral("Technik"), p), r++, 0);
    BaueProtokoll(p, g, r++, QStringLiteral("edKuerLProt"));
    // Where two widgets share a row, the first uses r and the last one r++. Advancing at the first
    // would push the value one line below its caption.
    g->addWidget(Beschriftung(QStringLiteral("Schwierigkeitsgrad"), p), r, 0);
    g->addWidget(BogenWert(QStringLiteral("SCHWNOTEN"), p, QStringLiteral("dblblKLSchwnoten")), r++, 1);
    // Only individuals get this line. It uses the HS fields for the compulsory elements of the
    // freestyle, so ANZAHLHS has a different caption here than in BaueTechniqueScore.
    if (einzel)
        Anzahlzeile(g, r++, p, QStringLiteral("(P)flicht-Kürelemente"), QStringLiteral("ANZAHLHS"),
                    QStringLiteral("MaxAnzahlHS"), QStringLiteral("SCHWHS"), QStringLiteral("MultiHS"),
                    QStringLiteral("KL"));
    Anzahlzeile(g, r++, p, QStringLiteral("S-Übungen"), QStringLiteral("ANZAHLS"),
                QStringLiteral("MaxAnzahlS"), QStringLiteral("SCHWS"), QStringLiteral("MultiS"),
                QStringLiteral("KL"));
    Anzahlzeile(g, r++, p, QStringLiteral("M-Übungen"), QStringLiteral("ANZAHLM"),
                QStringLiteral("MaxAnzahlM"), QStringLiteral("SCHWM"), QStringLiteral("MultiM"),
                QStringLiteral("KL"));
    Anzahlzeile(g, r++, p, QStringLiteral("L-Übungen"), QStringLiteral("ANZAHLL"),
                QStringLiteral("MaxAnzahlL"), QStringLiteral("SCHWL"), QStringLiteral("MultiL"),
                QStringLiteral("KL"));
    Anzahlzeile(g, r++, p, QStringLiteral("X-Übungen"), QStringLiteral("ANZAHLX"), {}, {}, {},
                QStringLiteral("KL"));
    g->addWidget(RichterWert(QStringLiteral("Elements"), p, QStringLiteral("lblKLElements")), r++, 1);
    Ergebniszeile(g, r++, p, QStringLiteral("Note Schwierigkeit ="), QStringLiteral("CalcSchw"),
                  QStringLiteral("SCHW_FAKTOR"));
    KuerAusfuehrung(g, r, p, QStringLiteral("KL"));
    g->setColumnStretch(5, 1);
}

// Adds two rows from r on and returns the next free row. The suffix keeps names apart between
// panels, so "KL" gives edKLAusf and lblKLAusfElements. With spinEdit the input comes from
// AnzahlEdit, otherwise from Teilzeile; name and field AUSF are the same either way. For example,
// deductions of 12 over 8 exercises give 1.5 and so 8.5.
int TfrmNoteneingabeLPOBasis::AusfuehrungAbzuege(QGridLayout* g, int r, QWidget* p, const QString& suffix,
                                                 bool spinEdit)
{
    // The deductions' sum divided by the number of exercises, taken from 10.
    const QString name = QStringLiteral("ed") + suffix + QStringLiteral("Ausf");
    if (spinEdit) {
        g->addWidget(Beschriftung(QStringLiteral("10 - Summe Abzüge"), p), r, 0);
        g->addWidget(AnzahlEdit(name, QStringLiteral("AUSF"), p), r++, 1);
    }
    else
        Teilzeile(g, r++, p, QStringLiteral("10 - Summe Abzüge"), QStringLiteral("AUSF"), name, {}, {});
    g->addWidget(Beschriftung(QStringLiteral("/ Anz. Übungen"), p), r, 0);
    // Panels that call this also show Elements under the difficulty counts, so the label here
    // needs a name of its own.
    QLabel* anzahl = RichterWert(QStringLiteral("Elements"), p,
                                 QStringLiteral("lbl") + suffix + QStringLiteral("AusfElements"));
    g->addWidget(anzahl, r, 1);
    g->addWidget(RichterWert(QStringLiteral("CalcAusf"), p), r++, 3);
    return r;
}

// Adds the closing block of a freestyle sheet. It takes r by value and returns nothing, so it has
// to come last in a panel: the caller doesn't learn which rows are used. Falls go into ABZUGKUER,
// because ABZUG already holds the deduction from the artistic part on the same sheet.
void TfrmNoteneingabeLPOBasis::KuerAusfuehrung(QGridLayout* g, int r, QWidget* p, const QString& suffix)
{
    g->addWidget(Kopf(QStringLiteral("Ausführung"), p), r++, 0);
    r = AusfuehrungAbzuege(g, r, p, suffix);
    Teilzeile(g, r++, p, QStringLiteral("Abzüge für Stürze ="), QStringLiteral("ABZUGKUER"),
              QStringLiteral("ed") + suffix + QStringLiteral("AbzugKuer"), {}, {});
    Ergebniszeile(g, r, p, QStringLiteral("Note Ausführung ="), QStringLiteral("CalcAusfKuer"),
                  QStringLiteral("AUSF_FAKTOR"));
    // The button shares the row of the execution score, so r advances here and not in the line
    // before.
    g->addWidget(AbzugButton(p), r++, 4);
    Ergebniszeile(g, r++, p, QStringLiteral("Summe ="), QStringLiteral("SummeKuer"),
                  QStringLiteral("END_FAKTOR"));
    Ergebniszeile(g, r, p, QStringLiteral("Kürnote ="), QStringLiteral("Endnote"));
}

// Adds the technique block shared by BaueKuerEA and BaueTechnikEA and returns the next free row.
// prot and suffix keep the widget names of the two panels distinct, although both show the same
// fields. Unlike BaueKuerL it counts just two kinds of exercise and shows the difficulty score
// without a factor.
int TfrmNoteneingabeLPOBasis::EATechnik(QGridLayout* g, int r, QWidget* p, const QString& prot,
                                        const QString& suffix)
{
    g->addWidget(Kopf(QStringLiteral("Technik"), p), r++, 0);
    BaueProtokoll(p, g, r++, prot);
    g->addWidget(Beschriftung(QStringLiteral("Schwierigkeitsgrad"), p), r, 0);
    g->addWidget(BogenWert(QStringLiteral("SCHWNOTEN"), p,
                           QStringLiteral("dblbl") + suffix + QStringLiteral("Schwnoten")),
                 r++, 1);
    Anzahlzeile(g, r++, p, QStringLiteral("(P)flicht-Kürelemente"), QStringLiteral("ANZAHLHS"),
                QStringLiteral("MaxAnzahlHS"), QStringLiteral("SCHWHS"), QStringLiteral("MultiHS"), suffix);
    Anzahlzeile(g, r++, p, QStringLiteral("Sonstige Übungen"), QStringLiteral("ANZAHLX"), {}, {}, {}, suffix);
    g->addWidget(RichterWert(QStringLiteral("Elements"), p,
                             QStringLiteral("lbl") + suffix + QStringLiteral("Elements")),
                 r++, 1);
    Ergebniszeile(g, r++, p, QStringLiteral("Note Schwierigkeit ="), QStringLiteral("CalcSchw"));
    return r;
}

// A freestyle sheet whose artistic part is a single mark in NOTE11, less the deduction in ABZUG.
// The running row number is handed from block to block, with KuerAusfuehrung at the end.
void TfrmNoteneingabeLPOBasis::BaueKuerEA()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlKuerEA"));
    auto* g = new QGridLayout(p);
    int r = 0;
    g->addWidget(Kopf(QStringLiteral("Gestaltung"), p), r++, 0);
    Teilzeile(g, r++, p, QStringLiteral("Vorläufige Gestaltung"), QStringLiteral("NOTE11"),
              QStringLiteral("dbedKEAN11"), {}, {});
    Teilzeile(g, r++, p, QStringLiteral("- Abzüge ="), QStringLiteral("ABZUG"), QStringLiteral("edKEAAbzug"),
              {}, {});
    Ergebniszeile(g, r++, p, QStringLiteral("Gestaltung ="), QStringLiteral("CalcGest"),
                  QStringLiteral("GEST_FAKTOR"));
    r = EATechnik(g, r, p, QStringLiteral("edKuerEAProt"), QStringLiteral("KEA"));
    KuerAusfuehrung(g, r, p, QStringLiteral("KEA"));
    g->setColumnStretch(5, 1);
}

// The technique sheet without an artistic part. ABZUG is therefore free to hold the deduction for
// falls, which is one reason why the closing rows are written out here instead of using
// KuerAusfuehrung with its ABZUGKUER field and "Kürnote" caption.
void TfrmNoteneingabeLPOBasis::BaueTechnikEA()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlTechnikEA"));
    auto* g = new QGridLayout(p);
    int r = 0;
    r = EATechnik(g, r, p, QStringLiteral("edEAProt"), QStringLiteral("EA"));
    Teilzeile(g, r++, p, QStringLiteral("Abzüge für Stürze ="), QStringLiteral("ABZUG"),
              QStringLiteral("edEAAbzug"), {}, {});
    g->addWidget(Kopf(QStringLiteral("Ausführung"), p), r++, 0);
    r = AusfuehrungAbzuege(g, r, p, QStringLiteral("EA"));
    Ergebniszeile(g, r, p, QStringLiteral("Note Ausführung ="), QStringLiteral("CalcAusfKuer"));
    g->addWidget(AbzugButton(p), r++, 4);
    Ergebniszeile(g, r++, p, QStringLiteral("Summe ="), QStringLiteral("SummeKuer"),
                  QStringLiteral("END_FAKTOR"));
    Ergebniszeile(g, r, p, QStringLiteral("Techniknote ="), QStringLiteral("Endnote"));
    g->setColumnStretch(5, 1);
}

// --- Layout ---

void TfrmNoteneingabeLPOBasis::LayoutAnwenden(bool pferd, bool artistic)
{
    TfrmBasisFensterNoteneingabe::LayoutAnwenden(pferd, artistic);
    // Showing or hiding panels can take the focus from a cell, so the flag is raised while
    // RichterPanelsZeigen runs. The earlier value is put back, not simply false, so a caller that
    // had already raised the flag keeps it raised.
    const bool vorher = blNoExitCheck;
    blNoExitCheck = true;
    RichterPanelsZeigen(pferd, artistic);
    blNoExitCheck = vorher;
}

// Adjusts number formats for the change from the current layout id to neu. It reads the old id
// from FLayoutBeweID and so must run before that member is updated. If FormatWechselFuer reports
// no change, the present formats stay.
void TfrmNoteneingabeLPOBasis::FormateFuer(int neu)
{
    const int vorher = FLayoutBeweID;
    const FormatWechsel w = FormatWechselFuer(vorher, neu);
    if (w == FormatWechsel::Keiner)
        return;
    const QStringList calc = {QStringLiteral("CalcGest"), QStringLiteral("CalcSchw"),
                              QStringLiteral("CalcAusf"), QStringLiteral("CalcAusfKuer"),
                              QStringLiteral("SummeKuer")};
    if (w == FormatWechsel::Tausendstel || w == FormatWechsel::Zehntel) {
        const bool tausendstel = w == FormatWechsel::Tausendstel;
        // The formats belong to the fields of the record sets, so all six judge positions are
        // changed, including those without a visible panel. tblRichter has to deliver a record set
        // for each position, since the result is used without a test.
        for (int position = 1; position <= 6; ++position) {
            RecordSet* t = tblRichter(position);
            for (const QString& f : calc)
                t->fieldDef(f).setDisplayFormat(tausendstel ? QStringLiteral("0.000")
                                                            : QStringLiteral("0.0"));
            // AUSF goes the opposite way to the results: whole numbers in the thousandths format,
            // one decimal in the tenths format. A deduction sum of 12 is shown with no decimals in
            // the first case and with one in the second. The edit format follows, so that typing
            // and display agree.
            t->fieldDef(QStringLiteral("AUSF"))
                .setDisplayFormat(tausendstel ? QStringLiteral("0") : QStringLiteral("0.0"))
                .setEditFormat(tausendstel ? QStringLiteral("0") : QStringLiteral("0.0"));
        }
        for (const char* f : {"GEST_FAKTOR", "SCHW_FAKTOR", "AUSF_FAKTOR"})
            SetFaktorFormat(QString::fromLatin1(f), QStringLiteral("x "), 1, tausendstel,
                            tausendstel ? QString() : QStringLiteral(" ="));
        // The change to tenths leaves END_FAKTOR as it was; the thousandths format and the
        // remaining kind of change both set it.
        if (tausendstel)
            SetFaktorFormat(QStringLiteral("END_FAKTOR"), QStringLiteral("/ "), 1, true,
                            QStringLiteral(" ="));
    }
    else
        SetFaktorFormat(QStringLiteral("END_FAKTOR"), QStringLiteral("/ "), 1, true, QStringLiteral(" ="));
}

// The order matters: FormateFuer compares value with the old id, so it runs before the base class
// takes the new one, and vorher keeps the old id for the test afterwards. Setting the same id
// again doesn't refit the panels. A changed id does so for national formats, and for ids accepted
// by IstBereich250bis449 if iArtID is 1.
void TfrmNoteneingabeLPOBasis::SetLayoutBeweID(int value)
{
    const int vorher = FLayoutBeweID;
    FormateFuer(value);
    TfrmBasisFensterNoteneingabe::SetLayoutBeweID(value);
    if (vorher != value && (IstNationalFormat(value) || (iArtID == 1 && IstBereich250bis449(value))))
        PanelsAnpassen();
}

// Fits the standard panel to the current scoring: StandardPanel turns it into one switch per row,
// and these are applied by name. A window without the standard panel passes through unharmed,
// because rows that aren't found are skipped.
void TfrmNoteneingabeLPOBasis::PanelsAnpassen()
{
    TfrmBasisFensterNoteneingabe::PanelsAnpassen();
    const StandardZeilen z = StandardPanel(AktuelleBewertung());
    auto zeile = [this](const char* name, bool an) {
        QWidget* w = Control(QString::fromLatin1(name));
        if (!w)
            return;
        // Disabling the frame also disables the inputs inside it, so a row that is switched off
        // accepts no entry. Being hidden explicitly, it stays hidden when the panel around it is
        // shown again.
        w->setEnabled(an);
        w->setVisible(an);
    };
    // The line above the compulsory grid isn't a row frame, so it is collapsed to height 0 instead
    // of being hidden.
    if (QWidget* b = Control(QStringLiteral("bvlPflicht")))
        b->setFixedHeight(z.pflicht ? 6 : 0);
    zeile("pnlPflichtMain", z.pflicht);
    zeile("pnlSummeMain", z.summe);
    zeile("pnlSchw", z.schw);
    zeile("pnlGest", z.gest);
    zeile("pnlAusf", z.ausf);
    zeile("pnlEind", z.eind);
    zeile("pnlZusatznote", z.zusatznote);
    zeile("pnlZusatznote2", z.zusatznote2);
    zeile("pnlPferdenote", z.pferdenote);
    zeile("pnlSummeGesamt", true);
    zeile("pnlVorlEnd", z.vorlEnd);
    zeile("pnlAbzugPflicht", z.abzugPflicht);
    zeile("pnlAbzugGesamt", z.abzugGesamt);
    zeile("pnlEndnoteMitVorlEndnote", z.endnoteMitVorlEnd);
    zeile("pnlEndnote", z.endnote);
    // Supplies the words missing in the rows pnlVorlEnd and pnlEndnote. On a layout change this
    // runs after FormateFuer and replaces the END_FAKTOR format set there.
    SetFaktorFormat(QStringLiteral("END_FAKTOR"), QStringLiteral("/ "), 1, false,
                    z.vorlEnd ? QStringLiteral(" = vorl. Endnote") : QStringLiteral(" = Endnote"));
    // Comes last, so that the values are shown with the new factor text and in the rows now
    // visible.
    ZeigeWerte();
}
