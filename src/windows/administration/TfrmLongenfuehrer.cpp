/*
 * Sets up the lunger list entirely in its constructor; the behaviour comes from the base dialog,
 * of which no method is overridden. Grid, edits and check box hang on one query, so the editors
 * show and change its current row. The same field names run through the field definitions, the
 * grid columns, the links and the SetEditorOf calls, so a renamed column has to be changed in each
 * of them.
 */
#include "windows/administration/TfrmLongenfuehrer.h"

#include "administration/StammdatenDruck.h"
#include "data/RefreshRegistry.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

const QString TfrmLongenfuehrer::SqlLongenfuehrer = QStringLiteral("select * from longenfuehrer");

TfrmLongenfuehrer::TfrmLongenfuehrer(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmStammdatenDlg(parent, DataJob::Longenfuehrer, std::move(transaction),
                        QStringLiteral("LONGENFUEHRER"), StammdatenDruck::LongenfuehrerSpalten,
                        QStringLiteral("LF")),
      m_edName(new QLineEdit), m_edPersonennr(new QLineEdit), m_edVerein(new QLineEdit),
      m_chbErsatz(new QCheckBox(QStringLiteral("Ersatzlongenführer")))
{
    setObjectName(QStringLiteral("frmLongenfuehrer"));
    setWindowTitle(QStringLiteral("Liste der Longenführer"));
    RecordSet* q = qry();
    q->setSql(SqlLongenfuehrer);
    q->setUpdatingTable(QStringLiteral("LONGENFUEHRER"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_LONGENFUEHRERID"));
    q->fieldDef(QStringLiteral("ID"), QMetaType::LongLong)
        .setRequired(true)
        .setDisplayLabel(QStringLiteral("ID"));
    q->fieldDef(QStringLiteral("FN_NUMMER"), QMetaType::LongLong)
        .setDisplayLabel(QStringLiteral("Personennr."));
    q->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name")).setSize(100);
    q->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein")).setSize(100);
    // The column holds "1" or "0" and stays that way; only the display changes, so a substitute
    // lunger's row reads "Ja".
    q->fieldDef(QStringLiteral("ERSATZ"))
        .setRequired(true)
        .setDisplayLabel(QStringLiteral("Ersatz?"))
        .setDisplayValues(
            {{QStringLiteral("1"), QStringLiteral("Ja")}, {QStringLiteral("0"), QStringLiteral("Nein")}});

    grd()->view()->setObjectName(QStringLiteral("viewLF"));
    grd()->setColumns({QStringLiteral("FN_NUMMER"), QStringLiteral("NAME"), QStringLiteral("VEREIN"),
                       QStringLiteral("ERSATZ")});
    grd()->setFooterVisible(true);

    m_edName->setObjectName(QStringLiteral("edName"));
    m_edPersonennr->setObjectName(QStringLiteral("edPersonennr"));
    m_edVerein->setObjectName(QStringLiteral("edVerein"));
    m_chbErsatz->setObjectName(QStringLiteral("chbErsatz"));
    // The editors were created without a parent; adding them to this layout makes them children of
    // the details group, which then owns them.
    auto* form = new QFormLayout(grpDetails());
    // The buddy makes the "&" in a caption work: Alt+N leads to the name, Alt+P to the person
    // number.
    auto addRow = [&](const QString& caption, QWidget* editor) {
        auto* lbl = new QLabel(caption);
        lbl->setBuddy(editor);
        form->addRow(lbl, editor);
    };
    addRow(QStringLiteral("&Name"), m_edName);
    addRow(QStringLiteral("&Personennr."), m_edPersonennr);
    addRow(QStringLiteral("&Verein"), m_edVerein);
    form->addRow(QString(), m_chbErsatz);
    form->addRow(new QLabel(QStringLiteral("Das Feld Name ist Pflicht.")));
    new DataFieldLink(q, QStringLiteral("NAME"), m_edName);
    new DataFieldLink(q, QStringLiteral("FN_NUMMER"), m_edPersonennr);
    new DataFieldLink(q, QStringLiteral("VEREIN"), m_edVerein);
    new DataFieldLink(q, QStringLiteral("ERSATZ"), m_chbErsatz);
    // The base dialog is told which edit belongs to which text field; ERSATZ, with its check box,
    // is not registered.
    SetEditorOf(QStringLiteral("NAME"), m_edName);
    SetEditorOf(QStringLiteral("FN_NUMMER"), m_edPersonennr);
    SetEditorOf(QStringLiteral("VEREIN"), m_edVerein);

    cxPropStore().add(this, "size");
    resize(640, 560);
    // The select names no order, so without this the rows would come as the database happens to
    // return them.
    grd()->sortBy(QStringLiteral("NAME"));
    FormCreate();
}
