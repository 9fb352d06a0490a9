/*
 * Shows what participants owe in a list grouped by club and adds up the rows on display for the
 * footer and the report. One constructor builds both variants: liste decides on SQL, titles and
 * template and on whether the fee item tab is made, so later methods test m_qryPosten before using
 * it. All participants' fee items are read into m_kassenposten before the list opens, and the grid
 * takes a row's details from there. Changes in the grid's model recompute m_summen, which the
 * report then prints as its total.
 */
#include "windows/administration/TfrmNochZuZahlen.h"

#include "common/CommonRoutines.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace NenngeldListen;

const QString TfrmNochZuZahlen::Caption = QStringLiteral("Noch zu zahlen ...");

namespace {
// Shared by the amount columns of both grids and of the detail query, so they show two decimals
// alike.
const QString fmtBetrag = QStringLiteral("#,##0.00");

QString summenText(const NenngeldListen::Summen& s)
{
    return QStringLiteral("Zu zahlen: %1    Gezahlt: %2    Noch zu zahlen: %3")
        .arg(s.zuZahlen.toText(), s.gezahlt.toText(), s.noch.toText());
}

// Goes by field name and not by position, so the order given to setColumns may change; a name the
// grid does not have is passed over.
void hideColumns(DataGrid* grid, const QStringList& fields)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (fields.contains(grid->model()->fieldName(c)))
            grid->view()->setColumnHidden(c, true);
}
} // namespace

// Fixes the variant to the outstanding fees; a derived window picks the other one through the
// constructor below.
TfrmNochZuZahlen::TfrmNochZuZahlen(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmNochZuZahlen(parent, std::move(transaction), Liste::NochZuZahlen)
{
}

// The base class is constructed before the members, so its transaction is already there for
// m_qryDetail. The list, the detail query and the fee item query all work on that one transaction.
TfrmNochZuZahlen::TfrmNochZuZahlen(QWidget* parent, std::unique_ptr<QuerySource> transaction, Liste liste)
    : TfrmBasisFensterData(parent, 0, WindowKind::OutstandingFees, std::move(transaction)), m_liste(liste),
      m_qryDetail(new RecordSet(FBTransaction(), this)), m_lblSummen(new QLabel(this))
{
    const bool alle = liste == Liste::AlleNenngelder;
    setObjectName(alle ? QStringLiteral("frmAlleNenngelder") : QStringLiteral("frmNochZuZahlen"));
    setWindowTitle(alle ? QStringLiteral("Nenngeld-Übersicht") : Caption);
    MitDrucken = MitSeitenvorschau = MitDesigner = MitExport = true;
    ReportFileName = AppPath() + (alle ? QStringLiteral("Templates/AlleNenngelder.rtm")
                                       : QStringLiteral("Templates/NochZuZahlen.rtm"));
    setTips({QStringLiteral("Die Positionen in der Liste noch zu stammen von den Teilnehmerdaten."),
             QStringLiteral("Wenn Sie auf das Plus-Zeichen neben einem Teilnehmer klicken, sehen Sie die "
                            "verschiedenen Kassenposten.")});

    RecordSet* q = qry();
    q->setObjectName(QStringLiteral("qry"));
    q->setSql(alle ? SqlAlleNenngelder : SqlNochZuZahlen);
    q->setKeyFields(QStringLiteral("ID"));
    // The list is for reading only: no edit starts by itself and no row is locked, and further
    // down the grid's edit triggers are switched off too.
    q->setAutoEdit(false);
    q->setLockMode(RecordSet::LockMode::None);
    q->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein"));
    q->fieldDef(QStringLiteral("GRUPPE")).setDisplayLabel(QStringLiteral("Gruppe"));
    q->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name"));
    q->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    q->fieldDef(QStringLiteral("LK")).setDisplayLabel(QStringLiteral("Klasse"));
    // Padded to three digits, so start number 7 shows as 007.
    q->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Startnr."))
        .setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(QStringLiteral("ZUZAHLEN"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Zu zahlen"))
        .setDisplayFormat(fmtBetrag);
    q->fieldDef(QStringLiteral("GEZAHLT"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Gezahlt"))
        .setDisplayFormat(fmtBetrag);
    q->fieldDef(QStringLiteral("NAME2")).setDisplayLabel(QStringLiteral("Name 2"));
    q->fieldDef(QStringLiteral("VORNAME2")).setDisplayLabel(QStringLiteral("Vorname 2"));
    q->fieldDef(QStringLiteral("ANSPRECHPARTNER")).setDisplayLabel(QStringLiteral("Ansprechpartner"));
    q->fieldDef(QStringLiteral("HANDY")).setDisplayLabel(QStringLiteral("Handy"));
    q->fieldDef(QStringLiteral("TELEFON")).setDisplayLabel(QStringLiteral("Telefon"));
    q->fieldDef(QStringLiteral("EMAIL")).setDisplayLabel(QStringLiteral("E-Mail"));
    q->fieldDef(QStringLiteral("LANDESVERBAND")).setDisplayLabel(QStringLiteral("Landesverband"));
    // The open amount is worked out per row from due and paid, so it cannot disagree with these
    // two fields. It is turned into a double at the very end because the field is declared as one.
    q->addCalculatedField(QStringLiteral("NochZuZahlen"), QMetaType::Double,
                          [](const RecordSet& s) {
                              return QVariant(NochZuZahlen(s.value(QStringLiteral("ZUZAHLEN")),
                                                           s.value(QStringLiteral("GEZAHLT")))
                                                  .toDouble());
                          })
        .setDisplayLabel(QStringLiteral("Noch zu zahlen"))
        .setDisplayFormat(fmtBetrag);
    // The club footer puts its word "Summe" under this column, so Vereinssumme has to know the
    // field by the same name.
    q->addCalculatedField(QStringLiteral("Art"), QMetaType::QString, [](const RecordSet& s) {
         return QVariant(ArtText(s.value(QStringLiteral("ART_ID"))));
     }).setDisplayLabel(QStringLiteral("Art"));

    MyGrid = new DataGrid(q, QStringLiteral("view"), this);
    MyGrid->setColumns({QStringLiteral("VEREIN"), QStringLiteral("Art"), QStringLiteral("GRUPPE"),
                        QStringLiteral("NAME"), QStringLiteral("VORNAME"), QStringLiteral("LK"),
                        QStringLiteral("STARTNR"), QStringLiteral("ZUZAHLEN"), QStringLiteral("GEZAHLT"),
                        QStringLiteral("NochZuZahlen"), QStringLiteral("NAME2"), QStringLiteral("VORNAME2"),
                        QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"), QStringLiteral("TELEFON"),
                        QStringLiteral("EMAIL"), QStringLiteral("LANDESVERBAND")});
    MyGrid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MyGrid->setFooterVisible(true);
    // This grouping is what turns Vereinssumme into a sum per club. The column itself is hidden at
    // the end of the constructor.
    MyGrid->setGroupFields({QStringLiteral("VEREIN")});
    // The list opens with its grid, its only control, in the focus.
    SetMitContextTabelle(true);
    ContextTabelleFolgt(MyGrid->view());

    // The fee items of the current participant.
    m_qryDetail->setObjectName(QStringLiteral("qryKassenposten"));
    m_qryDetail->setSql(SqlKassenposten);
    m_qryDetail->setAutoEdit(false);
    m_qryDetail->fieldDef(QStringLiteral("BEZEICHNUNG")).setDisplayLabel(QStringLiteral("Kassenposten"));
    m_qryDetail->fieldDef(QStringLiteral("ZUZAHLEN"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Zu zahlen"))
        .setDisplayFormat(fmtBetrag);
    // Follows the list's current row through ID and so holds one participant's items at a time.
    // The rows under the plus signs come from m_kassenposten instead, which covers all
    // participants at once.
    m_qryDetail->setMaster(q, {{QStringLiteral("ID"), QStringLiteral("ID")}});
    RegisterQuery(m_qryDetail, FDetailQueries);
    // The same fee items under the participant's row in the list, and every club's sums below it.
    MyGrid->setRowDetails([this](int row) {
        // value() gives an empty list for a participant without fee items and, unlike operator[],
        // adds no entry to the map.
        return m_kassenposten.value(
            qry()->valueAt(row, qry()->fieldIndex(QStringLiteral("ID"))).toLongLong());
    });
    MyGrid->setGroupFooter(
        [this](const QString& field, const QList<int>& rows) { return Vereinssumme(field, rows); });

    m_lblSummen->setObjectName(QStringLiteral("lblSummen"));
    QFont bold = m_lblSummen->font();
    bold.setBold(true);
    m_lblSummen->setFont(bold);

    auto* teilnehmer = new QWidget;
    auto* tl = new QVBoxLayout(teilnehmer);
    tl->addWidget(MyGrid, 1);
    tl->addWidget(m_lblSummen);

    auto* layout = new QVBoxLayout(this);
    if (alle) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("pgcNenngelder"));
        m_tabs->addTab(teilnehmer, QStringLiteral("Nenngelder nach Teilnehmer"));

        m_qryPosten = new RecordSet(FBTransaction(), this);
        m_qryPosten->setObjectName(QStringLiteral("qryAbrechnungsposten"));
        m_qryPosten->setSql(SqlAbrechnungsposten);
        m_qryPosten->setAutoEdit(false);
        m_qryPosten->fieldDef(QStringLiteral("BEZEICHNUNG")).setDisplayLabel(QStringLiteral("Bezeichnung"));
        m_qryPosten->fieldDef(QStringLiteral("EINZELBETRAG"), QMetaType::Double)
            .setDisplayLabel(QStringLiteral("Einzelbetrag"))
            .setDisplayFormat(fmtBetrag);
        m_qryPosten->fieldDef(QStringLiteral("ANZAHL"), QMetaType::LongLong)
            .setDisplayLabel(QStringLiteral("Anzahl"));
        m_qryPosten->fieldDef(QStringLiteral("GESAMTBETRAG"), QMetaType::Double)
            .setDisplayLabel(QStringLiteral("Gesamtbetrag"))
            .setDisplayFormat(fmtBetrag);
        RegisterQuery(m_qryPosten, FDetailQueries);
        m_grdPosten = new DataGrid(m_qryPosten, QStringLiteral("viewAbrechnungsposten"), this);
        m_grdPosten->setColumns({QStringLiteral("ID"), QStringLiteral("BEZEICHNUNG"),
                                 QStringLiteral("EINZELBETRAG"), QStringLiteral("ANZAHL"),
                                 QStringLiteral("GESAMTBETRAG")});
        m_grdPosten->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Column 0 is ID, the first name given to setColumns; this index is right only while ID
        // stays first there.
        m_grdPosten->view()->setColumnHidden(0, true);
        m_grdPosten->sortBy(QStringLiteral("BEZEICHNUNG"));
        m_lblPostenSumme = new QLabel(this);
        m_lblPostenSumme->setObjectName(QStringLiteral("lblPostenSumme"));
        m_lblPostenSumme->setFont(bold);
        auto* posten = new QWidget;
        auto* pl = new QVBoxLayout(posten);
        pl->addWidget(m_grdPosten, 1);
        pl->addWidget(m_lblPostenSumme);
        m_tabs->addTab(posten, QStringLiteral("Nenngelder nach Abrechnungsposten"));
        layout->addWidget(m_tabs);
    }
    else {
        layout->addWidget(teilnehmer);
    }

    // The sums follow the rows the list shows (filters included).
    QAbstractItemModel* shown = MyGrid->view()->model();
    // Loading, sorting, filtering and editing announce themselves through different model signals,
    // so all five lead to the same recalculation; with one left out, the sums could lag behind the
    // list. Passing this as context ends the connections with the window.
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { SummenAktualisieren(); });
    connect(shown, &QAbstractItemModel::layoutChanged, this, [this] { SummenAktualisieren(); });
    connect(shown, &QAbstractItemModel::rowsInserted, this, [this] { SummenAktualisieren(); });
    connect(shown, &QAbstractItemModel::rowsRemoved, this, [this] { SummenAktualisieren(); });
    connect(shown, &QAbstractItemModel::dataChanged, this, [this] { SummenAktualisieren(); });

    resize(1000, 600);
    FormCreate();
    hideColumns(MyGrid,
                {QStringLiteral("VEREIN"), QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"),
                 QStringLiteral("TELEFON"), QStringLiteral("EMAIL"), QStringLiteral("LANDESVERBAND")});
    // Gives the labels their text even if no model signal has arrived since the connections were
    // made.
    SummenAktualisieren();
}

// Reads the items of all participants with one select and groups them by participant, which spares
// a query per opened plus sign. Column 0 is the item's name, 1 its amount and 2 the participant's
// id, which becomes the key: rows with the ids 7, 7 and 9 give two entries, the first with two
// items. Without the clear() each further call would append the same items again.
void TfrmNochZuZahlen::KassenpostenLesen()
{
    m_kassenposten.clear();
    const QueryResult alle = FBTransaction()->select(SqlAlleKassenposten, {});
    for (const QVariantList& row : alle.rows)
        m_kassenposten[row.value(2).toLongLong()] << QMap<QString, QVariant>{
            {QStringLiteral("NAME"), row.value(0)},
            {QStringLiteral("ZUZAHLEN"), Money::fromVariant(row.value(1)).toPlainText()}};
}

// Answers for one column of a club's footer: the word "Summe" under Art, an amount under the three
// money columns, and an invalid QVariant for the others. The rows are taken as row numbers of the
// query, not of the view, so they go to valueAt without sourceRowOf.
QVariant TfrmNochZuZahlen::Vereinssumme(const QString& field, const QList<int>& rows) const
{
    if (field == QLatin1String("Art"))
        return QStringLiteral("Summe");
    const bool zu = field == QLatin1String("ZUZAHLEN");
    const bool bez = field == QLatin1String("GEZAHLT");
    if (!zu && !bez && field != QLatin1String("NochZuZahlen"))
        return {};
    const RecordSet* q = qry();
    const int zuIndex = q->fieldIndex(QStringLiteral("ZUZAHLEN"));
    const int bezIndex = q->fieldIndex(QStringLiteral("GEZAHLT"));
    // Due and paid are both added whichever column is asked for, since the open sum depends on the
    // two together.
    NenngeldListen::Summen s;
    for (int row : rows)
        s.add(q->valueAt(row, zuIndex), q->valueAt(row, bezIndex));
    return (zu ? s.zuZahlen : bez ? s.gezahlt : s.noch).toText();
}

// The map is filled before the query opens, so the grid finds the items as soon as it has rows to
// show.
void TfrmNochZuZahlen::qryBeforeOpen()
{
    TfrmBasisFensterData::qryBeforeOpen();
    KassenpostenLesen();
}

void TfrmNochZuZahlen::qryAfterOpen()
{
    TfrmBasisFensterData::qryAfterOpen();
    // The detail query follows the current row, so this also settles whose fee items it holds
    // after opening.
    qry()->first();
}

// Walks the rows as the view shows them, so participants hidden by a filter do not count. Starting
// from empty sums makes it repeatable at will, which matters because one change of the list can
// raise several of the connected signals.
void TfrmNochZuZahlen::SummenAktualisieren()
{
    m_summen = {};
    const RecordSet* q = qry();
    const int zu = q->fieldIndex(QStringLiteral("ZUZAHLEN"));
    const int bez = q->fieldIndex(QStringLiteral("GEZAHLT"));
    // A negative index means the query does not have the field; the sums then stay at their
    // initial state and the label is still written.
    if (zu >= 0 && bez >= 0) {
        for (int r = 0; r < MyGrid->view()->model()->rowCount(); ++r) {
            const int row = MyGrid->sourceRowOf(r);
            // Each view row is translated to its row in the query, as sorting and grouping shift
            // the two against each other; a view row with no query row behind it gives a negative
            // number and is skipped.
            if (row >= 0)
                m_summen.add(q->valueAt(row, zu), q->valueAt(row, bez));
        }
    }
    m_lblSummen->setText(summenText(m_summen));
    // Unlike the participants' sums, this total is taken from the query itself and not from its
    // grid's view. The outstanding list has neither the query nor the label and skips the block.
    if (m_qryPosten && m_lblPostenSumme) {
        Money gesamt;
        const int g = m_qryPosten->fieldIndex(QStringLiteral("GESAMTBETRAG"));
        // The test of g inside the loop condition covers a missing field: no pass is made and the
        // total keeps its initial value.
        for (int r = 0; g >= 0 && r < m_qryPosten->rowCount(); ++r)
            gesamt += Money::fromVariant(m_qryPosten->valueAt(r, g));
        m_lblPostenSumme->setText(QStringLiteral("Gesamtbetrag: ") + gesamt.toText());
    }
}

QString TfrmNochZuZahlen::FooterText() const
{
    return m_lblSummen->text();
}

void TfrmNochZuZahlen::CommitAndRefresh(bool blRefresh, bool /*blSubmit*/, const QString& RowID,
                                        bool MitSpeichern, bool MitOpen)
{
    // The fee items are read before the list, so the rows under the plus signs are the list's. The
    // list itself changes nothing, so no job goes out.
    if (blRefresh && FBTransaction()->inTransaction())
        KassenpostenLesen();
    TfrmBasisFensterData::CommitAndRefresh(blRefresh, false, RowID, MitSpeichern, MitOpen);
    // Follows the base call so that it counts the rows just read. It also matters for the second
    // tab: no signal of that grid is connected, so its total changes only when this method is
    // called.
    SummenAktualisieren();
}

// A refusal by the base class is passed on before report() is touched.
bool TfrmNochZuZahlen::BerichtVorbereiten()
{
    if (!TfrmBasisFensterData::BerichtVorbereiten())
        return false;
    report().setDocumentName(QStringLiteral("Noch zu zahlen"));
    return true;
}

// Hands the report its data as named sources: the list, the fee items nested in it, the sums per
// club and the grand total, and in the overview also the second tab's items with their total. A
// report template reaches data through these source and field names, so renaming one here means
// changing the template too. The old sources are cleared first, so none is left from an earlier
// run.
void TfrmNochZuZahlen::BerichtDaten()
{
    Report& r = report();
    r.clearData();
    r.setDataSource(QStringLiteral("Liste"), MyGrid->reportData());

    // Every participant's fee items, nested into the participant's row.
    ReportData posten;
    posten.fields = {QStringLiteral("BEZEICHNUNG"), QStringLiteral("ZUZAHLEN"), QStringLiteral("DATEN_ID")};
    // The nesting needs flat rows that each carry the participant's id, which the grouped map does
    // not offer, so the select runs once more.
    const QueryResult alle = FBTransaction()->select(SqlAlleKassenposten, {});
    for (const QVariantList& row : alle.rows)
        posten.rows << QStringList{row.value(0).toString(), Money::fromVariant(row.value(1)).toPlainText(),
                                   row.value(2).toString()};
    r.setDataSource(QStringLiteral("Kassenposten"), posten);
    // An item with DATEN_ID 12 is printed under the list row whose ID is 12.
    r.setDetail(QStringLiteral("Liste"), QStringLiteral("Kassenposten"), QStringLiteral("ID"),
                QStringLiteral("DATEN_ID"));

    // Sums per club and over all, in whole cents.
    QList<Teilnehmerbetrag> betraege;
    const RecordSet* q = qry();
    const int v = q->fieldIndex(QStringLiteral("VEREIN"));
    const int zu = q->fieldIndex(QStringLiteral("ZUZAHLEN"));
    const int bez = q->fieldIndex(QStringLiteral("GEZAHLT"));
    // Takes the same path over the view as SummenAktualisieren, so the club sums and the grand
    // total cover the same participants.
    for (int i = 0; i < MyGrid->view()->model()->rowCount(); ++i) {
        const int row = MyGrid->sourceRowOf(i);
        if (row >= 0)
            betraege << Teilnehmerbetrag{q->valueAt(row, v).toString(), q->valueAt(row, zu),
                                         q->valueAt(row, bez)};
    }
    ReportData vereine;
    vereine.fields = {QStringLiteral("VEREIN"), QStringLiteral("ZUZAHLEN"), QStringLiteral("GEZAHLT"),
                      QStringLiteral("NOCHZUZAHLEN")};
    // Many participant entries become one row per club: two members owing 20,00 and 30,00 appear
    // as a single row with 50,00 due.
    for (const VereinsSummen& s : SummenJeVerein(betraege))
        vereine.rows << QStringList{s.verein, s.summen.zuZahlen.toText(), s.summen.gezahlt.toText(),
                                    s.summen.noch.toText()};
    r.setDataSource(QStringLiteral("Vereine"), vereine);
    ReportData summe;
    summe.fields = vereine.fields;
    // The grand total is not added up again but taken from m_summen, which has to be current by
    // now. The row shares the clubs' field list, so an empty string fills the place of the club
    // name.
    summe.rows << QStringList{QString(), m_summen.zuZahlen.toText(), m_summen.gezahlt.toText(),
                              m_summen.noch.toText()};
    r.setDataSource(QStringLiteral("Summe"), summe);

    if (m_qryPosten) {
        ReportData abrechnung;
        abrechnung.fields = {QStringLiteral("BEZEICHNUNG"), QStringLiteral("EINZELBETRAG"),
                             QStringLiteral("ANZAHL"), QStringLiteral("GESAMTBETRAG")};
        Money gesamt;
        for (int i = 0; i < m_qryPosten->rowCount(); ++i) {
            const Money g = Money::fromVariant(
                m_qryPosten->valueAt(i, m_qryPosten->fieldIndex(QStringLiteral("GESAMTBETRAG"))));
            // The value added here is the one printed in the row, so the total matches the rows
            // above it.
            gesamt += g;
            abrechnung.rows << QStringList{
                m_qryPosten->valueAt(i, m_qryPosten->fieldIndex(QStringLiteral("BEZEICHNUNG"))).toString(),
                Money::fromVariant(
                    m_qryPosten->valueAt(i, m_qryPosten->fieldIndex(QStringLiteral("EINZELBETRAG"))))
                    .toText(),
                m_qryPosten->valueAt(i, m_qryPosten->fieldIndex(QStringLiteral("ANZAHL"))).toString(),
                g.toText()};
        }
        r.setDataSource(QStringLiteral("Abrechnungposten"), abrechnung);
        ReportData postenSumme;
        postenSumme.fields = {QStringLiteral("GESAMTBETRAG")};
        postenSumme.rows << QStringList{gesamt.toText()};
        r.setDataSource(QStringLiteral("AbrechnungpostenSumme"), postenSumme);
    }
}
