/*
 * Lets the user enter a new freestyle catalogue as a numbered list of elements. Before the query
 * opens, an id is drawn from the database and bound as its parameter; each insert then puts that
 * id and the next position on the new row, and the title comes from the linked editor. OK follows
 * the base class only if a row is being edited or already exists. Otherwise the transaction is
 * rolled back and the dialog ends as rejected, so a caller has to look at the result before using
 * KatalogID.
 */
#include "windows/scoring/TfrmKuerKatalog.h"

#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

const QString TfrmKuerKatalog::SqlKatalog = QStringLiteral("select * from KUERKATALOG where ID = :ID");
const QString TfrmKuerKatalog::SqlNeueKatalogId = QStringLiteral("select OID from NEUE_KATALOG_ID");

TfrmKuerKatalog::TfrmKuerKatalog(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, JobKatalog, std::move(transaction)), m_edPos(new QLineEdit),
      m_edUebung(new QLineEdit)
{
    setObjectName(QStringLiteral("frmKuerKatalog"));
    setWindowTitle(QStringLiteral("Neuer Kür-Katalog"));
    RecordSet* q = qry();
    q->setSql(SqlKatalog);
    q->setUpdatingTable(QStringLiteral("KUERKATALOG"));
    // ID is the same for all rows of one catalogue, so only ID and POS together identify an
    // element.
    q->setKeyFields(QStringLiteral("ID;POS"));
    q->setIndexFieldNames(QStringLiteral("POS"));
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int).setVisible(false);
    q->fieldDef(QStringLiteral("POS"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Pos"))
        .setReadOnly(true);
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Übung"));
    grd()->setColumns({QStringLiteral("POS"), QStringLiteral("TITEL")});
    grd()->sortBy(QStringLiteral("POS"));

    m_edPos->setObjectName(QStringLiteral("edPos"));
    m_edPos->setEnabled(false);
    m_edUebung->setObjectName(QStringLiteral("edUebung"));
    m_edUebung->setMaxLength(100);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Pos"), m_edPos);
    form->addRow(QStringLiteral("&Übung"), m_edUebung);
    qobject_cast<QVBoxLayout*>(Body()->layout())->addLayout(form);
    new DataFieldLink(q, QStringLiteral("POS"), m_edPos);
    new DataFieldLink(q, QStringLiteral("TITEL"), m_edUebung);
    // The position field stays disabled whatever the record set's state says.
    connect(q, &RecordSet::stateChanged, m_edPos, [this] { m_edPos->setEnabled(false); });

    cxPropStore().add(this, "size");
    resize(480, 420);
    FormCreate();
}

// Each opening draws an id and starts the numbering at 1 again. The id must be there before the
// parameter is set, because the select filters by it; an empty answer gives id 0.
void TfrmKuerKatalog::qryBeforeOpen()
{
    TfrmBasisDialogData::qryBeforeOpen();
    Pos = 1;
    const QueryResult id = FBTransaction()->select(SqlNeueKatalogId, {});
    KatalogID = id.rows.isEmpty() ? 0 : id.rows.first().value(0).toInt();
    qry()->setParam(QStringLiteral("ID"), KatalogID);
}

void TfrmKuerKatalog::showEvent(QShowEvent* event)
{
    TfrmBasisDialogData::showEvent(event);
    m_edUebung->setFocus();
}

// Fills both key columns, which the user cannot enter: ID is invisible, and POS is read-only with
// a disabled editor.
void TfrmKuerKatalog::qryAfterInsert()
{
    TfrmBasisDialogData::qryAfterInsert();
    qry()->setValue(QStringLiteral("ID"), KatalogID);
    qry()->setValue(QStringLiteral("POS"), Pos);
    ++Pos;
    m_edUebung->setFocus();
}

void TfrmKuerKatalog::qryBeforePost()
{
    TfrmBasisDialogData::qryBeforePost();
    // A typed title that has not left its editor yet belongs to this save.
    if (m_edUebung->hasFocus())
        emit m_edUebung->editingFinished();
}

void TfrmKuerKatalog::qryAfterPost()
{
    TfrmBasisDialogData::qryAfterPost();
    // A new element joins the list at its position.
    grd()->sortBy(QStringLiteral("POS"));
}

void TfrmKuerKatalog::btnOKClick()
{
    // A row still in editing counts as content even while the set is empty, and is left to the
    // base class.
    if (qry()->isEditing() || !qry()->isEmpty()) {
        TfrmBasisDialogData::btnOKClick();
        return;
    }
    // Nothing saved: the caller must not hand this id to a sheet.
    UserAction([this] { FBTransaction()->rollbackRetaining(); });
    DataChanged = false;
    done(QDialog::Rejected);
}
