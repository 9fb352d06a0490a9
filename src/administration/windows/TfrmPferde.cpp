/*
 * Sets up the horse list as a data dialog: the constructor describes query, fields and grid, and
 * the handlers step into the base class's insert, post and cancel. A new row gets its defaults in
 * qryAfterInsert, is checked in qryBeforePost and leaves its key in ID after saving.
 * qryAfterCancel uses that key to return to the horse. The qry handlers call the base version
 * first and then add their own step.
 */
#include "TfrmPferde.h"

#include "DataGrid.h"
#include "FormsRoutines.h"
#include "QuerySource.h"
#include "RecordSet.h"
#include "RefreshRegistry.h"

#include <QEvent>
#include <QPushButton>
#include <QTableView>

const QString TfrmPferde::SqlPferde = QStringLiteral("select * from pferde");
const QString TfrmPferde::SqlMaxKopfnummer = QStringLiteral("SELECT MAX(Kopfnummer) FROM Pferde");

TfrmPferde::TfrmPferde(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, DataJob::Pferde, std::move(transaction))
{
    setObjectName(QStringLiteral("frmPferde"));
    setWindowTitle(QStringLiteral("Pferdeliste"));
    RecordSet* q = qry();
    q->setSql(SqlPferde);
    q->setUpdatingTable(QStringLiteral("PFERDE"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_PFERDEID"));
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int).setRequired(true).setDisplayLabel(QStringLiteral("ID"));
    // Stored as '1' or '0' and shown as Ja or Nein. qryAfterInsert sets '0', so this required
    // field is filled from the start.
    q->fieldDef(QStringLiteral("ERSATZ"))
        .setRequired(true)
        .setDisplayLabel(QStringLiteral("Ersatz"))
        .setDisplayValues(
            {{QStringLiteral("1"), QStringLiteral("Ja")}, {QStringLiteral("0"), QStringLiteral("Nein")}});
    q->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int)
        .setDisplayFormat(QStringLiteral("000"))
        .setEditFormat(QStringLiteral("000"))
        .setDisplayLabel(QStringLiteral("Kopfnr."));
    q->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name"));
    q->fieldDef(QStringLiteral("FN_NUMMER")).setDisplayLabel(QStringLiteral("Eintragungsnr."));
    q->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein"));
    q->fieldDef(QStringLiteral("LANDESVERBAND")).setDisplayLabel(QStringLiteral("Landesverband"));
    q->fieldDef(QStringLiteral("BESITZER")).setDisplayLabel(QStringLiteral("Besitzer"));
    q->fieldDef(QStringLiteral("AGE"), QMetaType::Int).setDisplayLabel(QStringLiteral("Alter"));
    q->fieldDef(QStringLiteral("GESCHL")).setDisplayLabel(QStringLiteral("Geschlecht"));
    q->fieldDef(QStringLiteral("FARBE")).setDisplayLabel(QStringLiteral("Farbe"));

    grd()->view()->setObjectName(QStringLiteral("viewPferde"));
    grd()->setColumns({QStringLiteral("KOPFNUMMER"), QStringLiteral("NAME"), QStringLiteral("FN_NUMMER"),
                       QStringLiteral("VEREIN"), QStringLiteral("LANDESVERBAND"), QStringLiteral("BESITZER"),
                       QStringLiteral("AGE"), QStringLiteral("GESCHL"), QStringLiteral("FARBE"),
                       QStringLiteral("ERSATZ")});
    grd()->setFooterVisible(true);
    // The dialog keeps its size with its settings.
    cxPropStore().add(this, "size");
    resize(900, 560);
    // Sorted by name unless the user's stored layout says otherwise.
    grd()->sortBy(QStringLiteral("NAME"));
    // Comes last, when fields, columns, default sort and the size property are in place for the
    // stored settings to be applied over them.
    FormCreate();
}

void TfrmPferde::FormActivate()
{
    // Runs on each window activation through event(), so a change mark left by the previous use
    // does not carry over to the next.
    DataChanged = false;
    SetEscStatus();
    ApplyTableOptions(grd()->view());
}

bool TfrmPferde::event(QEvent* e)
{
    // The base class handles the event first and its result is returned unchanged.
    const bool handled = TfrmBasisDialogData::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TfrmPferde::qryAfterInsert()
{
    TfrmBasisDialogData::qryAfterInsert();
    RecordSet* q = qry();
    q->setValue(QStringLiteral("VEREIN"), Verein);
    q->setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    q->setValue(QStringLiteral("FN_NUMMER"), QStringLiteral("DE"));
    // With 41 as the highest number in the database the new horse gets 42. An empty table, or one
    // in which no horse has a number, gives null and so 1.
    const QueryResult max = FBTransaction()->select(SqlMaxKopfnummer, {});
    const QVariant highest =
        max.rows.isEmpty() || max.rows.first().isEmpty() ? QVariant() : max.rows.first().first();
    q->setValue(QStringLiteral("KOPFNUMMER"), highest.isNull() ? 1 : highest.toInt() + 1);
}

void TfrmPferde::qryBeforePost()
{
    TfrmBasisDialogData::qryBeforePost();
    // The exception stops the post, so a row with a missing required value is not written.
    if (!CheckRequiredFields(*qry()))
        throw AbortOperation();
}

void TfrmPferde::qryAfterPost()
{
    TfrmBasisDialogData::qryAfterPost();
    ID = qry()->value(QStringLiteral("ID")).toLongLong();
}

void TfrmPferde::qryAfterCancel()
{
    TfrmBasisDialogData::qryAfterCancel();
    // ID stays 0 until a caller sets it or a horse is saved; until then there is no row to return
    // to.
    if (ID > 0)
        qry()->locate(QStringLiteral("ID"), ID);
}

void TfrmPferde::viewCellDblClick()
{
    // Takes the same path as the user's own click on OK, and does nothing while the button is
    // disabled.
    btnOK()->click();
}
