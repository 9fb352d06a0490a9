/*
 * Shows the stored rankings in a grid, with the current row's values in editors below it, and
 * hands the making of a new one over to a wizard. The constructor sets up the query, the grid, the
 * editors and their links to the fields; after that the record set's signals drive the display
 * through qryAfterScroll and FesteFelder. An insert is diverted to NeueRangfolge, which runs the
 * wizard in this dialog's transaction and then reads the rows again. The divisions' spin box has
 * no field link, so a flag separates numbers shown by code from numbers entered by the user.
 */
#include "windows/scoring/TfrmRangfolgenDef.h"

#include "data/RefreshRegistry.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FieldTables.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmRangfolgenNeu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// DECODE yields the same texts as ArtText, so rows with equal TEMP and TITEL sort by the text the
// grid shows and not by the number behind it: kind 4 ("Beste Pflicht") comes before kind 1
// ("Gruppe"). A change to the texts has to be made in both places.
const QString TfrmRangfolgenDef::SqlRangfolgen = QStringLiteral(
    "SELECT R.* FROM RANGFOLGEN R ORDER BY R.TEMP, R.TITEL,"
    " DECODE(R.ART_ID, 1, 'Gruppe', 2, 'Einzel', 3, 'Doppel', 4, 'Beste Pflicht', 5, 'Bestes Pferd')");

// A null or non-numeric id converts to 0 and so ends in the default branch with an empty string.
QString TfrmRangfolgenDef::ArtText(const QVariant& artId)
{
    switch (artId.toInt()) {
    case 1:
        return QStringLiteral("Gruppe");
    case 2:
        return QStringLiteral("Einzel");
    case 3:
        return QStringLiteral("Doppel");
    case 4:
        return QStringLiteral("Beste Pflicht");
    case 5:
        return QStringLiteral("Bestes Pferd");
    default:
        return {};
    }
}

TfrmRangfolgenDef::TfrmRangfolgenDef(RangfolgenRechner rechner, QWidget* parent,
                                     std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, DataJob::Rangfolgen, std::move(transaction)), m_rechner(std::move(rechner))
{
    setObjectName(QStringLiteral("frmRangfolgenDef"));
    setWindowTitle(QStringLiteral("Platzierung festlegen"));
    setTips({
        QStringLiteral(
            "Sie können bereits vor dem eigentlichen Turnier festlegen, wie Sie platzieren möchten. "
            "Das spart Zeit am Turnier."),
        QStringLiteral("Eine angelegte Rangfolge kann nur eingeschränkt geändert werden. Wenn Sie Änderungen "
                       "wünschen, die nicht mehr möglich sind, löschen Sie bitte die falsche Rangfolge und "
                       "erstellen eine neue Rangfolge."),
        QStringLiteral(
            "Bitte geben Sie zunächst die Teilnehmer ein, bevor Sie die Platzierung festlegen. Sonst "
            "kann das Programm nicht alle möglichen Kombinationen anbieten."),
        QStringLiteral(
            "Es gibt \"endgültige\" und \"temporäre\" Rangfolgen. Die endgültigen Rangfolgen sind für "
            "die Platzierung gedacht und tauchen in den Ergebnis-Listen auf (FN-Meldebögen und "
            "Presse). Die temporären Rangfolgen können Sie für interne Zwecke verwenden, z.B. um den "
            "Stand nach der Pflicht festzustellen, falls Pflicht und Kür getrennt geturnt werden."),
        QStringLiteral(
            "Sie können mehrere Prüfungen zusammen platzieren, z.B. A- und B-Gruppen. Halten Sie "
            "hierfür bei der entsprechenden Auswahl die Strg-Taste gedrückt und klicken Sie auf die "
            "Prüfungen, die Sie auswählen wollen. Eine Kombination ist allerdings nur möglich, wenn "
            "die Anzahl der Richter identisch ist."),
        QStringLiteral(
            "Sie können eine Prüfung auch unterschiedlich platzieren, z.B. getrennt nach "
            "Leistungsklasse oder Damen und Herren. Ändern Sie hierfür die Auswahl in den Boxen unter "
            "zu Hilfenahme der Strg-Taste."),
        QStringLiteral("Sie können mehrere Abteilungen erstellen lassen. Dabei landet 1. Platz gesamt auf 1. "
                       "Platz Abteilung 1, 2. Platz gesamt auf 1. Platz Abteilung 2 usw. Die Anzahl der "
                       "Abteilungen können Sie nachträglich verändern."),
        QStringLiteral("Vergeben Sie einen aussagekräftigen Titel, damit Sie die Rangfolge später gut "
                       "wiederfinden."),
        QStringLiteral("Eine neue Rangfolge erstellen Sie, indem Sie auf das Plus-Zeichen unter der Tabelle "
                       "klicken oder mit der Tastenkombination \"Strg+Einfg\"."),
    });

    RecordSet* q = qry();
    q->setSql(SqlRangfolgen);
    q->setUpdatingTable(QStringLiteral("RANGFOLGEN"));
    q->setKeyFields(QStringLiteral("ID"));
    // Besides the three values that can be edited below, ONLINE and ANONYM are listed as
    // updatable, although this dialog has no editor for them.
    q->setUpdateColumns({QStringLiteral("TITEL"), QStringLiteral("DATUM"), QStringLiteral("ABTEILUNGEN"),
                         QStringLiteral("ONLINE"), QStringLiteral("ANONYM")});
    const FieldTable& rangfolgen = FieldTables::Rangfolgen();
    rangfolgen.define(*q);
    rangfolgen.define(*q, QStringLiteral("TITEL")).setSize(100);
    rangfolgen.define(*q, QStringLiteral("DATUM")).setSize(50);
    rangfolgen.define(*q, QStringLiteral("LEISTUNGSKLASSEN")).setDisplayLabel(QStringLiteral("Klasse(n)"));
    // As many divisions as the wizard offers.
    rangfolgen.define(*q, QStringLiteral("ABTEILUNGEN")).setRange(1, 100).setRequired(true);
    // The text is worked out from ART_ID of the row passed in, so it needs no column in the table
    // and is left out of the update columns.
    q->addCalculatedField(QStringLiteral("Art"), QMetaType::QString, [](const RecordSet& s) {
         return QVariant(ArtText(s.value(QStringLiteral("ART_ID"))));
     }).setDisplayLabel(QStringLiteral("Prüfungsart"));
    // An insert is the wizard's: a pending edit is saved by the insert itself first.
    q->events.beforeInsert = [this] {
        // The throw follows whether the wizard was accepted or cancelled. It ends the record set's
        // own insert, as the wizard has by then written the ranking itself or there is none to
        // add.
        NeueRangfolge();
        throw AbortOperation();
    };

    grd()->setColumns({QStringLiteral("TEMP"), QStringLiteral("Art"), QStringLiteral("TITEL"),
                       QStringLiteral("PRUEFUNGEN"), QStringLiteral("LEISTUNGSKLASSEN"),
                       QStringLiteral("DAMEN"), QStringLiteral("HERREN"), QStringLiteral("PFLICHT"),
                       QStringLiteral("KUER"), QStringLiteral("RICHTERANZAHL"), QStringLiteral("ABTEILUNGEN"),
                       QStringLiteral("DATUM"), QStringLiteral("DURCHGANG")});
    grd()->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view is addressed by position in the list above: 11 is DATUM, 12 is DURCHGANG and 2 is
    // TITEL. A column added or moved there shifts these numbers. The two hidden values still
    // appear in the editors below the grid.
    grd()->view()->setColumnHidden(11, true);
    grd()->view()->setColumnWidth(2, 260);
    grd()->view()->setColumnHidden(12, true);

    auto* details = new QGroupBox(this);
    auto* g = new QGridLayout(details);
    // Puts the label at the given column and its editor one to the right, so columns 0 and 2 leave
    // room for two pairs in a row. The buddy makes the caption's shortcut jump to the editor.
    auto edit = [&](const QString& name, const QString& caption, int row, int col, bool enabled) {
        auto* e = new QLineEdit(details);
        e->setObjectName(name);
        auto* l = new QLabel(caption, details);
        l->setBuddy(e);
        g->addWidget(l, row, col);
        g->addWidget(e, row, col + 1);
        e->setEnabled(enabled);
        return e;
    };
    m_edTitel = edit(QStringLiteral("edTitel"), QStringLiteral("&Titel"), 0, 0, true);
    m_edDatum = edit(QStringLiteral("edDatum"), QStringLiteral("&Datum"), 1, 0, true);
    m_edKlassen = edit(QStringLiteral("edKlassen"), QStringLiteral("Klasse(n)"), 2, 0, false);
    m_edDurchgang = edit(QStringLiteral("edDurchgang"), QStringLiteral("Durchgang"), 1, 2, false);
    m_edPruefungen = edit(QStringLiteral("edPruefungen"), QStringLiteral("Prüfung(en)"), 2, 2, false);
    m_edTitel->setMaxLength(100);
    m_edDatum->setMaxLength(50);
    m_seAbteilungen = new QSpinBox(details);
    m_seAbteilungen->setObjectName(QStringLiteral("seAbteilungen"));
    // The same limits as those of the ABTEILUNGEN field, so the box cannot offer a number that the
    // field's range excludes.
    m_seAbteilungen->setRange(1, 100);
    auto* lblAbteilungen = new QLabel(QStringLiteral("A&bteilungen"), details);
    lblAbteilungen->setBuddy(m_seAbteilungen);
    g->addWidget(lblAbteilungen, 0, 2);
    g->addWidget(m_seAbteilungen, 0, 3);
    auto* boxen = new QHBoxLayout;
    auto box = [&](const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption, details);
        c->setObjectName(name);
        c->setEnabled(false);
        boxen->addWidget(c);
        return c;
    };
    m_chbPflicht = box(QStringLiteral("chbPflicht"), QStringLiteral("Pflicht"));
    m_chbKuer = box(QStringLiteral("chbKuer"), QStringLiteral("Kür"));
    m_chbDamen = box(QStringLiteral("chbDamen"), QStringLiteral("Damen"));
    m_chbHerren = box(QStringLiteral("chbHerren"), QStringLiteral("Herren"));
    boxen->addStretch(1);
    g->addLayout(boxen, 3, 0, 1, 4);

    new DataFieldLink(q, QStringLiteral("TITEL"), m_edTitel);
    new DataFieldLink(q, QStringLiteral("DATUM"), m_edDatum);
    new DataFieldLink(q, QStringLiteral("LEISTUNGSKLASSEN"), m_edKlassen);
    new DataFieldLink(q, QStringLiteral("DURCHGANG"), m_edDurchgang);
    new DataFieldLink(q, QStringLiteral("PRUEFUNGEN"), m_edPruefungen);
    new DataFieldLink(q, QStringLiteral("PFLICHT"), m_chbPflicht);
    new DataFieldLink(q, QStringLiteral("KUER"), m_chbKuer);
    new DataFieldLink(q, QStringLiteral("DAMEN"), m_chbDamen);
    new DataFieldLink(q, QStringLiteral("HERREN"), m_chbHerren);
    // The spin edit writes its number as the user changes it (the row's edit starts with it).
    connect(m_seAbteilungen, &QSpinBox::valueChanged, this, [this](int value) {
        // While qryAfterScroll sets the box, the change must not reach the row. A stored 0, for
        // example, is shown as 1; without the flag that 1 would be written back and merely
        // scrolling would start an edit.
        if (m_zeigeWert || !qry()->isOpen() || qry()->isEmpty())
            return;
        // A number equal to the stored one would otherwise put the row into editing without a
        // change.
        if (qry()->value(QStringLiteral("ABTEILUNGEN")).toInt() == value)
            return;
        // If the value could not be set, the box still holds the user's number, so the row is read
        // again to show what is really stored.
        if (!UserAction([&] { qry()->setValue(QStringLiteral("ABTEILUNGEN"), value); }))
            qryAfterScroll();
    });
    // Qt calls slots in the order of their connection, and the field links were created earlier.
    // What FesteFelder disables here therefore comes after anything a link does on the same
    // signal.
    connect(q, &RecordSet::rowChanged, this, [this] { qryAfterScroll(); });
    connect(q, &RecordSet::stateChanged, this, [this] {
        // When an edit begins, just the fixed fields are locked again. Reading the whole row at
        // that moment could put the old number of divisions back over the one that started the
        // edit.
        if (!qry()->isEditing())
            qryAfterScroll();
        else
            FesteFelder();
    });

    auto* info =
        new QLabel(QStringLiteral("Eine Rangfolge kann nachträglich nur sehr eingeschränkt bearbeitet "
                                  "werden.\n\nWenn Sie Änderungen an den Einstellungen vornehmen "
                                  "möchten, z.B. eine Prüfung hinzufügen oder entfernen, dann löschen "
                                  "Sie bitte die betroffene(n) Rangfolge(n) und legen Sie eine neue "
                                  "Rangfolge an."),
                   this);
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setWordWrap(true);
    // The cast is unchecked, so the base dialog's body must have a QVBoxLayout. Both widgets go
    // below what the body already contains.
    auto* body = static_cast<QVBoxLayout*>(Body()->layout());
    body->addWidget(details);
    body->addWidget(info);

    resize(1000, 600);
    // Called last: qryAfterScroll uses the editor pointers, which have no initial value, so the
    // controls have to exist before a query can report its rows.
    FormCreate();
}

// Brings the controls in line with the current row. With the query closed or empty, the box falls
// back to 1 and is disabled together with title and date. Genders are shown for kind 2 alone, the
// one kind for which the wizard asks for them.
void TfrmRangfolgenDef::qryAfterScroll()
{
    const RecordSet* q = qry();
    const bool row = q->isOpen() && !q->isEmpty();
    m_zeigeWert = true;
    m_seAbteilungen->setEnabled(row);
    // A null or 0 in the row is raised to 1, the lowest number the box accepts.
    m_seAbteilungen->setValue(row ? std::max(1, q->value(QStringLiteral("ABTEILUNGEN")).toInt()) : 1);
    m_zeigeWert = false;
    const bool einzel = row && q->value(QStringLiteral("ART_ID")).toInt() == 2;
    m_chbDamen->setVisible(einzel);
    m_chbHerren->setVisible(einzel);
    m_edTitel->setEnabled(row);
    m_edDatum->setEnabled(row);
    FesteFelder();
}

// Title, date and divisions are missing from the list because they stay editable. Needed after a
// row change as well as at the start of an edit.
void TfrmRangfolgenDef::FesteFelder()
{
    // What the wizard settled is shown, not edited (the field links enable their editors).
    for (QWidget* w : std::initializer_list<QWidget*>{m_edKlassen, m_edDurchgang, m_edPruefungen,
                                                      m_chbPflicht, m_chbKuer, m_chbDamen, m_chbHerren})
        w->setEnabled(false);
}

void TfrmRangfolgenDef::showEvent(QShowEvent* event)
{
    TfrmBasisDialogData::showEvent(event);
    if (!m_ersteAnzeige)
        return;
    // Qt sends a show event again when a hidden dialog reappears; the flag keeps the wizard from
    // starting a second time, even if the list is empty then.
    m_ersteAnzeige = false;
    // A tournament without rankings starts with the wizard.
    if (qry()->isOpen() && qry()->isEmpty())
        QTimer::singleShot(0, this, [this] { miEinfuegen()->trigger(); });
}

void TfrmRangfolgenDef::NeueRangfolge()
{
    // The wizard gets a copy of the calculation, so this dialog keeps its own for the next
    // ranking.
    TfrmRangfolgenNeu wizard(DatabaseTransactionOf(*FBTransaction()), m_rechner, this);
    m_assistent = &wizard;
    const int result = wizard.exec();
    // Cleared before the result is looked at, because the wizard lives on the stack and the
    // pointer would dangle after an early return.
    m_assistent = nullptr;
    if (result != QDialog::Accepted)
        return;
    // The wizard wrote past the record set, so the query is reopened to fetch the new row, which
    // is then made the current one by its id.
    DataChanged = true;
    qry()->close();
    qry()->open();
    qry()->locate(QStringLiteral("ID"), wizard.FolgenID);
    SetEscStatus();
}
