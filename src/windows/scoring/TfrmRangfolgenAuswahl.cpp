/*
 * Lists the rankings in a read-only grid with multiple selection and turns the selection into an
 * ordered list of ids. The constructor sets up the query and grid, then connects the selection and
 * selects every row. From then on each selection change rebuilds m_reihenfolge, which decides
 * whether OK is enabled, is returned by Gewaehlt, and is what btnOKClick hands to the calculation
 * before formatting it as IDs.
 */
#include "windows/scoring/TfrmRangfolgenAuswahl.h"

#include "forms/DataGrid.h"
#include "forms/FieldTables.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmRangfolgenDef.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

// DECODE sorts by the name of the kind, not by its number, so ART_ID 4 (Beste Pflicht) comes
// before 1 (Gruppe); TITEL orders the rankings within a kind.
const QString TfrmRangfolgenAuswahl::SqlRangfolgen =
    QStringLiteral("SELECT R.* FROM RANGFOLGEN R WHERE R.TEMP = '0' ORDER BY"
                   " DECODE(R.ART_ID, 1, 'Gruppe', 2, 'Einzel', 3, 'Doppel', 4, 'Beste Pflicht', 5, 'Bestes "
                   "Pferd'), R.TITEL");

// An empty list gives "()", which SQL does not accept after IN; btnOKClick returns before it gets
// here with nothing chosen.
QString TfrmRangfolgenAuswahl::IdListe(const QList<int>& ids)
{
    QStringList texte;
    for (int id : ids)
        texte << QString::number(id);
    return QStringLiteral("(") + texte.join(QLatin1Char(',')) + QStringLiteral(")");
}

TfrmRangfolgenAuswahl::TfrmRangfolgenAuswahl(RangfolgenListeRechner rechner, QWidget* parent,
                                             std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, 0, std::move(transaction)), m_rechner(std::move(rechner))
{
    setObjectName(QStringLiteral("frmRangfolgenAuswahl"));
    setWindowTitle(QStringLiteral("Rangfolgen auswählen"));

    RecordSet* q = qry();
    q->setSql(SqlRangfolgen);
    q->setKeyFields(QStringLiteral("ID"));
    q->setAutoEdit(false);
    q->setLockMode(RecordSet::LockMode::None);
    q->addCalculatedField(QStringLiteral("Art"), QMetaType::QString, [](const RecordSet& s) {
         return QVariant(TfrmRangfolgenDef::ArtText(s.value(QStringLiteral("ART_ID"))));
     }).setDisplayLabel(QStringLiteral("Prüfungsart"));
    FieldTables::Rangfolgen().define(*q);

    grd()->setColumns({QStringLiteral("Art"), QStringLiteral("TITEL"), QStringLiteral("PRUEFUNGEN"),
                       QStringLiteral("LEISTUNGSKLASSEN"), QStringLiteral("DAMEN"), QStringLiteral("HERREN"),
                       QStringLiteral("PFLICHT"), QStringLiteral("KUER"), QStringLiteral("RICHTERANZAHL"),
                       QStringLiteral("ABTEILUNGEN"), QStringLiteral("DATUM"), QStringLiteral("DURCHGANG")});
    QTableView* view = grd()->view();
    // 10 and 11 are positions in the setColumns list above, counted from 0: DATUM and DURCHGANG.
    // They must move along when that list changes.
    view->setColumnHidden(10, true);
    view->setColumnHidden(11, true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    // A list to choose from: no popup menu and nothing to insert or delete.
    view->setContextMenuPolicy(Qt::NoContextMenu);
    for (QAction* a : {miEinfuegen(), miLoeschen(), miSpeichern(), miAbbrechen()}) {
        a->setEnabled(false);
        removeAction(a);
    }

    btnOK()->setText(QStringLiteral("&OK"));
    btnOK()->setDefault(true);
    btnAbbruch()->setEnabled(true);

    resize(1000, 500);
    FormCreate();
    btnOK()->setText(QStringLiteral("&OK"));
    btnAbbruch()->setEnabled(true);

    m_auswahl = connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                        [this] { auswahlGeaendert(); });
    view->selectAll();
    // With no rows selectAll changes nothing and sends no signal, so this direct call is what
    // disables OK for an empty list.
    auswahlGeaendert();
}

TfrmRangfolgenAuswahl::~TfrmRangfolgenAuswahl()
{
    // The base closes the list after this part is gone; its selection must not reach it then.
    disconnect(m_auswahl);
}

// Merges the grid's selection into the remembered order: ids still selected keep their place, new
// ones go to the end. With 12,7 remembered and 5,7 now selected, the result is 7,5.
void TfrmRangfolgenAuswahl::auswahlGeaendert()
{
    QList<int> ids;
    const RecordSet* q = qry();
    const int idField = q->fieldIndex(QStringLiteral("ID"));
    QModelIndexList rows = grd()->view()->selectionModel()->selectedRows();
    // selectedRows promises no order; sorting makes rows selected together, as by selectAll, join
    // in the order shown.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows) {
        // The view's row number need not be the record set's, so it is translated before the id is
        // read.
        const int row = grd()->sourceRowOf(i.row());
        if (row >= 0 && idField >= 0)
            ids << q->valueAt(row, idField).toInt();
    }
    QList<int> reihenfolge;
    for (int id : m_reihenfolge)
        if (ids.contains(id))
            reihenfolge << id;
    for (int id : ids)
        if (!reihenfolge.contains(id))
            reihenfolge << id;
    m_reihenfolge = reihenfolge;
    btnOK()->setEnabled(!m_reihenfolge.isEmpty());
}

QList<int> TfrmRangfolgenAuswahl::Gewaehlt() const
{
    return m_reihenfolge;
}

void TfrmRangfolgenAuswahl::btnOKClick()
{
    if (m_reihenfolge.isEmpty())
        return;
    // Each ranking in a transaction of its own; an error stops the OK and the dialog stays open.
    if (!UserAction([&] { m_rechner(m_reihenfolge, false); }))
        return;
    // Reached only after the calculation succeeded, so a failed OK leaves IDs as it was.
    IDs = IdListe(m_reihenfolge);
    TfrmBasisDialogData::btnOKClick();
}
