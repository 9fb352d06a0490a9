/*
 * Binds the fee item table to a data dialog in which one query feeds both the grid and the two
 * edits above it. The constructor describes the query first, then sets up the grid, the edits and
 * their links, and calls FormCreate last. A new row gets its starting price on insert, and before
 * a post the text still held by the edits is stored into the row.
 */
#include "windows/administration/TfrmKassenvorbereitung.h"

#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

const QString TfrmKassenvorbereitung::SqlKasse = QStringLiteral("select * from KASSE where ID >= 2");

TfrmKassenvorbereitung::TfrmKassenvorbereitung(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, 0, std::move(transaction)), m_edBezeichnung(new QLineEdit),
      m_edBetrag(new QLineEdit)
{
    setObjectName(QStringLiteral("frmKassenvorbereitung"));
    setWindowTitle(QStringLiteral("Kassenvorbereitung"));
    RecordSet* q = qry();
    q->setSql(SqlKasse);
    q->setUpdatingTable(QStringLiteral("KASSE"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_KASSEID"));
    q->setUpdateColumns({QStringLiteral("ID"), QStringLiteral("BEZEICHNUNG"), QStringLiteral("BETRAG")});
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int).setRequired(true);
    q->fieldDef(QStringLiteral("BEZEICHNUNG"))
        .setDisplayLabel(QStringLiteral("Abrechnungsposten"))
        .setSize(100);
    q->fieldDef(QStringLiteral("BETRAG"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Betrag"))
        .setCurrency();

    grd()->view()->setObjectName(QStringLiteral("viewKasse"));
    grd()->setColumns({QStringLiteral("BEZEICHNUNG"), QStringLiteral("BETRAG")});
    grd()->sortBy(QStringLiteral("BEZEICHNUNG"));

    m_edBezeichnung->setObjectName(QStringLiteral("edBezeichnung"));
    m_edBetrag->setObjectName(QStringLiteral("edBetrag"));
    m_edBetrag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edits = new QWidget;
    auto* form = new QFormLayout(edits);
    form->setContentsMargins(0, 0, 0, 0);
    auto* lblPosten = new QLabel(QStringLiteral("Abrechnugs&posten"));
    lblPosten->setBuddy(m_edBezeichnung);
    auto* lblBetrag = new QLabel(QStringLiteral("&Betrag"));
    lblBetrag->setBuddy(m_edBetrag);
    form->addRow(lblPosten, m_edBezeichnung);
    form->addRow(lblBetrag, m_edBetrag);
    // Only box layouts have insertWidget, hence the cast; index 0 puts the edits above what the
    // base dialog has already laid out.
    if (auto* body = qobject_cast<QVBoxLayout*>(Body()->layout()))
        body->insertWidget(0, edits);
    // qryBeforePost finds these links again as children of the dialog, so they have to stay below
    // it in the object tree.
    new DataFieldLink(q, QStringLiteral("BEZEICHNUNG"), m_edBezeichnung);
    new DataFieldLink(q, QStringLiteral("BETRAG"), m_edBetrag);

    // Order, sort, visibility and width of the columns are kept with the dialog's settings.
    cxPropStore().add(this, "size");
    resize(460, 420);
    FormCreate();
}

// The price is set before the user types, so an item saved with nothing but a name costs 0 instead
// of having a null price.
void TfrmKassenvorbereitung::qryAfterInsert()
{
    qry()->setValue(QStringLiteral("BETRAG"), 0);
    m_edBezeichnung->setFocus();
    TfrmBasisDialogData::qryAfterInsert();
}

// The exception leaves the method before the base class is called, so a single edit whose text
// cannot be stored stops the save.
void TfrmKassenvorbereitung::qryBeforePost()
{
    // "&Speichern" from the keyboard while an edit still holds typed text: that text is saved too.
    for (DataFieldLink* link : findChildren<DataFieldLink*>())
        if (!link->store())
            throw AbortOperation();
    TfrmBasisDialogData::qryBeforePost();
}
