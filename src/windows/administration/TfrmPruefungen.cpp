/*
 * Edits the competitions of PRUEFUNGEN, with the grid on the left and the editors on the right.
 * Plain fields are tied to the record set by DataFieldLink; rule set, sheet, judge count, test
 * number and times are shown by showRow and showTimes and written back by their own handlers.
 * Moving to a row runs zeileZeigen. A choice passes down a chain: the sheet decides the judge
 * counts on offer, and rule set, sheet and count together decide the judge roles. A new
 * competition is saved at once, and blIstInsert marks it until the user's first own save.
 */
#include "windows/administration/TfrmPruefungen.h"

#include "administration/JudgeSetup.h"
#include "common/CommonRoutines.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/PartTypedEdit.h"
#include "forms/RecordSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

const QString TfrmPruefungen::SqlPruefungen = QStringLiteral("select *  from PRUEFUNGEN");
const QString TfrmPruefungen::SqlConf = QStringLiteral("select * from CONF");
// The row's own ID is left out, otherwise saving an existing competition would find itself as its
// double.
const QString TfrmPruefungen::SqlDoppelt = QStringLiteral(
    "SELECT * FROM Pruefungen WHERE Nummer = :Nummer AND Durchgang = :Durchgang AND ID <> :ID");
const QString TfrmPruefungen::SqlArtDesBogens =
    QStringLiteral("SELECT PRUEFUNGSART_ID FROM BEWERTUNGSBOEGEN WHERE ID = :ID");
const QString TfrmPruefungen::SqlBogen =
    QStringLiteral("SELECT ID, ST_ZEIT1, ST_ZEIT2, ST_ZEIT3, Pruefungsart_ID, ANZ_VOLTI_VARIABEL FROM "
                   "Bewertungsboegen WHERE ID = :ID");
const QString TfrmPruefungen::SqlAnzahlTeilnehmer =
    QStringLiteral("SELECT COUNT(*) AnzTeilnehmer FROM Noten WHERE PRUEFUNG_ID = :ID");
// Reaches every competition of the same kind, whatever its rule set. It runs only after the user
// has agreed in qryAfterPost.
const QString TfrmPruefungen::SqlZeitFuerAlle =
    QStringLiteral("update pruefungen set st_zeit1 = :st_zeit1 where pruefungsart_id = :pruefungsart_id");
const QString TfrmPruefungen::SqlRegelwerke =
    QStringLiteral("select ID, BESCHREIBUNG from PRUEFUNGSTYP2 order by ID");
const QString TfrmPruefungen::MsgDoppelt =
    QStringLiteral("Sie haben bereits eine Prüfung mit dieser||Nummer und diesem Durchgang angelegt.");

namespace {
const QString msgTestNr = QStringLiteral("Bitte wählen Sie eine Test-Nr.");
const QString msgTestPdD = QStringLiteral("Bei Pas-de-Deux gibt es nur Test 1-2.");
const QString msgTestGruppe = QStringLiteral("Bei Gruppen gibt es nur Test 1-2.");
const QString msgTeilnehmerLoeschen = QStringLiteral(
    "Zu dieser Prüfung existieren bereits||Teilnehmerdaten. Wenn Sie die Prüfung löschen||werden auch alle "
    "Teilnehmerdaten und Noten zu||dieser Prüfung gelöscht.||Möchten Sie dennoch fortfahren?");
// Sheets marked as deleted are not offered. The text ends inside the where clause, so
// BeweListeFiltern can append further conditions and the order.
const QString sqlBeweListe = QStringLiteral(
    "SELECT a.ID, b.Pruefungsart, a.Name, a.Pruefungsart_ID, a.ExtraPferdenote FROM Bewertungsboegen a, "
    "PRUEFUNGSARTEN b WHERE a.Pruefungsart_ID = b.ID and a.Geloescht = 0");
// %1 stands for a column name, which SQL cannot take as a bound parameter. It is filled from
// col(), not from user input.
const QString sqlRichterNamen = QStringLiteral("select distinct %1 from PRUEFUNGEN where %1 is not null");
constexpr int maxRichterName = 40;
const char* const positions = "ABCDEF";

// Builds the column name for one judge position: prefix RICHTER and position 2 give RICHTERC. The
// position has to be 0 to 5, as it indexes the letters A to F directly.
QString col(const char* prefix, int position)
{
    return QString::fromLatin1(prefix) + QLatin1Char(positions[position]);
}

bool containsName(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// Selects the entry whose data matches the value. Both are compared as text, so a number 2 from
// the database matches the data "2". A null value or one that is not on the list gives index -1
// and leaves the box empty. Setting the index from code does not emit activated, so no choice
// handler runs.
void selectData(QComboBox* box, const QVariant& value)
{
    int index = -1;
    for (int i = 0; i < box->count(); ++i)
        if (!value.isNull() && box->itemData(i).toString() == value.toString())
            index = i;
    box->setCurrentIndex(index);
}

// Gives a null value for an empty result. Callers rely on that: toInt() then yields 0 and toDate()
// an invalid date.
QVariant firstValue(const QueryResult& r)
{
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? QVariant() : r.rows.first().first();
}
} // namespace

// Keeps its own list of judges, which grows while the dialog is used and goes to the given file at
// the end. The steps depend on each other: fields, then controls, then event handlers, then
// FormCreate, and the first display last.
TfrmPruefungen::TfrmPruefungen(const QStringList& richter, const QString& richterDatei, QWidget* parent,
                               std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, JobPruefungen, std::move(transaction)), Richterliste(richter),
      m_richterDatei(richterDatei)
{
    setObjectName(QStringLiteral("frmPruefungen"));
    setWindowTitle(QStringLiteral("Prüfungen einrichten"));
    setSizeGripEnabled(true);
    RecordSet* q = qry();
    q->setSql(SqlPruefungen);
    q->setUpdatingTable(QStringLiteral("PRUEFUNGEN"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_PRUEFUNGID"));
    q->setIndexFieldNames(QStringLiteral("NUMMER;DURCHGANG"));
    q->fieldDef(QStringLiteral("NUMMER"), QMetaType::Int).setDisplayLabel(QStringLiteral("Nr."));
    q->fieldDef(QStringLiteral("DURCHGANG"), QMetaType::Int).setDisplayLabel(QStringLiteral("Dg."));
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel"));
    q->fieldDef(QStringLiteral("DATUM"), QMetaType::QDate).setDisplayLabel(QStringLiteral("Datum"));
    q->fieldDef(QStringLiteral("PRUEFUNGSART_ID"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Prüfungsart"));
    q->fieldDef(QStringLiteral("BEWERTUNGSBOGEN_ID"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Bewertungsbogen"));
    q->fieldDef(QStringLiteral("STREICHUNG_ID"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Streichungen"));
    q->fieldDef(QStringLiteral("PRUEFUNGSTYP_ID"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Prüfungstyp"));
    q->fieldDef(QStringLiteral("PFERDERICHTER"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("davon Pferderichter"));
    q->fieldDef(QStringLiteral("RICHTERANZAHL"), QMetaType::Int);
    q->fieldDef(QStringLiteral("TESTNR"), QMetaType::Int);
    q->fieldDef(QStringLiteral("NENNGELD"), QMetaType::Double).setCurrency();
    q->fieldDef(QStringLiteral("LKABGABE"), QMetaType::Double).setCurrency();
    for (int i = 1; i <= 3; ++i)
        q->fieldDef(QStringLiteral("ST_ZEIT%1").arg(i), QMetaType::QTime);
    for (int p = 0; p < 6; ++p)
        q->fieldDef(col("RICHTER", p))
            .setDisplayLabel(QStringLiteral("Richter ") + JudgeSetup::PositionLabel({}, p));
    grd()->setColumns({QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG"), QStringLiteral("TITEL"),
                       QStringLiteral("DATUM")});

    setTips({QStringLiteral("Mit der Tastenkombination \"Strg+Einfg\" können Sie eine neue Prüfung anlegen."),
             QStringLiteral("Mit der Tastenkombination \"Strg+Entf\" können Sie eine Prüfung löschen."),
             QStringLiteral(
                 "Wenn Sie eine neue Prüfung anlegen, werden bestimmte Daten von der zuvor ausgewählten "
                 "Prüfung übernommen (Datum, Anzahl und Namen der Richter). Wählen Sie daher am besten ein "
                 "passende Prüfung aus und fügen Sie erst dann die neue Prüfung ein. Dies spart Zeit."),
             QStringLiteral(
                 "Das Feld \"Prüfungstyp\" dient lediglich Auswertungszwecken, Sie benötigen es in der "
                 "Regel nicht und können es auf \"Normal\" belassen."),
             QStringLiteral(
                 "Das Nenngeld wird in der Kassenverwaltung automatisch gebucht, wenn ein Teilnehmer für "
                 "diese Prüfung aktiviert wird. Sie sollten hier auf die LK-Abgabe berücksichtigen, soweit "
                 "es diese in Ihrem Landesverband gibt."),
             QStringLiteral(
                 "Wenn Sie bei \"Bewertungsbogen\" keinen passenden Bewertungsbogen finden oder sich die "
                 "Bewertungsbögen ansehen möchten, gehen Sie bitte im Menü unter Datei auf "
                 "\"Bewertungsbogenverwaltung\". Dort können Sie neue Bewertungsbögen anlegen und sich die "
                 "bestehenden ansehen."),
             QStringLiteral(
                 "Die Liste der verfügbaren Richter können Sie unter \"Datei / Optionen\" bearbeiten. Das "
                 "Programm merkt sich automatisch alle Richter, die einmal verwendet wurden."),
             QStringLiteral(
                 "Wenn Sie bereits Teilnehmer in einer Prüfung aktiviert haben, können Sie die Prüfung nur "
                 "eingeschränkt bearbeiten. Sie können dann aus einer Gruppen-Prüfung keine Einzel-Prüfung "
                 "mehr machen."),
             QStringLiteral(
                 "Mit Streichungen können Sie einstellen, ob es Streich-Ergebnisse geben soll. Wenn Sie z.B. "
                 "5 Richter haben, kann das höchste und tiefste Ergebnis gestrichen werden. Das Programm "
                 "ermittelt dies automatisch für jeden Teilnehmer gesondert.")});

    // Has to come before the query opens, because qryBeforeOpen fills m_istLpo and the scroll
    // handler writes to the other controls.
    buildControls();

    RecordSet::Events& ev = q->events;
    // Runs while the selected competition is still the current row and keeps what the new one
    // takes over from it. qryAfterInsert reads these values when the record set already stands on
    // the new row. m_returnTo remembers the old ID, so that a cancelled insert can go back there.
    ev.beforeInsert = [this, q] {
        m_carried = Carried();
        m_returnTo = QVariant();
        if (q->isEmpty() || q->recNo() < 0) {
            // Without a competition to copy from, the date comes from CONF and the remaining
            // values keep the defaults of Carried.
            m_carried.datum =
                firstValue(FBTransaction()->select(QStringLiteral("select DATUMVON from CONF"), {})).toDate();
            return;
        }
        m_returnTo = q->value(QStringLiteral("ID"));
        m_carried.datum = q->value(QStringLiteral("DATUM")).toDate();
        m_carried.richterAnzahl = q->value(QStringLiteral("RICHTERANZAHL")).toInt();
        m_carried.lkAbgabe = q->value(QStringLiteral("LKABGABE"));
        m_carried.nenngeld = q->value(QStringLiteral("NENNGELD"));
        m_carried.lkAbgabeInkl = q->value(QStringLiteral("LKABGABE_INKL")).toString() == QStringLiteral("1");
        m_carried.beweId = q->value(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
        m_carried.lpo = q->value(QStringLiteral("ISTLPO")).toString();
        for (int p = 0; p < 6; ++p)
            m_carried.richter[static_cast<size_t>(p)] = q->value(col("RICHTER", p)).toString();
    };
    // The handler already present is kept and called first, so that what it does is not lost. The
    // same is done for beforeDelete below.
    const auto baseAfterEdit = ev.afterEdit;
    ev.afterEdit = [this, baseAfterEdit] {
        if (baseAfterEdit)
            baseAfterEdit();
        // The time as it was when editing began. qryAfterPost compares the saved time with it to
        // see whether it was changed.
        tEditST_Zeit1 = qry()->value(QStringLiteral("ST_ZEIT1")).toTime();
    };
    const auto baseBeforeDelete = ev.beforeDelete;
    // While blIstInsert is set, the delete comes from cancelling a new competition and the earlier
    // handler is skipped. A competition with participants needs a second confirmation, with No as
    // the default; AbortOperation then stops the delete.
    ev.beforeDelete = [this, baseBeforeDelete] {
        if (!blIstInsert && baseBeforeDelete)
            baseBeforeDelete();
        if (BeweFiltered && AskWarningYesNoDefaultNo(msgTeilnehmerLoeschen) != mrYes)
            throw AbortOperation();
    };
    // The role boxes show the current row only, so changes of other rows are ignored.
    connect(q, &RecordSet::rowChanged, this, [this](int row) {
        if (row == qry()->recNo())
            showRoles();
    });

    cxPropStore().add(this, "size");
    resize(1000, 640);
    FormCreate();

    // Every judge name already used joins the list, column by column.
    for (int p = 0; p < 6; ++p) {
        // One query per judge column, A to F. Names are compared without regard to case, so
        // "MEIER" is not added when "Meier" is already known.
        const QueryResult names = FBTransaction()->select(sqlRichterNamen.arg(col("RICHTER", p)), {});
        for (const QVariantList& row : names.rows) {
            const QString name = row.value(0).toString();
            if (!name.isEmpty() && !containsName(Richterliste, name))
                Richterliste << name;
        }
    }
    for (QComboBox* box : m_richter)
        box->addItems(Richterliste);
    // Called after FormCreate, so the dialog starts in the order of number and round whatever
    // order was set up before.
    grd()->sortBy({QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG")});
    showRow();
    richterFreigeben();
}

TfrmPruefungen::~TfrmPruefungen()
{
    // The editors follow the query while it closes; they and this dialog's members are still
    // there now, not any more when the base closes it.
    qry()->events = {};
    // The handlers were dropped first, so closing cannot call back into a dialog that is already
    // being destroyed.
    qry()->close();
}

// Creates the right side of the window row by row and wires it up. The local row counter advances
// with each finished line, so a new line can be put in between without renumbering the others.
void TfrmPruefungen::buildControls()
{
    RecordSet* q = qry();
    auto* edit = new QWidget;
    auto* grid = new QGridLayout(edit);
    // Creates a line edit tied to a field; a maxLength of 0 sets no limit. The object name "dbed"
    // plus the field name matters, because edit() finds the editor by it.
    const auto lineEdit = [q](const QString& field, int maxLength = 0) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("dbed") + field);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        new DataFieldLink(q, field, e);
        return e;
    };
    const auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    int row = 0;
    QLineEdit* nummer = lineEdit(QStringLiteral("NUMMER"));
    QLineEdit* durchgang = lineEdit(QStringLiteral("DURCHGANG"));
    grid->addWidget(label(QStringLiteral("&Nr."), nummer), row, 0);
    auto* nrRow = new QHBoxLayout;
    nrRow->addWidget(nummer);
    nrRow->addWidget(label(QStringLiteral("D&urchg."), durchgang));
    nrRow->addWidget(durchgang);
    grid->addLayout(nrRow, row++, 1, 1, 3);
    QLineEdit* titel = lineEdit(QStringLiteral("TITEL"), 100);
    grid->addWidget(label(QStringLiteral("&Titel"), titel), row, 0);
    grid->addWidget(titel, row++, 1, 1, 3);
    QLineEdit* datum = lineEdit(QStringLiteral("DATUM"));
    // In the mask a 9 allows a digit without demanding it, and a gap shows as an underscore, so an
    // empty date can be left.
    datum->setInputMask(QStringLiteral("99.99.9999;_"));
    grid->addWidget(label(QStringLiteral("&Datum"), datum), row, 0);
    grid->addWidget(datum, row++, 1);

    // Still empty here; qryBeforeOpen fills it from the database. The sheet box below gets its
    // entries from BeweListeFiltern.
    m_istLpo = new QComboBox;
    m_istLpo->setObjectName(QStringLiteral("dbcbIstLpo"));
    grid->addWidget(label(QStringLiteral("Prü&fungstyp"), m_istLpo), row, 0);
    grid->addWidget(m_istLpo, row++, 1, 1, 3);
    m_bewe = new QComboBox;
    m_bewe->setObjectName(QStringLiteral("dbcbBewe"));
    m_bewe->setMinimumContentsLength(40);
    grid->addWidget(label(QStringLiteral("&Bewertungsbogen"), m_bewe), row, 0);
    grid->addWidget(m_bewe, row++, 1, 1, 3);

    QLineEdit* nenngeld = lineEdit(QStringLiteral("NENNGELD"));
    QLineEdit* lk = lineEdit(QStringLiteral("LKABGABE"));
    grid->addWidget(label(QStringLiteral("Nenngeld / Start"), nenngeld), row, 0);
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(nenngeld);
    feeRow->addWidget(label(QStringLiteral("LK-Abgabe"), lk));
    feeRow->addWidget(lk);
    grid->addLayout(feeRow, row++, 1, 1, 3);
    auto* inkl = new QCheckBox(QStringLiteral("LK-Abgabe ist im Nenngeld-Betrag enthalten"));
    inkl->setObjectName(QStringLiteral("chbLKAbgabeInkl"));
    new DataFieldLink(q, QStringLiteral("LKABGABE_INKL"), inkl);
    connect(inkl, &QCheckBox::toggled, this, [this] { ArtistikLabelsSetzen(); });
    grid->addWidget(inkl, row++, 1, 1, 3);

    m_anzahl = new QComboBox;
    m_anzahl->setObjectName(QStringLiteral("dbcbAnzahl"));
    // A starting list only. RichteranzahlAnpassen replaces it with the counts the chosen sheet
    // allows.
    m_anzahl->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                        QStringLiteral("5")});
    m_pferdeRichter = new QLineEdit;
    m_pferdeRichter->setObjectName(QStringLiteral("dbedPferderichter"));
    m_artisticRichter = new QLineEdit;
    m_artisticRichter->setObjectName(QStringLiteral("dbedArtisticrichter"));
    // Both counts are results, not input: SpezialRichterFestlegen computes them and showRoles
    // displays them.
    for (QLineEdit* e : {m_pferdeRichter, m_artisticRichter}) {
        e->setEnabled(false);
        e->setMaximumWidth(40);
    }
    m_lblArtisticAnzahl = new QLabel(QStringLiteral("bzw. Gestaltung"));
    m_testNr = new QComboBox;
    m_testNr->setObjectName(QStringLiteral("dbcbTestNr"));
    // The entries are 1 to 3. There is none for 0, so a stored 0, meaning no test chosen, leaves
    // the box empty.
    for (int t = 1; t <= 3; ++t)
        m_testNr->addItem(QString::number(t), t);
    m_lblTestNr = label(QStringLiteral("Test Nr. "), m_testNr);
    grid->addWidget(label(QStringLiteral("An&zahl der Richter"), m_anzahl), row, 0);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_anzahl);
    countRow->addWidget(new QLabel(QStringLiteral("davon Pferdenote")));
    countRow->addWidget(m_pferdeRichter);
    countRow->addWidget(m_lblArtisticAnzahl);
    countRow->addWidget(m_artisticRichter);
    countRow->addStretch();
    countRow->addWidget(m_lblTestNr);
    countRow->addWidget(m_testNr);
    grid->addLayout(countRow, row++, 1, 1, 3);

    // The judges: name, horse judge, artistic judge per position.
    auto* judges = new QGridLayout;
    judges->addWidget(new QLabel(QStringLiteral("Name des Richters")), 0, 1);
    judges->addWidget(new QLabel(QStringLiteral("Pferderichter")), 0, 2);
    m_lblArtisticSpalte = new QLabel(QStringLiteral("Gest.-Richter"));
    judges->addWidget(m_lblArtisticSpalte, 0, 3);
    for (int p = 0; p < 6; ++p) {
        const auto i = static_cast<size_t>(p);
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("dbcbRichter") + QLatin1Char(positions[p]));
        box->setEditable(true);
        // The box itself takes no typed name into its list. richterExit adds it to Richterliste
        // instead, from which the lists of the other positions are filled as well.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(maxRichterName);
        box->setMinimumContentsLength(24);
        m_richter[i] = box;
        m_richterLabel[i] = label(
            p == 0 ? QStringLiteral("Name des R&ichters bei A") : JudgeSetup::PositionLabel({}, p), box);
        m_pferd[i] = new QCheckBox;
        m_artistic[i] = new QCheckBox;
        m_pferd[i]->setObjectName(col("chbPferdeRichter", p));
        m_artistic[i]->setObjectName(col("chbArtisticRichter", p));
        // Derived from rule set, sheet and count: never typed.
        m_pferd[i]->setEnabled(false);
        m_artistic[i]->setEnabled(false);
        judges->addWidget(m_richterLabel[i], p + 1, 0);
        judges->addWidget(box, p + 1, 1);
        judges->addWidget(m_pferd[i], p + 1, 2, Qt::AlignCenter);
        judges->addWidget(m_artistic[i], p + 1, 3, Qt::AlignCenter);
        // The count decides which positions take a name (richterFreigeben), not the open query.
        (new DataFieldLink(q, col("RICHTER", p), box))->setManagesEnabled(false);
        // The filter reports when the box gets the focus, and richterEnter then rebuilds its list.
        // Leaving the editor is handled by editingFinished in the next line.
        box->installEventFilter(this);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, p] { richterExit(p); });
    }
    grid->addLayout(judges, row++, 0, 1, 4);

    auto* zeiten = new QGroupBox(QStringLiteral("Zeitvorgaben für Startlisten"));
    auto* zf = new QFormLayout(zeiten);
    for (int n = 0; n < 3; ++n) {
        auto* t = new TimeOfDayEdit;
        t->setObjectName(QStringLiteral("dbedST_Zeit%1").arg(n + 1));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        m_zeit[static_cast<size_t>(n)] = t;
        connect(t, &QTimeEdit::timeChanged, this, [this, n](const QTime& time) {
            // setTime from code emits timeChanged too. Without this guard, merely showing a
            // competition would write its times back into the record.
            if (m_showing)
                return;
            // If the field does not take the time, the editors are set back to what the record
            // holds.
            if (!UserAction([&] { qry()->setValue(QStringLiteral("ST_ZEIT%1").arg(n + 1), time); }))
                showTimes();
        });
    }
    m_lblZeit1 = label(QStringLiteral("Zeit für Ein- und Auslauf Pferd"), m_zeit[0]);
    m_lblZeit2 = label(QStringLiteral("Zeit pro Gruppe"), m_zeit[1]);
    m_lblZeit3 = label(QStringLiteral("Zusatzzeit je Voltigierer"), m_zeit[2]);
    zf->addRow(m_lblZeit1, m_zeit[0]);
    zf->addRow(m_lblZeit2, m_zeit[1]);
    zf->addRow(m_lblZeit3, m_zeit[2]);
    grid->addWidget(zeiten, row++, 0, 1, 4);

    m_hinweis =
        new QLabel(QStringLiteral("Diese Prüfung kann nur noch teilweise bearbeitet werden, da Sie bereits\n"
                                  "einige Teilnehmer für diese Prüfung aktiviert haben."));
    m_hinweis->setObjectName(QStringLiteral("lblHinweis"));
    m_hinweis->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_hinweis->setVisible(false);
    grid->addWidget(m_hinweis, row++, 0, 1, 4);
    grid->setRowStretch(row, 1);

    // The grid on the left, the competition on the right.
    auto* body = qobject_cast<QVBoxLayout*>(Body()->layout());
    // The base class has put the grid into the body layout. It is taken out first so that the
    // splitter can hold it next to the editors, and the splitter takes its place.
    body->removeWidget(grd());
    grd()->setMinimumWidth(340);
    auto* split = new QSplitter;
    split->addWidget(grd());
    split->addWidget(edit);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    body->addWidget(split, 1);

    // Choices of the lookup combos go into their fields at once.
    connect(m_istLpo, &QComboBox::activated, this, [this] {
        // activated comes from the user's choice only, so showRow can set the boxes without ending
        // up here. If the field refuses the value, showRow puts the stored one back and the
        // follow-up steps are skipped.
        if (!UserAction([this] { qry()->setValue(QStringLiteral("ISTLPO"), m_istLpo->currentData()); }))
            return showRow();
        istLpoChanged();
    });
    connect(m_bewe, &QComboBox::activated, this, [this] {
        if (!UserAction(
                [this] { qry()->setValue(QStringLiteral("BEWERTUNGSBOGEN_ID"), m_bewe->currentData()); }))
            return showRow();
        beweChanged();
    });
    connect(m_anzahl, &QComboBox::activated, this, [this] {
        // These entries carry no data, so the count goes into the field as text, unlike the three
        // other boxes.
        if (!UserAction([this] { qry()->setText(QStringLiteral("RICHTERANZAHL"), m_anzahl->currentText()); }))
            return showRow();
        dbcbAnzahlChange();
    });
    connect(m_testNr, &QComboBox::activated, this, [this] {
        if (!UserAction([this] { qry()->setValue(QStringLiteral("TESTNR"), m_testNr->currentData()); }))
            showRow();
    });

    ppm()->addSeparator();
    m_miKopieren = ppm()->addAction(QStringLiteral("&Richter kopieren"));
    m_miKopieren->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    m_miEinfuegen = ppm()->addAction(QStringLiteral("R&ichter einfügen"));
    m_miEinfuegen->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    // There is nothing to insert until RichterKopieren has run.
    m_miEinfuegen->setEnabled(false);
    for (QAction* a : {m_miKopieren, m_miEinfuegen}) {
        // Adding the actions to the dialog as well as to the menu makes their shortcuts work while
        // the focus is on the dialog or one of its children.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(m_miKopieren, &QAction::triggered, this, &TfrmPruefungen::RichterKopieren);
    connect(m_miEinfuegen, &QAction::triggered, this, &TfrmPruefungen::RichterEinfuegen);
}

// Finds a line edit made by buildControls through its object name. The result is null for a field
// without such an editor, so callers have to test it.
QLineEdit* TfrmPruefungen::edit(const QString& field) const
{
    return findChild<QLineEdit*>(QStringLiteral("dbed") + field);
}

void TfrmPruefungen::qryBeforeOpen()
{
    TfrmBasisDialogData::qryBeforeOpen();
    // The rule sets are read once. Later openings find the box filled and leave it alone, which
    // avoids doubled entries.
    if (m_istLpo->count() == 0) {
        const QueryResult r = FBTransaction()->select(SqlRegelwerke, {});
        for (const QVariantList& row : r.rows)
            m_istLpo->addItem(row.value(1).toString(), row.value(0).toString());
    }
}

// The judge count as the box shows it, or 0 while the box is empty.
int TfrmPruefungen::anzahl() const
{
    bool ok = false;
    const int n = m_anzahl->currentText().toInt(&ok);
    return ok ? n : 0;
}

// Reads the sheet named in the current row. The map is empty if there is none, which beweChanged
// uses as a sign to leave the times alone. Column names are put in upper case because the query
// writes some of them in mixed case and the callers look them up in capitals.
QVariantMap TfrmPruefungen::beweSelected() const
{
    QVariantMap v;
    const QueryResult r = FBTransaction()->select(
        SqlBogen, {{QStringLiteral("ID"), qry()->value(QStringLiteral("BEWERTUNGSBOGEN_ID"))}});
    if (!r.rows.isEmpty())
        for (int i = 0; i < r.columns.size(); ++i)
            v.insert(r.columns[i].name.toUpper(), r.rows.first().value(i));
    return v;
}

// Copies the record into the controls that have no DataFieldLink. It changes no field, so it also
// serves to undo a refused choice. The lists of the boxes have to be filled before, since a value
// without an entry leaves its box empty.
void TfrmPruefungen::showRow()
{
    RecordSet* q = qry();
    if (!q->isOpen())
        return;
    m_showing = true;
    selectData(m_istLpo, q->value(QStringLiteral("ISTLPO")));
    selectData(m_bewe, q->value(QStringLiteral("BEWERTUNGSBOGEN_ID")));
    m_anzahl->setCurrentIndex(m_anzahl->findText(q->value(QStringLiteral("RICHTERANZAHL")).toString()));
    selectData(m_testNr, q->value(QStringLiteral("TESTNR")));
    m_showing = false;
    showRoles();
    showTimes();
}

// Shows the stored roles; it does not work them out. Flags count as set when their text is "1".
void TfrmPruefungen::showRoles()
{
    RecordSet* q = qry();
    if (!q->isOpen() || q->recNo() < 0)
        return;
    for (int p = 0; p < 6; ++p) {
        const auto i = static_cast<size_t>(p);
        m_pferd[i]->setChecked(q->value(col("PFERDERICHTER", p)).toString() == QStringLiteral("1"));
        m_artistic[i]->setChecked(q->value(col("ARTISTICRICHTER", p)).toString() == QStringLiteral("1"));
    }
    m_pferdeRichter->setText(q->value(QStringLiteral("PFERDERICHTER")).toString());
    m_artisticRichter->setText(q->value(QStringLiteral("ARTISTICRICHTER")).toString());
}

void TfrmPruefungen::showTimes()
{
    RecordSet* q = qry();
    if (!q->isOpen() || q->recNo() < 0)
        return;
    // Keeps the timeChanged handlers from writing these values back into the record.
    m_showing = true;
    for (int n = 0; n < 3; ++n)
        m_zeit[static_cast<size_t>(n)]->setTime(q->value(QStringLiteral("ST_ZEIT%1").arg(n + 1)).toTime());
    m_showing = false;
}

void TfrmPruefungen::qryAfterScroll()
{
    TfrmBasisDialogData::qryAfterScroll();
    zeileZeigen();
}

// Brings the entire right side in line with the current row, and the order matters. BeweFiltered
// comes first because BeweListeFiltern depends on it; the sheet list has to exist before showRow
// selects from it; and richterFreigeben comes last because it reads the count box, which
// beweChanged may have refilled.
void TfrmPruefungen::zeileZeigen()
{
    RecordSet* q = qry();
    const QVariant id = q->value(QStringLiteral("ID"));
    // A row without an ID cannot have participants, so the count query is skipped. Otherwise one
    // row in Noten is enough to restrict the editing.
    BeweFiltered =
        !id.isNull() &&
        firstValue(FBTransaction()->select(SqlAnzahlTeilnehmer, {{QStringLiteral("ID"), id}})).toInt() > 0;
    m_hinweis->setVisible(BeweFiltered);
    BeweListeFiltern();
    showRow();
    RichterLabelsSetzen();
    beweChanged();
    richterFreigeben();
}

// Position A is open whenever there is a current row; the others open by count. With 3 judges,
// positions 1 and 2 (B and C) pass n > p, while 3 to 5 stay closed. An empty count box gives 0 and
// leaves only A.
void TfrmPruefungen::richterFreigeben()
{
    const bool open = qry()->isOpen() && qry()->recNo() >= 0;
    const int n = open ? anzahl() : 0;
    m_richter[0]->setEnabled(open);
    for (int p = 1; p < 6; ++p) {
        m_richter[static_cast<size_t>(p)]->setEnabled(n > p);
        m_richterLabel[static_cast<size_t>(p)]->setEnabled(n > p);
    }
}

// Offers the judge counts that fit the sheet. While a row is only being viewed, just the list
// changes. While it is edited, a count that no longer fits is replaced as well, and names and
// roles follow.
void TfrmPruefungen::RichteranzahlAnpassen()
{
    RecordSet* q = qry();
    const JudgeSetup::Counts counts =
        JudgeSetup::RichteranzahlFuer(q->value(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt());
    QStringList items;
    for (int i = 0; i < m_anzahl->count(); ++i)
        items << m_anzahl->itemText(i);
    m_anzahl->setEnabled(counts.choosable);
    // An unchanged list needs no rebuilding. The roles are not forgotten: beweChanged works them
    // out itself after this call.
    if (items == counts.offered)
        return;
    m_showing = true;
    m_anzahl->clear();
    m_anzahl->addItems(counts.offered);
    m_anzahl->setCurrentIndex(m_anzahl->findText(q->value(QStringLiteral("RICHTERANZAHL")).toString()));
    m_showing = false;
    if (!q->isEditing())
        return;
    // If the row holds 5 and the new sheet does not offer it, findText gives -1. The fallback then
    // goes into the field and the box, so the two agree.
    if (m_anzahl->currentIndex() < 0) {
        q->setValue(QStringLiteral("RICHTERANZAHL"), counts.fallback);
        m_anzahl->setCurrentIndex(m_anzahl->findText(QString::number(counts.fallback)));
    }
    // Called by hand because setting the index from code does not emit activated.
    dbcbAnzahlChange();
}

// Works out which judges are horse or artistic judges from rule set, sheet and count, and stores
// the result in the row. It does nothing outside editing or without a count, so viewing a
// competition leaves its stored roles alone.
void TfrmPruefungen::SpezialRichterFestlegen()
{
    RecordSet* q = qry();
    if (!q->isEditing() || m_anzahl->currentText().isEmpty() || blInSpezialRichterFestlegen)
        return;
    {
        // Stops a nested call if setting a field leads back here. The rollback clears the flag at
        // the end of the block, even when setValue throws.
        const QScopedValueRollback<bool> festlegen(blInSpezialRichterFestlegen, true);
        const JudgeSetup::Roles roles =
            JudgeSetup::SpezialRichter(q->value(QStringLiteral("ISTLPO")).toString(),
                                       q->value(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt(), anzahl());
        const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
        q->setValue(QStringLiteral("PFERDERICHTER"), roles.pferdeRichter);
        q->setValue(QStringLiteral("ARTISTICRICHTER"), roles.artisticRichter);
        // All six positions are written, including those without a role, so that flags from an
        // earlier choice do not remain.
        for (int p = 0; p < 6; ++p) {
            q->setValue(col("PFERDERICHTER", p), flag(roles.pferd[static_cast<size_t>(p)]));
            q->setValue(col("ARTISTICRICHTER", p), flag(roles.artistic[static_cast<size_t>(p)]));
        }
    }
    showRoles();
}

// Fills the sheet box with the sheets of the chosen rule set: "1" takes those marked LPO, "2"
// those marked FEI, and any other value those marked as neither. A stored sheet that is not on the
// list leaves the box empty, but the field keeps its value.
void TfrmPruefungen::BeweListeFiltern()
{
    RecordSet* q = qry();
    QString sql = sqlBeweListe;
    QVariantMap params;
    // Once participants exist, only sheets of the same kind are offered. This is what keeps a
    // group competition from becoming a single one.
    if (BeweFiltered) {
        sql += QStringLiteral(" and a.Pruefungsart_ID = :PruefungsartID");
        params.insert(QStringLiteral("PruefungsartID"), q->value(QStringLiteral("PRUEFUNGSART_ID")));
    }
    const QString lpo = q->value(QStringLiteral("ISTLPO")).toString();
    if (lpo == QStringLiteral("1"))
        sql += QStringLiteral(" and a.LPO = 1");
    else if (lpo == QStringLiteral("2"))
        sql += QStringLiteral(" and a.FEI = 1");
    else
        sql += QStringLiteral(" and a.LPO = 0 and a.FEI = 0");
    sql += QStringLiteral(" ORDER BY b.ID, a.Name");
    const QueryResult r = FBTransaction()->select(sql, params);
    m_showing = true;
    m_bewe->clear();
    for (const QVariantList& row : r.rows)
        m_bewe->addItem(row.value(1).toString() + QStringLiteral(" - ") + row.value(2).toString(),
                        row.value(0));
    selectData(m_bewe, q->value(QStringLiteral("BEWERTUNGSBOGEN_ID")));
    m_showing = false;
}

// Names the judge positions by the rule set and shows the test number for rule set "2" alone. It
// is also called while rows are viewed, so the record is touched only during editing.
void TfrmPruefungen::RichterLabelsSetzen()
{
    const QString lpo = qry()->value(QStringLiteral("ISTLPO")).toString();
    for (int p = 1; p < 6; ++p)
        m_richterLabel[static_cast<size_t>(p)]->setText(JudgeSetup::PositionLabel(lpo, p));
    m_richterLabel[0]->setText(QStringLiteral("Name des R&ichters ") + JudgeSetup::PositionLabel(lpo, 0));
    m_lblArtisticAnzahl->setText(JudgeSetup::ArtisticCountLabel(lpo));
    const bool fei = lpo == QStringLiteral("2");
    m_lblTestNr->setVisible(fei);
    m_testNr->setVisible(fei);
    // Another rule set has no test number, so a leftover one is set to 0. The test for a value
    // other than 0 avoids changing the row without need. Going the other way, no test is picked
    // here; qryBeforePost asks for one.
    if (!fei && qry()->isEditing() && qry()->value(QStringLiteral("TESTNR")).toInt() != 0) {
        qry()->setValue(QStringLiteral("TESTNR"), 0);
        selectData(m_testNr, 0);
    }
    ArtistikLabelsSetzen();
}

void TfrmPruefungen::ArtistikLabelsSetzen()
{
    m_lblArtisticSpalte->setText(
        JudgeSetup::ArtisticColumnLabel(qry()->value(QStringLiteral("ISTLPO")).toString()));
}

// The sheet list is rebuilt first, then the labels, then the roles. All of it runs inside
// UserAction, as the steps query the database and set fields.
void TfrmPruefungen::istLpoChanged()
{
    UserAction([this] {
        BeweListeFiltern();
        RichterLabelsSetzen();
        // The judge roles follow the rule set as much as the sheet.
        SpezialRichterFestlegen();
    });
}

// Adapts counts, time labels, times and roles to the sheet. It runs after a choice by the user as
// well as when a row is shown; in the second case, with the row not in edit, only the display
// changes. The counts come first because the roles at the end depend on them.
void TfrmPruefungen::beweChanged()
{
    UserAction([this] {
        RecordSet* q = qry();
        RichteranzahlAnpassen();
        const QVariantMap bogen = beweSelected();
        const int art = bogen.value(QStringLiteral("PRUEFUNGSART_ID")).toInt();
        const bool variabel =
            bogen.value(QStringLiteral("ANZ_VOLTI_VARIABEL")).toString() == QStringLiteral("1");
        bool horse = true, extra = false;
        // The kinds, as the labels show, are 1 for groups, 2 for singles and 3 for pairs. The
        // additional time per vaulter appears only for a group whose sheet allows a variable
        // number of vaulters.
        if (art == 1) {
            m_lblZeit2->setText(variabel ? QStringLiteral("Basiszeit pro Gruppe")
                                         : QStringLiteral("Zeit pro Gruppe"));
            extra = variabel;
        }
        else if (art == 2) {
            m_lblZeit2->setText(QStringLiteral("Zeit pro Einzel"));
            horse = bogen.value(QStringLiteral("ID")).toInt() != 36; // vaulting on the wooden horse
        }
        else if (art == 3) {
            m_lblZeit2->setText(QStringLiteral("Zeit pro PdD"));
        }
        m_lblZeit1->setVisible(horse);
        m_zeit[0]->setVisible(horse);
        m_lblZeit3->setVisible(extra);
        m_zeit[2]->setVisible(extra);
        // Choosing a sheet replaces all three times with the sheet's own, hidden ones included.
        // Times typed earlier in the same edit are lost.
        if (q->isEditing() && !bogen.isEmpty()) {
            for (int n = 1; n <= 3; ++n)
                q->setValue(QStringLiteral("ST_ZEIT%1").arg(n),
                            bogen.value(QStringLiteral("ST_ZEIT%1").arg(n)));
            // The sheet's time becomes the new point of comparison. If it brings 00:10 and the
            // user leaves it, qryAfterPost asks nothing; if the user changes it to 00:12, it asks
            // whether to apply that to the other competitions.
            tEditST_Zeit1 = bogen.value(QStringLiteral("ST_ZEIT1")).toTime();
            showTimes();
        }
        SpezialRichterFestlegen();
    });
}

// Follows a new judge count: roles first, then which positions are open, then the names. An empty
// box means there is no count yet, and nothing happens.
void TfrmPruefungen::dbcbAnzahlChange()
{
    if (m_anzahl->currentText().isEmpty())
        return;
    SpezialRichterFestlegen();
    const int n = anzahl();
    richterFreigeben();
    ArtistikLabelsSetzen();
    RecordSet* q = qry();
    if (!q->isEditing())
        return;
    // Removes the names at positions that no longer exist. With 2 judges, p runs from 5 down to 2
    // and empties F to C. Position A is kept whatever the count, because p stops at 1.
    for (int p = 5; p >= n && p >= 1; --p)
        if (!q->value(col("RICHTER", p)).toString().isEmpty())
            q->setValue(col("RICHTER", p), QString());
}

bool TfrmPruefungen::event(QEvent* e)
{
    const bool handled = TfrmBasisDialogData::event(e);
    // Windows are activated again each time the user returns to them; m_activated limits the
    // start-up step to the first time.
    if (e->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        FormActivate();
    }
    return handled;
}

// If there is no competition yet, the dialog begins with a new one straight away.
void TfrmPruefungen::FormActivate()
{
    if (qry()->isOpen() && qry()->isEmpty())
        UserAction([this] { qry()->insert(); });
}

// Fills a new competition with the values kept by beforeInsert, saves it and opens it for editing
// again. Number and title are left for the user to enter.
void TfrmPruefungen::qryAfterInsert()
{
    TfrmBasisDialogData::qryAfterInsert();
    RecordSet* q = qry();
    const bool changedBefore = DataChanged;
    BeweFiltered = false;
    m_hinweis->setVisible(false);
    q->setValue(QStringLiteral("ISTLPO"), m_carried.lpo);
    // qryBeforePost refuses test 0 under rule set "2", which would stop the save made further
    // down, so test 1 is the starting value there.
    q->setValue(QStringLiteral("TESTNR"), m_carried.lpo == QStringLiteral("2") ? 1 : 0);
    q->setValue(QStringLiteral("BEWERTUNGSBOGEN_ID"), m_carried.beweId);
    q->setValue(QStringLiteral("RICHTERANZAHL"), m_carried.richterAnzahl);
    // Takes over A in any case and the others up to the count: with 3 judges, A to C.
    for (int p = 0; p < 6; ++p)
        if (p == 0 || m_carried.richterAnzahl > p)
            q->setValue(col("RICHTER", p), m_carried.richter[static_cast<size_t>(p)]);
    q->setValue(QStringLiteral("DURCHGANG"), 1);
    q->setValue(QStringLiteral("STREICHUNG_ID"), 0);
    q->setValue(QStringLiteral("PRUEFUNGSTYP_ID"), 0);
    q->setValue(QStringLiteral("DATUM"), m_carried.datum.isValid() ? QVariant(m_carried.datum) : QVariant());
    q->setValue(QStringLiteral("VERANSTALTER"),
                firstValue(FBTransaction()->select(QStringLiteral("select VERANSTALTER from CONF"), {})));
    q->setValue(QStringLiteral("NENNGELD"), m_carried.nenngeld);
    q->setValue(QStringLiteral("LKABGABE"), m_carried.lkAbgabe);
    q->setValue(QStringLiteral("LKABGABE_INKL"),
                m_carried.lkAbgabeInkl ? QStringLiteral("1") : QStringLiteral("0"));
    // The roles are worked out only after the first save, in beweChanged. Until then the fields
    // get definite values instead of null.
    q->setValue(QStringLiteral("PFERDERICHTER"), 0);
    q->setValue(QStringLiteral("ARTISTICRICHTER"), 0);
    for (int p = 0; p < 6; ++p) {
        q->setValue(col("PFERDERICHTER", p), QStringLiteral("0"));
        q->setValue(col("ARTISTICRICHTER", p), QStringLiteral("0"));
    }
    // The new competition is saved at once and stays in edit; cancelling this first edit takes it
    // away again.
    m_dataChangedBeforeInsert = changedBefore;
    // Set before the save: from here on, a cancel means that the row has to be deleted, not just
    // put back.
    blIstInsert = true;
    {
        // Tells qryAfterPost that this save is not the user's, so it skips the question about the
        // time and leaves blIstInsert set. The rollback resets the flag even if post() throws.
        const QScopedValueRollback<bool> posting(m_postingNew, true);
        q->post();
    }
    // Creating the row does not count as a change by the user, so the earlier state is restored.
    DataChanged = changedBefore;
    q->edit();
    // Much the same sequence as in zeileZeigen, without counting participants, as a new
    // competition has none. The row is in edit now, so beweChanged also stores the sheet's times
    // and the judge roles.
    BeweListeFiltern();
    showRow();
    RichterLabelsSetzen();
    beweChanged();
    richterFreigeben();
    SetEscStatus();
    if (QLineEdit* nummer = edit(QStringLiteral("NUMMER")))
        nummer->setFocus();
}

// Checks and completes the row before it is saved. After each message AbortOperation stops the
// save, so the user can correct the entry.
void TfrmPruefungen::qryBeforePost()
{
    TfrmBasisDialogData::qryBeforePost();
    // Text typed into the focused editor belongs to this save.
    if (auto* typing = qobject_cast<QLineEdit*>(focusWidget()))
        emit typing->editingFinished();
    RecordSet* q = qry();
    // Looked up here but reported further down, so a missing or wrong test number is mentioned
    // first.
    const bool doppelt =
        !FBTransaction()
             ->select(SqlDoppelt, {{QStringLiteral("Nummer"), q->value(QStringLiteral("NUMMER"))},
                                   {QStringLiteral("Durchgang"), q->value(QStringLiteral("DURCHGANG"))},
                                   {QStringLiteral("ID"), q->value(QStringLiteral("ID"))}})
             .rows.isEmpty();
    const QVariant art = firstValue(FBTransaction()->select(
        SqlArtDesBogens, {{QStringLiteral("ID"), q->value(QStringLiteral("BEWERTUNGSBOGEN_ID"))}}));
    // The kind is derived from the sheet at each save and not entered, so the two cannot drift
    // apart here.
    q->setValue(QStringLiteral("PRUEFUNGSART_ID"), art);
    // Rule set "2" needs a test number. Pairs (kind 3) and groups (kind 1) have tests 1 and 2
    // only, so test 3 is accepted for singles but refused for them.
    if (q->value(QStringLiteral("ISTLPO")).toString() == QStringLiteral("2")) {
        const int test = q->value(QStringLiteral("TESTNR")).toInt();
        if (test == 0) {
            ShowError(msgTestNr);
            throw AbortOperation();
        }
        if (test > 2 && art.toInt() == 3) {
            ShowError(msgTestPdD);
            throw AbortOperation();
        }
        if (test > 2 && art.toInt() == 1) {
            ShowError(msgTestGruppe);
            throw AbortOperation();
        }
    }
    for (int p = 0; p < 6; ++p) {
        const QString name = q->value(col("RICHTER", p)).toString();
        // Names also reach the fields without being typed, for example through RichterEinfuegen,
        // so the length limit is applied once more here.
        if (name.size() > maxRichterName)
            q->setValue(col("RICHTER", p), name.left(maxRichterName));
    }
    if (doppelt) {
        ShowError(MsgDoppelt);
        throw AbortOperation();
    }
    if (!CheckRequiredFields(*q))
        throw AbortOperation();
}

// Offers to apply a changed time to all competitions of the same kind, and then ends the state of
// a new competition.
void TfrmPruefungen::qryAfterPost()
{
    TfrmBasisDialogData::qryAfterPost();
    // The first save of a new competition only makes the row; the user's own saves follow.
    if (m_postingNew)
        return;
    RecordSet* q = qry();
    const QTime zeit = q->value(QStringLiteral("ST_ZEIT1")).toTime();
    if (zeit != tEditST_Zeit1) {
        const int art = q->value(QStringLiteral("PRUEFUNGSART_ID")).toInt();
        const QString pruefungen = art == 1   ? QStringLiteral("Gruppenprüfungen")
                                   : art == 2 ? QStringLiteral("Einzelprüfungen")
                                              : QStringLiteral("Doppelprüfungen");
        if (AskYesNoCancel(
                QStringLiteral("Sie haben die Zeitvorgabe \"Pferd\" geändert.||Soll diese für alle ") +
                pruefungen + QStringLiteral(" angepasst werden?")) == mrYes) {
            UserAction([&] {
                // A cleared time is passed on as null. The update goes past the record set, so the
                // refresh is needed to show it in the other rows.
                FBTransaction()->execute(SqlZeitFuerAlle, {{QStringLiteral("st_zeit1"),
                                                            zeit.isValid() ? QVariant(zeit) : QVariant()},
                                                           {QStringLiteral("pruefungsart_id"), art}});
                q->refresh();
            });
        }
    }
    // The saved time is the new point of comparison, and the competition is now the user's own: a
    // later cancel gives up changes but no longer deletes the row.
    tEditST_Zeit1 = zeit;
    blIstInsert = false;
    // A new or renumbered competition takes its place by number and round.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop after post() has returned, so the rows are not sorted again in
        // the middle of a save. With this dialog as context, Qt drops the call if the dialog is
        // gone by then.
        grd()->sortBy({QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG")});
    });
}

// Treats two cases: a competition just made is deleted again, while an existing one only gets its
// display back.
void TfrmPruefungen::qryAfterCancel()
{
    TfrmBasisDialogData::qryAfterCancel();
    RecordSet* q = qry();
    if (blIstInsert) {
        // The competition was only just made: it goes again, unasked, and the dialog returns to
        // the one before.
        UserAction([q] { q->deleteRow(); });
        DataChanged = m_dataChangedBeforeInsert;
        // Cleared only after the delete, because beforeDelete reads it to skip the usual question.
        blIstInsert = false;
        // Not valid if the table was empty before the insert; then there is no row to return to.
        if (m_returnTo.isValid())
            q->locate(QStringLiteral("ID"), m_returnTo);
        SetEscStatus();
    }
    // The row as it was: its rule set's sheets and labels, its sheet's counts and judges.
    if (q->isOpen() && q->recNo() >= 0)
        zeileZeigen();
}

// Only watches: the event goes on to the base class in any case. The line edit of an editable
// combo box passes its focus to the box, so FocusIn arrives at the box itself.
bool TfrmPruefungen::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn)
        for (int p = 0; p < 6; ++p)
            if (watched == m_richter[static_cast<size_t>(p)])
                richterEnter(p);
    return TfrmBasisDialogData::eventFilter(watched, e);
}

void TfrmPruefungen::richterEnter(int position)
{
    // The list offers the known judges that sit at none of the other positions.
    QComboBox* box = m_richter[static_cast<size_t>(position)];
    // Names in use elsewhere are taken from the boxes, so a judge just entered at B is no longer
    // offered at A even before saving.
    QStringList others;
    for (int p = 0; p < 6; ++p)
        if (p != position)
            others << m_richter[static_cast<size_t>(p)]->currentText();
    // clear() also empties the edit line, so the text is kept and put back at the end. The blocker
    // silences the box meanwhile, so the rebuilding is not reported as a change of the name.
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    for (const QString& name : std::as_const(Richterliste))
        if (!containsName(others, name))
            box->addItem(name);
    box->setCurrentText(text);
}

// Remembers a newly typed name for the other positions and, through done(), for the next time.
// Spaces around it are cut off, and a name that differs only in case is not added again.
void TfrmPruefungen::richterExit(int position)
{
    const QString name = m_richter[static_cast<size_t>(position)]->currentText().trimmed();
    if (!name.isEmpty() && !containsName(Richterliste, name))
        Richterliste << name;
}

// Copies the six names into the dialog's own store, not the system clipboard. Empty positions are
// copied too.
void TfrmPruefungen::RichterKopieren()
{
    for (int p = 0; p < 6; ++p)
        strCPRichter[static_cast<size_t>(p)] = qry()->value(col("RICHTER", p)).toString();
    FCPRichterAktiv = true;
    m_miEinfuegen->setEnabled(true);
}

void TfrmPruefungen::RichterEinfuegen()
{
    if (!FCPRichterAktiv)
        return;
    UserAction([this] {
        RecordSet* q = qry();
        q->edit();
        // Fills only the positions open for the current count: with 2 judges, A and B. A position
        // that was empty when copied empties the one here as well.
        for (int p = 0; p < 6; ++p)
            if (m_richter[static_cast<size_t>(p)]->isEnabled())
                q->setValue(col("RICHTER", p), strCPRichter[static_cast<size_t>(p)]);
    });
}

void TfrmPruefungen::btnOKClick()
{
    // Read before the base class acts, because its handling may end the editing. The copied judges
    // are given up only if the button was pressed outside editing; after saving a row they can
    // still be inserted into the next competition.
    const bool closing = !qry()->isEditing();
    TfrmBasisDialogData::btnOKClick();
    if (closing) {
        FCPRichterAktiv = false;
        m_miEinfuegen->setEnabled(false);
    }
}

void TfrmPruefungen::btnAbbruchClick()
{
    // As with OK: cancelling an edit keeps the copied judges, pressing the button outside editing
    // drops them.
    const bool closing = !qry()->isEditing();
    TfrmBasisDialogData::btnAbbruchClick();
    if (closing) {
        FCPRichterAktiv = false;
        m_miEinfuegen->setEnabled(false);
    }
}

// Saves the list of judges when the dialog closes. Without a file name nothing is written, and
// m_closed makes sure that a second call does not write again.
void TfrmPruefungen::done(int result)
{
    TfrmBasisDialogData::done(result);
    if (m_closed || m_richterDatei.isEmpty())
        return;
    m_closed = true;
    // The judges used here are offered again next time; a list file that cannot be written stays
    // as it was.
    QFile f(m_richterDatei);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // One name per line in UTF-8: the names passed in at the start, those found in the
    // competitions and those typed since.
    for (const QString& name : std::as_const(Richterliste))
        f.write(name.toUtf8() + '\n');
}
