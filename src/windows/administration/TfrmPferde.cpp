/*
 * Builds the horse list dialog and carries out its two actions on the entire table. The
 * constructor describes the fields of PFERDE to the record set that the base class provides,
 * chooses the grid columns and ties an editor to each column shown. Edits of a single horse travel
 * through those links and the record set. Renumbering and ageing go past it, straight to the
 * database through Pferdeliste, so both mark the dialog as changed, update the Esc state and
 * reload the list afterwards. A new horse gets its starting values in qryAfterInsert.
 */
#include "windows/administration/TfrmPferde.h"

#include "administration/Pferdeliste.h"
#include "administration/StammdatenDruck.h"
#include "common/CommonRoutines.h"
#include "data/RefreshRegistry.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/QuerySource.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmPferdeSortOptionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const QString TfrmPferde::SqlPferde = QStringLiteral("select * from pferde");
const QString TfrmPferde::msgKopfnummern = QStringLiteral(
    "ACHTUNG, die bisherigen Kopfnummern werden alle||überschrieben.||||Möchten Sie dennoch fortfahren?");
const QString TfrmPferde::msgAlterErhoehen =
    QStringLiteral("Wollen Sie wirklich das Alter aller Pferde um ein Jahr erhöhen?");

// The editors are created without a parent. Adding them to a layout that sits on a widget hands
// them to that widget, so Qt deletes them together with the dialog.
TfrmPferde::TfrmPferde(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmStammdatenDlg(parent, DataJob::Pferde, std::move(transaction), QStringLiteral("PFERDE"),
                        StammdatenDruck::PferdeSpalten, QStringLiteral("Pferde")),
      m_edKopfnummer(new QLineEdit), m_edName(new QLineEdit), m_edEintragungsnr(new QLineEdit),
      m_edVerein(new QLineEdit), m_edBesitzer(new QLineEdit), m_edAlter(new QLineEdit),
      m_cbGeschlecht(new QComboBox), m_cbFarbe(new QComboBox),
      m_chbErsatz(new QCheckBox(QStringLiteral("Das Pferd ist Ersat&zpferd"))),
      m_edLandesverband(new QLineEdit),
      m_btnSortieren(new QPushButton(QStringLiteral("Kopfnummern neu vergeben"))),
      m_btnAlterErhoehen(new QPushButton(QStringLiteral("Alter um ein Jahr erhöhen")))
{
    setObjectName(QStringLiteral("frmPferde"));
    setWindowTitle(QStringLiteral("Pferdeliste"));
    RecordSet* q = qry();
    q->setSql(SqlPferde);
    q->setUpdatingTable(QStringLiteral("PFERDE"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_PFERDEID"));
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int).setRequired(true).setDisplayLabel(QStringLiteral("ID"));
    // The column holds "1" or "0"; the grid shows Ja or Nein instead, while the stored value stays
    // as it is.
    q->fieldDef(QStringLiteral("ERSATZ"))
        .setRequired(true)
        .setDisplayLabel(QStringLiteral("Ersatz"))
        .setDisplayValues(
            {{QStringLiteral("1"), QStringLiteral("Ja")}, {QStringLiteral("0"), QStringLiteral("Nein")}});
    // The same three-digit pattern serves for showing and for editing, so head number 7 reads 007
    // in both places.
    q->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int)
        .setDisplayFormat(QStringLiteral("000"))
        .setEditFormat(QStringLiteral("000"))
        .setDisplayLabel(QStringLiteral("Kopfnr."));
    q->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name")).setSize(100);
    q->fieldDef(QStringLiteral("FN_NUMMER")).setDisplayLabel(QStringLiteral("Eintragungsnr.")).setSize(20);
    q->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein")).setSize(100);
    q->fieldDef(QStringLiteral("LANDESVERBAND"))
        .setDisplayLabel(QStringLiteral("Landesverband"))
        .setSize(100);
    q->fieldDef(QStringLiteral("BESITZER")).setDisplayLabel(QStringLiteral("Besitzer")).setSize(100);
    q->fieldDef(QStringLiteral("AGE"), QMetaType::Int).setDisplayLabel(QStringLiteral("Alter"));
    q->fieldDef(QStringLiteral("GESCHL")).setDisplayLabel(QStringLiteral("Geschlecht")).setSize(20);
    q->fieldDef(QStringLiteral("FARBE")).setDisplayLabel(QStringLiteral("Farbe")).setSize(20);

    grd()->view()->setObjectName(QStringLiteral("viewPferde"));
    grd()->setColumns({QStringLiteral("KOPFNUMMER"), QStringLiteral("NAME"), QStringLiteral("FN_NUMMER"),
                       QStringLiteral("VEREIN"), QStringLiteral("LANDESVERBAND"), QStringLiteral("BESITZER"),
                       QStringLiteral("AGE"), QStringLiteral("GESCHL"), QStringLiteral("FARBE"),
                       QStringLiteral("ERSATZ")});
    grd()->setFooterVisible(true);

    // The panel "Details".
    m_cbGeschlecht->setEditable(true);
    // Because the box is editable, these entries are suggestions: another word can be typed and
    // goes into the field. The same holds for the colours below.
    m_cbGeschlecht->addItems({QStringLiteral("Wallach"), QStringLiteral("Stute"), QStringLiteral("Hengst")});
    m_cbFarbe->setEditable(true);
    m_cbFarbe->addItems({QStringLiteral("Brauner"), QStringLiteral("Rappe"), QStringLiteral("Fuchs"),
                         QStringLiteral("Schimmel"), QStringLiteral("Schecke")});
    auto* grid = new QGridLayout(grpDetails());
    int row = 0;
    // Places a caption and its editor in the left half (column 0, cells 0 and 1) or the right half
    // (column 1, cells 2 and 3) of the grid. The row moves on only after a right half, so calls
    // have to alternate 0, 1. KOPFNUMMER and NAME share row 0, FN_NUMMER and VEREIN row 1, and
    // LANDESVERBAND ends alone on the left of row 4.
    auto addRow = [&](const QString& caption, QWidget* editor, const QString& field, int column) {
        editor->setObjectName(QStringLiteral("ed") + field);
        auto* lbl = new QLabel(caption);
        lbl->setBuddy(editor);
        grid->addWidget(lbl, row, column * 2);
        grid->addWidget(editor, row, column * 2 + 1);
        SetEditorOf(field, editor);
        // DataFieldLink is built from the concrete editor type, hence the casts. An editor that is
        // neither a line edit nor a combo box would be placed but not linked to its field.
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            new DataFieldLink(q, field, e);
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            new DataFieldLink(q, field, c);
        if (column == 1)
            ++row;
    };
    addRow(QStringLiteral("&Kopfnr."), m_edKopfnummer, QStringLiteral("KOPFNUMMER"), 0);
    addRow(QStringLiteral("&Name"), m_edName, QStringLiteral("NAME"), 1);
    addRow(QStringLiteral("&Eintragungsnr."), m_edEintragungsnr, QStringLiteral("FN_NUMMER"), 0);
    addRow(QStringLiteral("&Verein"), m_edVerein, QStringLiteral("VEREIN"), 1);
    addRow(QStringLiteral("&Besitzer"), m_edBesitzer, QStringLiteral("BESITZER"), 0);
    addRow(QStringLiteral("A&lter"), m_edAlter, QStringLiteral("AGE"), 1);
    addRow(QStringLiteral("&Geschlecht"), m_cbGeschlecht, QStringLiteral("GESCHL"), 0);
    addRow(QStringLiteral("&Farbe"), m_cbFarbe, QStringLiteral("FARBE"), 1);
    addRow(QStringLiteral("&Landesverband"), m_edLandesverband, QStringLiteral("LANDESVERBAND"), 0);
    m_chbErsatz->setObjectName(QStringLiteral("chbErsatz"));
    // Fills the right half of row 4, which LANDESVERBAND left open, and then moves to row 5 for
    // the hint. The box carries its own caption, so it does not go through addRow and is linked by
    // hand.
    grid->addWidget(m_chbErsatz, row++, 3);
    new DataFieldLink(q, QStringLiteral("ERSATZ"), m_chbErsatz);
    grid->addWidget(new QLabel(QStringLiteral("Das Feld Name ist Pflicht. Bei LPO-Prüfungen auch die\n"
                                              "Eintragungsnummer.")),
                    row++, 0, 1, 4);

    // The actions on all horses.
    auto* aktionen = new QGroupBox(QStringLiteral("Aktionen, die sich auf alle Pferde auswirken:"));
    aktionen->setObjectName(QStringLiteral("grpAktionen"));
    auto* al = new QHBoxLayout(aktionen);
    m_btnSortieren->setObjectName(QStringLiteral("btnSortieren"));
    m_btnSortieren->setToolTip(
        QStringLiteral("Beim Sortieren werden die Kopfnummern neu vergeben. Die Nummern "
                       "folgen den Namen der Pferde alphabetisch aufsteigend."));
    m_btnAlterErhoehen->setObjectName(QStringLiteral("btnAlterErhoehen"));
    m_btnAlterErhoehen->setToolTip(QStringLiteral("Diese Funktionen können Sie z.B. verwenden, wenn Sie die "
                                                  "Pferdeliste vom letzten Jahr übernommen haben."));
    for (QPushButton* b : {m_btnSortieren, m_btnAlterErhoehen}) {
        // A push button in a QDialog is auto-default unless told otherwise. Without this, Enter
        // could set off an action on the entire table.
        b->setAutoDefault(false);
        al->addWidget(b);
    }
    al->addStretch(1);
    // The group box has no parent until it is inserted here, directly below the first item of the
    // body.
    if (auto* body = qobject_cast<QVBoxLayout*>(Body()->layout()))
        body->insertWidget(1, aktionen);
    connect(m_btnSortieren, &QPushButton::clicked, this, [this] { btnSortierenClick(); });
    connect(m_btnAlterErhoehen, &QPushButton::clicked, this, [this] { btnAlterErhoehenClick(); });
    const QString druckHinweis = QStringLiteral(
        "Die Reihenfolge der Pferde auf dem Ausdruck entspricht der Reihenfolge in der Tabelle.");
    btnDrucken()->setToolTip(druckHinweis);
    btnSeitenvorschau()->setToolTip(druckHinweis);

    // The dialog keeps its size with its settings.
    cxPropStore().add(this, "size");
    resize(900, 640);
    // Sorted by name unless the user's stored layout says otherwise.
    grd()->sortBy(QStringLiteral("NAME"));
    // Stays the last call, so that the stored size and layout can replace the size and the sort
    // order set above.
    FormCreate();
}

// Fills in a new horse once the base class has done its part. Both values are proposals in
// ordinary fields, and the user can type over them before saving.
void TfrmPferde::qryAfterInsert()
{
    TfrmStammdatenDlg::qryAfterInsert();
    RecordSet* q = qry();
    q->setValue(QStringLiteral("FN_NUMMER"), QStringLiteral("DE"));
    // Drawn past every number another station may be giving to a horse it has not saved yet.
    q->setValue(QStringLiteral("KOPFNUMMER"), Pferdeliste::NeueKopfnummer(*FBTransaction()));
}

// Asks twice before anything changes: first the warning, then the sort options. Leaving either one
// ends the method with the list untouched.
void TfrmPferde::btnSortierenClick()
{
    if (AskWarningYesNo(msgKopfnummern) != mrYes)
        return;
    {
        TfrmPferdeSortOptionen optionen(this);
        if (optionen.exec() != QDialog::Accepted)
            return;
        try {
            // The choices are read after exec() has returned, so the options dialog has to live
            // until this call is over. The surrounding block then ends it before the list reloads.
            Pferdeliste::KopfnummernVergeben(*FBTransaction(), optionen.Anfangsbuchstabe(),
                                             optionen.ErsatzpferdeHinten());
        }
        catch (const DatabaseError& e) {
            // Not an editing error: the data module's handler tells the user, the list stays.
            FormsHost::current().FBFehlerBehandlung(e, false);
            return;
        }
    }
    // The renumbering did not pass through the record set, so the change is noted by hand. The
    // flag is set before SetEscStatus, and Refresh brings the new numbers into the grid. After an
    // error or a cancelled dialog none of this is reached.
    DataChanged = true;
    SetEscStatus();
    Refresh();
}

void TfrmPferde::btnAlterErhoehenClick()
{
    if (AskYesNo(msgAlterErhoehen) != mrYes)
        return;
    // UserAction reports whether the update went through. If it did not, the dialog is not marked
    // as changed and the list is not reloaded.
    if (!UserAction([this] { Pferdeliste::AlterErhoehen(*FBTransaction()); }))
        return;
    DataChanged = true;
    SetEscStatus();
    Refresh();
}
