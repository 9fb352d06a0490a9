/*
 * Runs the window that keeps start lists in one of three kinds, chosen by Art(): groups, single
 * vaulters or pairs. Three record sets hang on one another: qry() holds the lists, m_qryDetail the
 * rows of the current list, and m_qryVoltis the members behind the current row. Buttons, keys and
 * mouse drags end in operations that settle pending edits, call a routine of the Startfolgen
 * namespace on the window's transaction and then commit through CommitAndRefresh. Lists with
 * AUTOZEIT "1" also get their start times assigned anew after a change to their rows. The
 * constructor defines the record sets before it builds the grids on them, and reading the data
 * comes last. For printing, the current list is copied into report data sources.
 */
#include "windows/administration/TfrmStartfolgen.h"

#include "administration/Startfolgen.h"
#include "common/CommonRoutines.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/PartTypedEdit.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/administration/TfrmStartfolgenVorauswahl.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Startfolgen;

const QString TfrmStartfolgen::Caption = QStringLiteral("Starterlisten");
const QString TfrmStartfolgen::msgWirklichLoeschen = QStringLiteral("Wirklich löschen?");
const QString TfrmStartfolgen::msgZeileLoeschen = QStringLiteral("Datensatz löschen?");
const QString TfrmStartfolgen::msgZeilenLoeschen = QStringLiteral("Alle ausgewählten Datensätze löschen?");
const QString TfrmStartfolgen::msgSortierspalte = QStringLiteral(
    "Soll eine fortlaufende Nummer eingetragen werden?||Ansonsten wird überall eine 0 eingetragen.");

namespace {
// The hourglass while a procedure runs.
class OverrideCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a local object restores the cursor on early returns and exceptions too.
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time on destruction and take away an override set
    // by someone else.
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

const QString fID = QStringLiteral("ID");
const QString fStartplatz = QStringLiteral("STARTPLATZ");
const QString fAutoZeit = QStringLiteral("AUTOZEIT");
const QString fGemeldet = QStringLiteral("GEMELDET");
const QString fPruefungId = QStringLiteral("PRUEFUNG_ID");

// A null column comes out as an empty string, which lets the calculated fields below join columns
// without testing each one.
QString text(const RecordSet& s, const QString& field)
{
    return s.value(field).toString();
}

// The tips the window offers when it opens.
const QStringList Tipps = {
    QStringLiteral("Um eine neue Starterliste anzulegen, klicken Sie oben rechts auf den Button \"Neu\" oder "
                   "drücken Sie die Tastenkombination Strg+Einfg."),
    QStringLiteral(
        "Um die Startreihenfolgen zu ändern, klicken Sie auf den zu verschiebenden Teilnehmer, "
        "halten die Maustaste gedrückt, ziehen Sie den Teilnehmer an die gewünschte Position und "
        "lassen Sie die Maustaste los. Sie können auch mehrere Teilnehmer markieren, indem Sie die "
        "Umsch- oder Strg-Taste gedrückt halten."),
    QStringLiteral("Wenn Sie bei den Gruppen auf das Plus-Zeichen vor einem Teilnehmer klicken, werden die "
                   "einzelnen Voltigierer angezeigt."),
    QStringLiteral(
        "Um eine Pause einzufügen, wählen Sie am besten die Stelle in der Liste, an der die Pause "
        "einfügt werden soll, dann wird die Pause direkt richtig positioniert. Sie können die Pause "
        "aber auch verschieben."),
    QStringLiteral("Geben Sie für Pause und Siegerehrung die geschätzte Dauer an, damit die Startzeiten "
                   "richtig vergeben werden."),
    QStringLiteral("Wenn Sie eine neue Starterliste erstellen, wählen Sie unten die Startfolge. Dann werden "
                   "die Teilnehmer direkt richtig sortiert. Startfolge gibt den Anfangsbuchstaben des ersten "
                   "Pferdes an."),
    QStringLiteral(
        "Sie können mehrere Prüfungen in einer Starterliste zusammenfassen, wenn diese z.B. direkt "
        "nacheinander starten."),
    QStringLiteral(
        "Vergeben Sie aussagekräftige Titel, damit Sie die richtige Rangfolge schnell wiederfinden."),
    QStringLiteral(
        "Um die Startzeit vergeben zu lassen, wählen Sie zunächst den geschätzten Abstand zwischen "
        "zwei Teilnehmer, geben Sie den Beginn der Prüfung(en) an und klicken Sie auf \"Startzeit "
        "vergeben\".")};

// Fields are matched by name over the model's columns, so the order of the two lists does not
// matter and a name without a column is passed over. The columns stay in the model and are merely
// hidden in the view.
void hideFields(DataGrid* grid, const QStringList& fields)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (fields.contains(grid->model()->fieldName(c)))
            grid->view()->setColumnHidden(c, true);
}
} // namespace

// The order of the steps matters. The record sets need the base's transaction and so are created
// after the base; the fields are defined before buildLayout makes grids from them; baueKopf,
// called from there, creates m_dbcbDatum before the days are filled in. m_startnrProPruefung must
// already be set when defineRows picks the SQL.
TfrmStartfolgen::TfrmStartfolgen(QWidget* parent, bool startnrProPruefung, TeilnehmerZeigen teilnehmerZeigen,
                                 std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3TabControl(parent, DataJob::Startfolgen, WindowKind::StartLists,
                                      std::move(transaction)),
      m_startnrProPruefung(startnrProPruefung), m_teilnehmerZeigen(std::move(teilnehmerZeigen)),
      m_qryDetail(new RecordSet(FBTransaction(), this)), m_qryVoltis(new RecordSet(FBTransaction(), this))
{
    setObjectName(QStringLiteral("frmStartfolgen"));
    setWindowTitle(Caption);
    MitDrucken = MitSeitenvorschau = MitDesigner = MitExport = true;
    setTips(Tipps);
    defineLists();
    defineRows();
    defineRowCalculations();
    connectRowEvents();
    defineMembers();
    buildLayout();
    addNewListCommand();
    resize(1200, 650);
    UserAction([this] {
        // The days of the event, from the event data, on a short transaction of its own.
        const auto tx = FormsHost::current().NewTransaction();
        // The days are only read, so the short transaction ends with a rollback and the window's
        // own transaction is not involved. m_tage is kept because NewStartList offers the same
        // days in its dialog.
        tx->startTransaction();
        m_tage = Tagesliste(*tx);
        tx->rollback();
    });
    m_dbcbDatum->addItems(m_tage);
    FormCreate();
    qry()->first();
    EnableHeaderControls();
    for (DataGrid* g : m_views)
        g->setFooterVisible(true);
}

// The lists of the kind.
void TfrmStartfolgen::defineLists()
{
    RecordSet* q = qry();
    q->setSql(SqlKopf);
    q->setUpdatingTable(QStringLiteral("STARTFOLGEN"));
    q->setKeyFields(fID);
    q->setUpdateColumns({QStringLiteral("TITEL"), QStringLiteral("VERANSTALTER"),
                         QStringLiteral("PRUEFUNGEN"), QStringLiteral("DURCHGANG"), QStringLiteral("DATUM"),
                         QStringLiteral("DATEVALUE"), QStringLiteral("LEISTUNGSKLASSEN"),
                         QStringLiteral("INDERPRUEFUNG"), QStringLiteral("BEGINN"), QStringLiteral("ART_ID"),
                         fAutoZeit, QStringLiteral("ZEITDRUCKEN"), QStringLiteral("VOLTISDRUCKEN"),
                         QStringLiteral("RICHTERDRUCKEN"), QStringLiteral("ONLINE")});
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel"));
    q->fieldDef(QStringLiteral("DATEVALUE"), QMetaType::QDate).setDisplayLabel(QStringLiteral("Datum"));
    q->fieldDef(QStringLiteral("LEISTUNGSKLASSEN")).setDisplayLabel(QStringLiteral("LKs"));
    q->fieldDef(QStringLiteral("DETAILCOUNT"), QMetaType::Int).setDisplayLabel(QStringLiteral("Anz."));
    q->fieldDef(QStringLiteral("VERANSTALTER")).setDisplayLabel(QStringLiteral("Veranstalter"));
    q->fieldDef(QStringLiteral("PRUEFUNGEN")).setDisplayLabel(QStringLiteral("Prüfungen"));
    q->fieldDef(QStringLiteral("BEGINN"), QMetaType::QTime).setDisplayLabel(QStringLiteral("Beginn"));
    q->fieldDef(QStringLiteral("ENDE"), QMetaType::QTime).setDisplayLabel(QStringLiteral("Ende"));
    q->fieldDef(QStringLiteral("DURCHGANG")).setDisplayLabel(QStringLiteral("Durchgang"));
    q->fieldDef(QStringLiteral("INDERPRUEFUNG")).setDisplayLabel(QStringLiteral("In der Prüfung"));
    // The text depends on the kind as well as on the count, so it is worked out from Art()
    // whenever the field is read. KopfAnzeigen puts it into the label beside the title.
    q->addCalculatedField(QStringLiteral("AnzTeilnehmer"), QMetaType::QString, [this](const RecordSet& s) {
        return QVariant(AnzTeilnehmerText(Art(), s.value(QStringLiteral("DETAILCOUNT")).toInt()));
    });
    // Lists come only from the new-list dialog.
    q->events.beforeInsert = [] { throw AbortOperation(); };
}

// The rows of the current list.
void TfrmStartfolgen::defineRows()
{
    m_qryDetail->setObjectName(QStringLiteral("qryDetail"));
    m_qryDetail->setSql(SqlDetail(m_startnrProPruefung));
    m_qryDetail->setUpdatingTable(QStringLiteral("STARTFOLGENDETAIL"));
    m_qryDetail->setKeyFields(fID);
    m_qryDetail->setUpdateColumns({QStringLiteral("SORTIEREN"), fStartplatz, QStringLiteral("STARTZEIT")});
    m_qryDetail->setLockMode(RecordSet::LockMode::Immediate);
    m_qryDetail->setMaster(qry(), {{fID, fID}});
    // Makes a column read-only unless the caller reverses it, and returns the field so that a
    // display format can be chained on. SORTIEREN is the one column that is opened again for
    // typing, since the user enters sort values there.
    auto label = [this](const QString& f, const QString& l,
                        QMetaType::Type t = QMetaType::QString) -> Field& {
        return m_qryDetail->fieldDef(f, t).setDisplayLabel(l).setReadOnly(true);
    };
    label(QStringLiteral("SORTIEREN"), QStringLiteral("Sortierspalte"), QMetaType::Int).setReadOnly(false);
    label(QStringLiteral("STARTZEIT"), QStringLiteral("Startzeit"), QMetaType::QTime)
        .setDisplayFormat(QStringLiteral("hh:mm:ss"));
    label(fStartplatz, QStringLiteral("Startplatz"), QMetaType::Int);
    label(QStringLiteral("GRUPPE"), QStringLiteral("Gruppe"));
    label(QStringLiteral("VEREIN"), QStringLiteral("Verein"));
    label(QStringLiteral("VEREIN2"), QStringLiteral("2. Verein"));
    label(QStringLiteral("LANDESVERBAND"), QStringLiteral("Landesverband"));
    label(QStringLiteral("LK"), QStringLiteral("Klasse"));
    label(QStringLiteral("PFERD"), QStringLiteral("Pferd"));
    label(QStringLiteral("KOPFNUMMER"), QStringLiteral("Kopfnr."), QMetaType::Int)
        .setDisplayFormat(QStringLiteral("000"));
    label(QStringLiteral("STARTNR"), QStringLiteral("Startnr."), QMetaType::Int)
        .setDisplayFormat(QStringLiteral("000"));
    label(QStringLiteral("VOLTIS"), QStringLiteral("Anz. Voltigierer"), QMetaType::Int);
    label(QStringLiteral("STATUS"), QStringLiteral("Status"));
    label(QStringLiteral("NAME"), QStringLiteral("Name"));
    label(QStringLiteral("VORNAME"), QStringLiteral("Vorname"));
    label(QStringLiteral("GESCHLECHT"), QStringLiteral("Damen / Herren"));
    // The check-in of the entry, a check box in the grid; pause rows have none.
    m_qryDetail->fieldDef(fGemeldet)
        .setDisplayLabel(QStringLiteral("Gemeldet"))
        .setDisplayValues(
            {{QStringLiteral("1"), QStringLiteral("Ja")}, {QStringLiteral("0"), QStringLiteral("Nein")}})
        .setCheckValues(QStringLiteral("1"), QStringLiteral("0"))
        .setOnChange([this](const QVariant& value) { GemeldetGeaendert(value); });
}

// The rows' texts made of several columns, or of another column in a pause row.
void TfrmStartfolgen::defineRowCalculations()
{
    m_qryDetail
        ->addCalculatedField(QStringLiteral("Calc_Pruef"), QMetaType::QString,
                             [](const RecordSet& s) {
                                 return QVariant(PruefungDurchgang(s.value(QStringLiteral("NUMMER")),
                                                                   s.value(QStringLiteral("DURCHGANG"))));
                             })
        .setDisplayLabel(QStringLiteral("Prüfung / Durchgang"));
    // The group on the groups' tab, the club on the others; the pause's text in a pause row.
    const auto calcVerein = [this](const RecordSet& s) {
        if (!s.isNull(QStringLiteral("PAUSEN_ID")))
            return QVariant(text(s, QStringLiteral("PAUSEN_TEXT")));
        return QVariant(text(s, Art() == 1 ? QStringLiteral("GRUPPE") : QStringLiteral("VEREIN")));
    };
    m_qryDetail->addCalculatedField(QStringLiteral("CalcVerein"), QMetaType::QString, calcVerein)
        .setDisplayLabel(QStringLiteral("Verein"));
    m_qryDetail->addCalculatedField(QStringLiteral("CalcGruppe"), QMetaType::QString, calcVerein)
        .setDisplayLabel(QStringLiteral("Gruppe"));
    // In a pause row the column shows the duration, DAUER, because there is no lunger to name.
    m_qryDetail
        ->addCalculatedField(QStringLiteral("CalcLonge"), QMetaType::QString,
                             [](const RecordSet& s) {
                                 return QVariant(text(s, s.isNull(QStringLiteral("PAUSEN_ID"))
                                                             ? QStringLiteral("LONGE")
                                                             : QStringLiteral("DAUER")));
                             })
        .setDisplayLabel(QStringLiteral("Longe"));
    // Both parts are joined with a space and trimmed, so a row with only one name has no stray
    // space, and a pause row without names gives an empty text.
    m_qryDetail
        ->addCalculatedField(QStringLiteral("Voltigierer"), QMetaType::QString,
                             [](const RecordSet& s) {
                                 return QVariant((text(s, QStringLiteral("VORNAME")) + QLatin1Char(' ') +
                                                  text(s, QStringLiteral("NAME")))
                                                     .trimmed());
                             })
        .setDisplayLabel(QStringLiteral("1. Voltigierer"));
    m_qryDetail
        ->addCalculatedField(QStringLiteral("Voltigierer2"), QMetaType::QString,
                             [](const RecordSet& s) {
                                 return QVariant((text(s, QStringLiteral("VORNAME2")) + QLatin1Char(' ') +
                                                  text(s, QStringLiteral("NAME2")))
                                                     .trimmed());
                             })
        .setDisplayLabel(QStringLiteral("2. Voltigierer"));
    m_qryDetail
        ->addCalculatedField(
            QStringLiteral("CalcGemeldet"), QMetaType::QString,
            [](const RecordSet& s) { return QVariant(GemeldetText(s.value(QStringLiteral("GEMELDET")))); })
        .setDisplayLabel(QStringLiteral("Gemeldet"));
    // Volti1 to Volti12 join the columns V1/N1 to V12/N12 of the entry; Volti3, for example, is
    // V3, a space and N3, trimmed. The number is captured by value because the functions run long
    // after the loop has ended. An unused position gives an empty text, which BerichtDaten relies
    // on to skip it.
    for (int i = 1; i <= 12; ++i)
        m_qryDetail->addCalculatedField(
            QStringLiteral("Volti%1").arg(i), QMetaType::QString, [i](const RecordSet& s) {
                return QVariant((text(s, QStringLiteral("V%1").arg(i)) + QLatin1Char(' ') +
                                 text(s, QStringLiteral("N%1").arg(i)))
                                    .trimmed());
            });
}

// Leaving a row saves it first, so a typed sort value is not lost by moving on. The post then runs
// into afterPost, which commits. A database error is shown to the user and the operation is
// aborted, so a failed post does not count as saved.
void TfrmStartfolgen::connectRowEvents()
{
    m_qryDetail->events.beforeScroll = [this] {
        if (m_qryDetail->isEditing())
            m_qryDetail->post();
    };
    // A typed sort value is committed at once; the list is not read again for it.
    m_qryDetail->events.afterPost = [this] { CommitAndRefresh(false, true, QString(), false, false); };
    m_qryDetail->events.onError = [](const DatabaseError& e, RecordSet::Operation) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        return RecordSet::ErrorAction::Abort;
    };
    RegisterQuery(m_qryDetail, FDetailQueries);
}

// The members of a group, under its row.
void TfrmStartfolgen::defineMembers()
{
    m_qryVoltis->setObjectName(QStringLiteral("qryVoltis"));
    m_qryVoltis->setSql(SqlVoltis);
    m_qryVoltis->setAutoEdit(false);
    m_qryVoltis->setMaster(m_qryDetail, {{QStringLiteral("DATEN_ID"), QStringLiteral("DATEN_ID")},
                                         {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PRUEFUNG_ID")}});
    m_qryVoltis->fieldDef(QStringLiteral("POS"), QMetaType::Int).setDisplayLabel(QStringLiteral("Pos."));
    m_qryVoltis->fieldDef(QStringLiteral("NACHNAME")).setDisplayLabel(QStringLiteral("Nachname"));
    m_qryVoltis->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    m_qryVoltis->fieldDef(QStringLiteral("JAHRGANG")).setDisplayLabel(QStringLiteral("Jahrgang"));
    RegisterQuery(m_qryVoltis, FGruppenQueries);
    RegisterQuery(m_qryVoltis, FDetailQueries);
}

// The tabs, left the lists, right the header and the rows.
void TfrmStartfolgen::buildLayout()
{
    m_grdKopf = new DataGrid(qry(), QStringLiteral("viewKopf"), this);
    m_grdKopf->setColumns({QStringLiteral("TITEL"), QStringLiteral("DATEVALUE"),
                           QStringLiteral("LEISTUNGSKLASSEN"), QStringLiteral("DETAILCOUNT"),
                           QStringLiteral("VERANSTALTER"), QStringLiteral("PRUEFUNGEN"),
                           QStringLiteral("BEGINN"), QStringLiteral("ENDE"), QStringLiteral("DURCHGANG"),
                           QStringLiteral("INDERPRUEFUNG")});
    m_grdKopf->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdKopf->view()->installEventFilter(this);
    m_grdKopf->sortBy(QStringLiteral("TITEL"));

    auto* rechts = new QWidget;
    auto* rl = new QVBoxLayout(rechts);
    rl->setContentsMargins(0, 0, 0, 0);
    baueKopf(rechts);
    m_viewStack = new QStackedWidget(rechts);
    m_viewStack->setObjectName(QStringLiteral("grdDetail"));
    // The stack receives the grids in the order of the kinds, so the page index is the kind less
    // one, as ArtAnwenden expects. baueView must come before mitNavigator, which compares the grid
    // with m_views[0] to recognise the groups' grid.
    for (int art = 1; art <= 3; ++art) {
        DataGrid* g = baueView(art);
        m_viewStack->addWidget(mitNavigator(g, m_qryDetail, false));
    }
    rl->addWidget(m_viewStack, 1);

    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("Splitter"));
    split->addWidget(mitNavigator(m_grdKopf, qry(), true));
    split->addWidget(rechts);
    // When the window grows, the right side takes three parts of the extra width for one part of
    // the left.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tc());
    layout->addWidget(split, 1);
}

// "Neue Starterliste" on Ctrl+Insert, first in the context menu.
void TfrmStartfolgen::addNewListCommand()
{
    auto* neu = new QAction(QStringLiteral("Neue Starterliste"), this);
    neu->setObjectName(QStringLiteral("miNeueStarterliste"));
    neu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    // The shortcut answers only while the focus is in this window or one of its children, so
    // Ctrl+Insert keeps its own meaning in the other windows of the program.
    neu->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(neu, &QAction::triggered, this, [this] { UserAction([this] { NewStartList(); }); });
    addAction(neu);
    // The command goes before the first entry, then a separator goes before the entry that has
    // become second. A menu of A, B thus turns into the command, separator, A, B. In an empty menu
    // value() yields a null action, and Qt then appends instead.
    ppm()->insertAction(ppm()->actions().value(0), neu);
    ppm()->insertSeparator(ppm()->actions().value(1));
}

// Both record sets are children of this object and are destroyed by the QObject destructor, when
// this class's part is already gone. Their handlers capture this, so they are dropped here to keep
// a late event from calling into the destroyed window.
TfrmStartfolgen::~TfrmStartfolgen()
{
    m_qryDetail->events = {};
    m_qryVoltis->events = {};
}

// Builds the header fields above the rows and ties them to the current list. The parent must
// already have a QVBoxLayout, since the finished panel is added to it at the end.
void TfrmStartfolgen::baueKopf(QWidget* parent)
{
    auto* kopf = new QWidget(parent);
    kopf->setObjectName(QStringLiteral("pnlKopf"));
    auto* g = new QGridLayout(kopf);
    // Binds a new line edit to its column and enters it in m_kopfControls, the list that
    // EnableHeaderControls uses to lock the header when there is no start list.
    auto edit = [&](const QString& name, const QString& field) {
        auto* e = new QLineEdit(kopf);
        e->setObjectName(name);
        m_links << new DataFieldLink(qry(), field, e);
        m_kopfControls << e;
        return e;
    };
    auto caption = [&](const QString& t, QWidget* buddy, int row, int col) {
        auto* l = new QLabel(t, kopf);
        l->setBuddy(buddy);
        g->addWidget(l, row, col);
        return l;
    };
    m_edTitel = edit(QStringLiteral("dbedTitel"), QStringLiteral("TITEL"));
    m_lblAnz = new QLabel(kopf);
    m_lblAnz->setObjectName(QStringLiteral("lblAnzTeilnehmer"));
    m_btnNeu = new QPushButton(QStringLiteral("&Neu"), kopf);
    m_btnNeu->setObjectName(QStringLiteral("btnNeu"));
    caption(QStringLiteral("&Titel"), m_edTitel, 0, 0);
    g->addWidget(m_edTitel, 0, 1, 1, 3);
    g->addWidget(m_lblAnz, 0, 4);
    g->addWidget(m_btnNeu, 0, 5);

    m_dbcbDatum = new QComboBox(kopf);
    m_dbcbDatum->setObjectName(QStringLiteral("dbcbDatum"));
    m_links << new DataFieldLink(qry(), QStringLiteral("DATUM"), m_dbcbDatum);
    m_kopfControls << m_dbcbDatum;
    caption(QStringLiteral("&Datum"), m_dbcbDatum, 1, 0);
    g->addWidget(m_dbcbDatum, 1, 1);
    QLineEdit* pruef = edit(QStringLiteral("dbedPruefungen"), QStringLiteral("PRUEFUNGEN"));
    caption(QStringLiteral("&Prüfungen"), pruef, 1, 2);
    g->addWidget(pruef, 1, 3);
    QLineEdit* dg = edit(QStringLiteral("dbedDurchgang"), QStringLiteral("DURCHGANG"));
    caption(QStringLiteral("D&urchgang"), dg, 2, 0);
    g->addWidget(dg, 2, 1);
    QLineEdit* lk = edit(QStringLiteral("dbedKlassen"), QStringLiteral("LEISTUNGSKLASSEN"));
    caption(QStringLiteral("&Klassen"), lk, 2, 2);
    g->addWidget(lk, 2, 3);
    m_edInDerPruefung = edit(QStringLiteral("dbedInDerPruefung"), QStringLiteral("INDERPRUEFUNG"));
    m_lblInDerPruefung = caption(QStringLiteral("In der Prü&f."), m_edInDerPruefung, 3, 2);
    g->addWidget(m_edInDerPruefung, 3, 3);
    // This edit has no DataFieldLink. KopfAnzeigen fills it and BeginnVerlassen writes it back,
    // because in a list with automatic times a new beginning must also start the time assignment.
    m_dbedBeginn = new TimeOfDayEdit(kopf);
    m_dbedBeginn->setObjectName(QStringLiteral("dbedBeginn"));
    m_dbedBeginn->setDisplayFormat(QStringLiteral("HH:mm"));
    m_kopfControls << m_dbedBeginn;
    caption(QStringLiteral("&Beginn"), m_dbedBeginn, 3, 0);
    g->addWidget(m_dbedBeginn, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("(die Abstände können Sie bei den Prüfungen festlegen)"), kopf), 4,
                 1, 1, 3);

    m_chbAutoZeit = new QCheckBox(
        QStringLiteral("Startzeiten entsprechend vorstehender Angaben automatisch vergeben"), kopf);
    m_chbAutoZeit->setObjectName(QStringLiteral("dbchbAutoZeit"));
    m_chbZeitDrucken = new QCheckBox(QStringLiteral("Startzeiten mit ausdrucken"), kopf);
    m_chbZeitDrucken->setObjectName(QStringLiteral("dbchbZeitDrucken"));
    m_links << new DataFieldLink(qry(), fAutoZeit, m_chbAutoZeit);
    m_links << new DataFieldLink(qry(), QStringLiteral("ZEITDRUCKEN"), m_chbZeitDrucken);
    m_kopfControls << m_chbAutoZeit << m_chbZeitDrucken;
    g->addWidget(m_chbAutoZeit, 5, 0, 1, 4);
    g->addWidget(m_chbZeitDrucken, 6, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& t) {
        auto* b = new QPushButton(t, kopf);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    m_btnSTP = button(QStringLiteral("btnSTP"), QStringLiteral("Startzeit vergeben"));
    m_btnPause = button(QStringLiteral("btnPause"), QStringLiteral("Pause einfügen"));
    m_btnEhrung = button(QStringLiteral("btnEhrung"), QStringLiteral("Siegerehr. anfügen"));
    m_btnSortieren = button(QStringLiteral("btnSortieren"), QStringLiteral("&Jetzt sortieren"));
    m_btnResetSort = button(QStringLiteral("btnResetSort"), QStringLiteral("Sortiersp. reseten"));
    buttons->addStretch(1);
    // m_btnNeu is left out on purpose: EnableHeaderControls disables everything in this list when
    // there is no start list, and that is just when a new one is needed.
    m_kopfControls << m_btnSTP << m_btnPause << m_btnEhrung << m_btnSortieren;
    g->addLayout(buttons, 7, 0, 1, 6);
    g->setColumnStretch(3, 1);

    connect(m_btnNeu, &QPushButton::clicked, this, [this] { UserAction([this] { NewStartList(); }); });
    connect(m_btnSTP, &QPushButton::clicked, this, [this] { UserAction([this] { StartzeitVergeben(); }); });
    connect(m_btnSortieren, &QPushButton::clicked, this, [this] { UserAction([this] { Sortieren(); }); });
    connect(m_btnResetSort, &QPushButton::clicked, this,
            [this] { UserAction([this] { btnResetSortClick(); }); });
    connect(m_btnPause, &QPushButton::clicked, this,
            [this] { UserAction([this] { btnNewLineClick(false); }); });
    connect(m_btnEhrung, &QPushButton::clicked, this,
            [this] { UserAction([this] { btnNewLineClick(true); }); });
    // The day and the check boxes are saved as soon as they change.
    auto postHeader = [this] {
        UserAction([this] {
            if (qry()->isEditing())
                qry()->post();
        });
        KopfAnzeigen();
    };
    connect(m_dbcbDatum, &QComboBox::activated, this, postHeader);
    connect(m_chbAutoZeit, &QCheckBox::clicked, this, postHeader);
    connect(m_chbZeitDrucken, &QCheckBox::clicked, this, postHeader);
    connect(m_dbedBeginn, &QTimeEdit::editingFinished, this,
            [this] { UserAction([this] { BeginnVerlassen(); }); });
    // The cast gives null if the parent has another kind of layout, so buildLayout has to set the
    // vertical layout before it calls baueKopf.
    auto* hl = qobject_cast<QVBoxLayout*>(parent->layout());
    hl->addWidget(kopf);
}

// Creates the grid of one kind; art must be 1, 2 or 3, as it picks the name and the slot in
// m_views. All three grids stand on the same m_qryDetail, so they show the same rows with
// different columns, and only the grid for single vaulters shows the sort column and allows
// typing.
DataGrid* TfrmStartfolgen::baueView(int art)
{
    static const QStringList names = {QStringLiteral("viewGruppe"), QStringLiteral("viewEinzel"),
                                      QStringLiteral("viewDoppel")};
    auto* grid = new DataGrid(m_qryDetail, names[art - 1]);
    QStringList cols;
    QStringList hidden = {fStartplatz};
    switch (art) {
    case 1:
        cols = {fStartplatz,
                QStringLiteral("STARTZEIT"),
                QStringLiteral("CalcGruppe"),
                QStringLiteral("VEREIN"),
                QStringLiteral("LANDESVERBAND"),
                QStringLiteral("LK"),
                QStringLiteral("CalcLonge"),
                QStringLiteral("PFERD"),
                QStringLiteral("KOPFNUMMER"),
                QStringLiteral("Calc_Pruef"),
                fGemeldet,
                QStringLiteral("VOLTIS"),
                QStringLiteral("STATUS")};
        hidden << QStringLiteral("VEREIN") << QStringLiteral("LANDESVERBAND") << QStringLiteral("KOPFNUMMER")
               << QStringLiteral("STATUS");
        break;
    case 2:
        cols = {fStartplatz,
                QStringLiteral("SORTIEREN"),
                QStringLiteral("STARTZEIT"),
                QStringLiteral("NAME"),
                QStringLiteral("VORNAME"),
                QStringLiteral("CalcVerein"),
                QStringLiteral("LANDESVERBAND"),
                QStringLiteral("STARTNR"),
                QStringLiteral("LK"),
                QStringLiteral("GESCHLECHT"),
                QStringLiteral("CalcLonge"),
                QStringLiteral("PFERD"),
                QStringLiteral("KOPFNUMMER"),
                QStringLiteral("Calc_Pruef"),
                fGemeldet,
                QStringLiteral("STATUS")};
        hidden << QStringLiteral("LANDESVERBAND") << QStringLiteral("GESCHLECHT")
               << QStringLiteral("KOPFNUMMER") << QStringLiteral("STATUS");
        break;
    default:
        cols = {fStartplatz,
                QStringLiteral("STARTZEIT"),
                QStringLiteral("Voltigierer"),
                QStringLiteral("Voltigierer2"),
                QStringLiteral("CalcVerein"),
                QStringLiteral("LANDESVERBAND"),
                QStringLiteral("VEREIN2"),
                QStringLiteral("STARTNR"),
                QStringLiteral("LK"),
                QStringLiteral("CalcLonge"),
                QStringLiteral("PFERD"),
                QStringLiteral("KOPFNUMMER"),
                QStringLiteral("Calc_Pruef"),
                fGemeldet,
                QStringLiteral("STATUS")};
        hidden << QStringLiteral("LANDESVERBAND") << QStringLiteral("LK") << QStringLiteral("KOPFNUMMER")
               << QStringLiteral("STATUS");
        break;
    }
    grid->setColumns(cols);
    if (art == 1) {
        // A group's members under its row, opened with the plus sign in the row's header: the
        // line-up stored with the entry.
        grid->setRowDetails([this](int row) {
            QList<QMap<QString, QVariant>> mitglieder;
            const auto at = [this, row](const QString& f) {
                return m_qryDetail->valueAt(row, m_qryDetail->fieldIndex(f)).toString().trimmed();
            };
            for (int i = 1; i <= 12; ++i) {
                const QString name =
                    (at(QStringLiteral("V%1").arg(i)) + QLatin1Char(' ') + at(QStringLiteral("N%1").arg(i)))
                        .trimmed();
                if (name.isEmpty())
                    continue;
                const QString jahrgang = at(QStringLiteral("J%1").arg(i));
                mitglieder << QMap<QString, QVariant>{
                    {QStringLiteral("STARTZEIT"), QStringLiteral("%1.").arg(i)},
                    {QStringLiteral("CalcGruppe"),
                     jahrgang.isEmpty() ? name : name + QStringLiteral(" (") + jahrgang + QLatin1Char(')')}};
            }
            return mitglieder;
        });
    }
    // The rows stand in the order of their start places, and the header is made unclickable so
    // that the user cannot sort them otherwise. Dragging depends on this: the row under the mouse
    // supplies the place to insert at, which makes sense only while the visible order is the start
    // order.
    grid->sortBy(fStartplatz);
    QTableView* v = grid->view();
    v->horizontalHeader()->setSectionsClickable(false);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(art == 2 ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    // Two filters are needed because Qt delivers key presses to the view but mouse events to its
    // viewport. eventFilter tells them apart by the watched object.
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
    hideFields(grid, hidden);
    if (art == 2) {
        // Enter in the sort column goes on editing in the next row.
        connect(v->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [v](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    // The delegate gives this hint when the editor is closed with Enter; leaving
                    // by Escape or by a click elsewhere must not open the next editor. After the
                    // last row sibling() returns an invalid index and the editing ends there.
                    if (hint != QAbstractItemDelegate::SubmitModelCache)
                        return;
                    const QModelIndex cur = v->currentIndex();
                    const QModelIndex next = cur.sibling(cur.row() + 1, cur.column());
                    if (next.isValid()) {
                        v->setCurrentIndex(next);
                        v->edit(next);
                    }
                });
    }
    m_views[art - 1] = grid;
    return grid;
}

// Art() counts from 1 and the array from 0, so the kind must be 1 to 3 here. Operations take the
// grid from this method when they run, so they work on the tab that is in front.
DataGrid* TfrmStartfolgen::ActiveDetailView() const
{
    return m_views[Art() - 1];
}

// Returns 0 when the lists are not open or there are none. Callers read 0 as "no list" and leave
// without touching the database.
int TfrmStartfolgen::FolgenId() const
{
    return qry()->isOpen() && !qry()->isEmpty() ? qry()->value(fID).toInt() : 0;
}

// Brings everything that depends on the kind into line with the current tab: the visible grid, the
// controls meant for single vaulters alone, the report template and the grid the base class works
// with. For Art() == 2 the template is Templates/Ste.rtm below the program's path.
void TfrmStartfolgen::ArtAnwenden()
{
    m_viewStack->setCurrentIndex(Art() - 1);
    m_edInDerPruefung->setVisible(Art() == 2);
    m_lblInDerPruefung->setVisible(Art() == 2);
    m_btnSortieren->setVisible(Art() == 2);
    m_btnResetSort->setVisible(Art() == 2);
    static const QStringList templates = {QStringLiteral("Stg"), QStringLiteral("Ste"),
                                          QStringLiteral("Std")};
    ReportFileName = AppPath() + QStringLiteral("Templates/") + templates[Art() - 1] + QStringLiteral(".rtm");
    MyGrid = ActiveDetailView();
}

// The base class does its part first, then the first list becomes current, and only then are the
// controls set, because their state is read from the current record.
void TfrmStartfolgen::qryAfterOpen()
{
    TfrmBasisFensterData3TabControl::qryAfterOpen();
    if (!qry()->isEmpty())
        qry()->first();
    EnableHeaderControls();
    KopfAnzeigen();
}

// Has to run whenever the number of lists may have gone from none to some or back, as after
// creating or deleting a list. The print flags change together, and the host is told only on a
// real change and only if this window is the active one; otherwise it would attach a window that
// is not in front. MitExport is not touched here.
void TfrmStartfolgen::EnableHeaderControls()
{
    const bool has = qry()->isOpen() && !qry()->isEmpty();
    for (QWidget* w : m_kopfControls)
        w->setEnabled(has);
    // Without a list there is nothing to print.
    if (MitDrucken != has) {
        MitDrucken = MitSeitenvorschau = MitDesigner = has;
        if (FormsHost::current().ActiveMdiChild() == this)
            FormsHost::current().AttachDataWindow(this);
    }
    KopfAnzeigen();
}

// Shows what no DataFieldLink supplies: the number of participants, the beginning and the button
// for assigning times. The button disappears for a list with AUTOZEIT "1", since such a list gets
// its times after each change anyway.
void TfrmStartfolgen::KopfAnzeigen()
{
    const bool has = qry()->isOpen() && !qry()->isEmpty();
    m_lblAnz->setText(has ? qry()->value(QStringLiteral("AnzTeilnehmer")).toString() : QString());
    {
        // The time set here comes from the record and not from the user, so the edit's signals are
        // held back. The inner block ends the blocking before the rest of the method runs.
        const QSignalBlocker block(m_dbedBeginn);
        m_dbedBeginn->setTime(has ? qry()->value(QStringLiteral("BEGINN")).toTime() : QTime(0, 0));
    }
    m_btnSTP->setVisible(!has || qry()->value(fAutoZeit).toString() != QLatin1String("1"));
}

void TfrmStartfolgen::qryAfterScroll()
{
    TfrmBasisFensterData3TabControl::qryAfterScroll();
    KopfAnzeigen();
}

// Keeps the real date in DATEVALUE in step with the day text in DATUM at each save. The
// placeholder text for "please choose", or a text that gives no valid date, stores null;
// BerichtDaten takes that null to mean that no day is printed.
void TfrmStartfolgen::qryBeforePost()
{
    TfrmBasisFensterData3TabControl::qryBeforePost();
    RecordSet* q = qry();
    const QString datum = q->value(QStringLiteral("DATUM")).toString();
    const QDate tag = ParseDayDate(datum);
    q->setValue(QStringLiteral("DATEVALUE"),
                datum != TextBitteAuswaehlen && tag.isValid() ? QVariant(tag) : QVariant());
}

// editingFinished also comes when the field is merely left, so an unchanged time with no edit
// pending ends here without a write. If other header changes are pending, the method goes on and
// saves them along with the time. In a list with automatic times StartzeitVergeben settles the
// edit itself before it computes, so no separate post is needed.
void TfrmStartfolgen::BeginnVerlassen()
{
    if (FolgenId() == 0)
        return;
    const QTime neu = m_dbedBeginn->time();
    if (qry()->value(QStringLiteral("BEGINN")).toTime() == neu && !qry()->isEditing())
        return;
    qry()->setValue(QStringLiteral("BEGINN"), neu);
    const bool auto_ = qry()->value(fAutoZeit).toString() == QLatin1String("1");
    if (auto_)
        StartzeitVergeben();
    else
        qry()->post();
}

bool TfrmStartfolgen::DetailsInEdit()
{
    return m_qryDetail->isEditing();
}

// Returns true only if a row was being edited and has now been posted, so that the caller knows
// whether something was written.
bool TfrmStartfolgen::SpeichernPruefenDetails()
{
    if (!m_qryDetail->isEditing())
        return false;
    m_qryDetail->post();
    return true;
}

bool TfrmStartfolgen::LocateDetails()
{
    return FDetailID.isValid() && m_qryDetail->isOpen() && m_qryDetail->locate(fID, FDetailID);
}

// Adds to the base class's commit that the user stays on the same row. The row's id is taken
// before the base reads the data again; afterwards the row is looked up only if the refresh has
// moved the cursor elsewhere. The header display is brought up to date in every case, as counts
// and times may have changed.
void TfrmStartfolgen::CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                                       bool MitOpen)
{
    if (m_qryDetail->isOpen() && !m_qryDetail->isEmpty())
        FDetailID = m_qryDetail->value(fID);
    TfrmBasisFensterData3TabControl::CommitAndRefresh(blRefresh, blSubmit, RowID, MitSpeichern, MitOpen);
    if (blRefresh && FDetailID.isValid() && m_qryDetail->isOpen() && m_qryDetail->value(fID) != FDetailID)
        m_qryDetail->locate(fID, FDetailID);
    KopfAnzeigen();
}

void TfrmStartfolgen::CommitMitJob()
{
    CommitAndRefresh(true, true, QString(), true, false);
}

// To be called after the rows of a list have changed. Both branches end in a commit, because
// StartzeitVergeben finishes with CommitMitJob itself; calling that again after it would commit
// and refresh twice. Whether times are automatic is asked of the database on the window's
// transaction.
void TfrmStartfolgen::NachAenderung()
{
    const int id = FolgenId();
    if (id != 0 && AutoZeit(*FBTransaction(), id))
        StartzeitVergeben();
    else
        CommitMitJob();
}

// --- Operations ---

void TfrmStartfolgen::NewStartList()
{
    TfrmStartfolgenVorauswahl dlg(this, Art());
    dlg.cbDatum()->addItems(m_tage);
    dlg.cbDatum()->setCurrentIndex(0);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QList<int> ids = dlg.Auswahl();
    if (ids.isEmpty())
        return;
    SpeichernPruefen(true);
    const QString letter = dlg.cbAnfangsbuchstabe()->currentText();
    // An empty choice of letter counts as 'A', because at(0) on an empty string is not allowed.
    const int id = Erstellen(*FBTransaction(), {Art(), letter.isEmpty() ? QLatin1Char('A') : letter.at(0),
                                                dlg.cbDatum()->currentText(), ids});
    CommitAndRefresh(true, true, QString::number(id), true, false);
    EnableHeaderControls();
    m_dbcbDatum->setFocus();
}

// Inserts a pause before the current row or adds a prize-giving. The pause's place is read after
// SpeichernPruefen, so that it reflects the saved state.
void TfrmStartfolgen::btnNewLineClick(bool prizeGiving)
{
    const int id = FolgenId();
    if (id == 0)
        return;
    int minuten = 0;
    {
        std::unique_ptr<TfrmStartfolgenPause> dlg = prizeGiving
                                                        ? std::make_unique<TfrmStartfolgenEhrung>(this)
                                                        : std::make_unique<TfrmStartfolgenPause>(this);
        if (dlg->exec() != QDialog::Accepted)
            return;
        minuten = dlg->Dauer();
    }
    const bool posted = SpeichernPruefen(true);
    // Stays empty for a prize-giving, for a list without rows and for a row without a place. With
    // the cursor on place 5, the routine for the pause receives 5.
    std::optional<int> vor;
    if (!prizeGiving && m_qryDetail->isOpen() && !m_qryDetail->isEmpty() && !m_qryDetail->isNull(fStartplatz))
        vor = m_qryDetail->value(fStartplatz).toInt();
    bool inserted = false;
    try {
        PauseEinfuegen(*FBTransaction(), id, prizeGiving ? Pausenart::Siegerehrung : Pausenart::Pause,
                       minuten, vor);
        inserted = true;
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
    }
    // If the insert failed but SpeichernPruefen had saved something before it, that still has to
    // be committed. When neither wrote anything, a list without automatic times is left alone and
    // no refresh takes place.
    if (AutoZeit(*FBTransaction(), id))
        StartzeitVergeben();
    else if (inserted || posted)
        CommitMitJob();
}

void TfrmStartfolgen::StartzeitVergeben()
{
    const int id = FolgenId();
    if (id == 0)
        return;
    OverrideCursor hourglass;
    // The edits must be in the database first, because the routine works from the stored rows and
    // would otherwise compute with the old beginning.
    SpeichernPruefen(true);
    // The namespace has to be written out: inside the class the plain name finds the member
    // function of the same name, which takes no arguments. The same holds for Sortieren,
    // ZeileLoeschen and ListeLoeschen.
    Startfolgen::StartzeitVergeben(*FBTransaction(), id);
    CommitMitJob();
}

// The typed sort values have to be saved before the routine sorts by them, hence the
// SpeichernPruefen ahead of the call. The rows are then read again to appear in their new order.
void TfrmStartfolgen::Sortieren()
{
    const int id = FolgenId();
    if (id == 0)
        return;
    OverrideCursor hourglass;
    SpeichernPruefen(true);
    Startfolgen::Sortieren(*FBTransaction(), id);
    CommitMitJob();
}

void TfrmStartfolgen::btnResetSortClick()
{
    const int id = FolgenId();
    if (id == 0)
        return;
    const ModalResult r = AskYesNoCancel(msgSortierspalte);
    // Yes fills the sort column with running numbers and No fills it with 0. Cancel, or any other
    // way of closing the question, leaves the column as it is.
    if (r != mrYes && r != mrNo)
        return;
    SpeichernPruefen(true);
    SortierspalteZuruecksetzen(*FBTransaction(), id, r == mrYes);
    CommitMitJob();
}

// Deletes by id and not by place, since closing the gap after one row changes the places of those
// behind it, while the ids collected beforehand stay valid.
void TfrmStartfolgen::ZeileLoeschen()
{
    const int id = FolgenId();
    if (id == 0 || !m_qryDetail->isOpen() || m_qryDetail->isEmpty())
        return;
    // The selected rows, or the current one; a group is deleted only on its own.
    QList<int> zeilen;
    DataGrid* grid = ActiveDetailView();
    const int idField = m_qryDetail->fieldIndex(fID);
    for (const QModelIndex& index : grid->view()->selectionModel()->selectedRows()) {
        // The grid's row is mapped to the row of the record set, and a negative result, meaning no
        // record behind it, is passed over.
        const int row = grid->sourceRowOf(index.row());
        if (row >= 0)
            zeilen << m_qryDetail->valueAt(row, idField).toInt();
    }
    if (Art() == 1 && zeilen.size() > 1)
        return;
    if (zeilen.isEmpty())
        zeilen << m_qryDetail->value(fID).toInt();
    if (AskYesNo(zeilen.size() == 1 ? msgZeileLoeschen : msgZeilenLoeschen) != mrYes)
        return;
    // Pending input is thrown away here and not saved, unlike in the other operations: the row
    // being edited may be the one to go, and a post would commit on its own through afterPost.
    if (m_qryDetail->isEditing())
        m_qryDetail->cancel();
    // Row by row, each with its gap closed; a row that cannot go stops the rest.
    bool listeWeg = false;
    bool geloescht = false;
    for (const int zeile : std::as_const(zeilen)) {
        try {
            // The result tells whether the list itself went along with the row, in which case
            // there is nothing left to delete from. If the second of three rows fails, the first
            // stays deleted and geloescht is true, so that deletion is still committed below; if
            // the first fails, the method leaves without a commit.
            listeWeg = Startfolgen::ZeileLoeschen(*FBTransaction(), id, zeile);
            geloescht = true;
        }
        catch (const DatabaseError& e) {
            FormsHost::current().FBFehlerBehandlung(e, true);
            break;
        }
        if (listeWeg)
            break;
    }
    if (!geloescht)
        return;
    FDetailID = QVariant();
    if (listeWeg) {
        // The list no longer exists, so no times are assigned; the header may have to be locked if
        // it was the last one.
        CommitMitJob();
        EnableHeaderControls();
    }
    else {
        NachAenderung();
    }
}

// Asks first, then settles pending edits and deletes the whole list. The cursor goes to the first
// remaining list, and the controls are set afterwards because there may be none left.
void TfrmStartfolgen::ListeLoeschen()
{
    const int id = FolgenId();
    if (id == 0)
        return;
    if (AskYesNo(msgWirklichLoeschen) != mrYes)
        return;
    SpeichernPruefen(true);
    Startfolgen::ListeLoeschen(*FBTransaction(), id);
    CommitAndRefresh(true, true, QString(), true, false);
    if (!qry()->isEmpty())
        qry()->first();
    EnableHeaderControls();
}

// --- Moving rows ---

int TfrmStartfolgen::viewRowAt(DataGrid* grid, const QPoint& viewportPos) const
{
    return grid->view()->rowAt(viewportPos.y());
}

// Notes the id and the place of each selected row at the moment the drag may begin. The places
// feed the calculation of the moves; the ids let SelectCutRows find the rows again once their
// order has changed.
void TfrmStartfolgen::CutListeAufbauen(DataGrid* grid)
{
    F_CutList.clear();
    const int idField = m_qryDetail->fieldIndex(fID);
    const int platzField = m_qryDetail->fieldIndex(fStartplatz);
    for (const QModelIndex& index : grid->view()->selectionModel()->selectedRows()) {
        const int row = grid->sourceRowOf(index.row());
        if (row >= 0)
            F_CutList << CutEintrag(m_qryDetail->valueAt(row, idField).toInt(),
                                    m_qryDetail->valueAt(row, platzField).toInt());
    }
}

// A drop below the last row, or on a row without a place, does nothing. The cut list normally
// comes from the mouse press; if it is empty, it is built from the present selection.
void TfrmStartfolgen::DropAuf(int viewRow)
{
    DataGrid* grid = ActiveDetailView();
    const int row = viewRow >= 0 ? grid->sourceRowOf(viewRow) : -1;
    if (row < 0)
        return;
    const QVariant platz = m_qryDetail->valueAt(row, m_qryDetail->fieldIndex(fStartplatz));
    if (platz.isNull())
        return;
    if (F_CutList.isEmpty())
        CutListeAufbauen(grid);
    F_InsertPlatz = QString::number(platz.toInt());
    MoveCutRows();
}

void TfrmStartfolgen::MoveCutRows()
{
    if (F_InsertPlatz.isEmpty())
        return;
    const QList<Verschiebung> calls = Verschiebungen(F_CutList, F_InsertPlatz.toInt());
    // The target is used up here, so a second call without a new drop returns at once.
    F_InsertPlatz.clear();
    if (calls.isEmpty()) {
        F_CutList.clear();
        return;
    }
    SpeichernPruefen(true);
    bool alleAusgefuehrt = true;
    // The callback runs for a failed call and shows its error. The flag it clears sends
    // NachVerschiebung down the path of a full refresh, since the displayed places can then no
    // longer be worked out from a complete move.
    Verschieben(*FBTransaction(), FolgenId(), calls, [&alleAusgefuehrt](const DatabaseError& e) {
        alleAusgefuehrt = false;
        FormsHost::current().FBFehlerBehandlung(e, true);
    });
    NachVerschiebung(alleAusgefuehrt);
    // The selection is restored only after the rows have been read again, because their positions
    // in the view are new. The cut list is therefore emptied last.
    SelectCutRows();
    F_CutList.clear();
}

// A move changes the places of the list's rows and, in a list that assigns its times itself,
// their times, which the procedure then gives in the same pass: the start-time pass is left
// out and only places and times are read again, not the whole rows. After a failed call the
// list goes the way of any other change.
void TfrmStartfolgen::NachVerschiebung(bool alleAusgefuehrt)
{
    const int id = FolgenId();
    if (id == 0 || !alleAusgefuehrt) {
        NachAenderung();
        return;
    }
    // The commit goes out without a refresh, and PlaetzeUebernehmen then fetches just the changed
    // columns. If that cannot be done, the second call makes up for it with a full refresh and
    // does not submit again.
    CommitAndRefresh(false, true, QString(), true, false);
    if (!PlaetzeUebernehmen(id))
        CommitAndRefresh(true, false, QString(), false, false);
}

// Returns false when the sets are closed, when another list has become current meanwhile, or when
// the columns could not be taken over; the caller must then read the rows in full. On success the
// header's values are refreshed for this list alone and the display follows.
bool TfrmStartfolgen::PlaetzeUebernehmen(int folgeId)
{
    if (!qry()->isOpen() || !m_qryDetail->isOpen() || FolgenId() != folgeId)
        return false;
    if (!m_qryDetail->refreshColumns(SqlPlaetze, {}, true))
        return false;
    qry()->refreshColumns(SqlKopfStand, {{QStringLiteral("FOLGEN_ID"), folgeId}}, false);
    KopfAnzeigen();
    return true;
}

// Puts a grid and its button bar into one widget. The bar's actions serve the list of lists when
// kopf is true and the rows otherwise, which decides what Delete removes and whether the filter
// menu is offered.
QWidget* TfrmStartfolgen::mitNavigator(DataGrid* grid, RecordSet* set, bool kopf)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid, 1);
    // A tool bar, so that buttons that do not fit go behind its extension arrow.
    auto* bar = new QToolBar(box);
    bar->setObjectName(grid->viewName() + QStringLiteral("Navigator"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [&](const QString& name, const QString& text) {
        QAction* a = bar->addAction(text);
        a->setObjectName(grid->viewName() + name);
        return a;
    };
    QAction* loeschen = action(QStringLiteral("Loeschen"), QStringLiteral("Löschen"));
    QAction* setzen = action(QStringLiteral("LesezeichenSetzen"), QStringLiteral("Lesezeichen setzen"));
    QAction* zum = action(QStringLiteral("ZumLesezeichen"), QStringLiteral("Zum Lesezeichen"));
    zum->setEnabled(false);
    if (kopf) {
        QAction* filter = action(QStringLiteral("Filter"), QStringLiteral("Filter setzen"));
        connect(filter, &QAction::triggered, this, [grid, bar] {
            // exec returns only after the menu has closed, so the menu can live on the stack. It
            // opens at the lower left corner of the bar.
            QMenu menu;
            grid->addLayoutActions(&menu);
            menu.exec(bar->mapToGlobal(QPoint(0, bar->height())));
        });
    }
    layout->addWidget(bar);

    connect(loeschen, &QAction::triggered, this, [this, kopf] {
        UserAction([this, kopf] {
            if (kopf)
                ListeLoeschen();
            else
                ZeileLoeschen();
        });
    });
    // A bookmark is the row's id; the row is found again after any refresh.
    connect(setzen, &QAction::triggered, this, [this, grid, set, zum] {
        if (!set->isOpen() || set->isEmpty())
            return;
        // There is one bookmark per grid, so setting a new one replaces the last. The jump stays
        // disabled until the first bookmark is set, and if the row no longer exists, locate simply
        // has nothing to find.
        m_lesezeichen.insert(grid, set->value(fID));
        zum->setEnabled(true);
    });
    connect(zum, &QAction::triggered, this, [this, grid, set] {
        const QVariant id = m_lesezeichen.value(grid);
        UserAction([set, &id] {
            if (id.isValid() && set->isOpen())
                set->locate(fID, id);
        });
    });
    if (!kopf && grid == m_views[0]) {
        // A group goes only on its own.
        connect(grid->view()->selectionModel(), &QItemSelectionModel::selectionChanged, loeschen,
                [grid, loeschen] {
                    loeschen->setEnabled(grid->view()->selectionModel()->selectedRows().size() < 2);
                });
    }
    return box;
}

// On an error the row's edit is cancelled and AbortOperation stops the change, so the box does not
// go on showing a state that was not stored. On success the post leads to afterPost, which commits
// the check-in without reading the list again.
void TfrmStartfolgen::GemeldetGeaendert(const QVariant& value)
{
    // The entry's check-in is written at once; the row's post commits it with the job.
    try {
        GemeldetSetzen(*FBTransaction(), m_qryDetail->value(QStringLiteral("DATEN_ID")),
                       m_qryDetail->value(fPruefungId), value.toString() == QLatin1String("1"));
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        m_qryDetail->cancel();
        throw AbortOperation();
    }
    m_qryDetail->post();
}

// Hands the kind, the entry and its competition to the callback given to the constructor. Without
// a callback, or outside the rows, nothing happens.
void TfrmStartfolgen::viewDblClick(int viewRow)
{
    DataGrid* grid = ActiveDetailView();
    const int row = viewRow >= 0 ? grid->sourceRowOf(viewRow) : -1;
    if (row < 0 || !m_teilnehmerZeigen)
        return;
    const QVariant pruefung = m_qryDetail->valueAt(row, m_qryDetail->fieldIndex(fPruefungId));
    if (pruefung.isNull() || pruefung.toInt() == 0)
        return; // a pause or prize-giving row
    m_teilnehmerZeigen(Art(), m_qryDetail->valueAt(row, m_qryDetail->fieldIndex(QStringLiteral("DATEN_ID"))),
                       pruefung);
}

// Asks for the column's field name and not its position, since the three grids place the check-in
// column differently.
bool TfrmStartfolgen::aufGemeldet(DataGrid* grid, const QPoint& viewportPos) const
{
    const int column = grid->view()->columnAt(viewportPos.x());
    return column >= 0 && grid->model()->fieldName(column) == fGemeldet;
}

// Finds the moved rows again by id, the part of each entry before the first semicolon. The view is
// searched once per entry because the move has changed the positions. Entries without a usable id
// are skipped, as are rows that are no longer shown, and the rows found are added one by one to
// the cleared selection.
void TfrmStartfolgen::SelectCutRows()
{
    DataGrid* grid = ActiveDetailView();
    QItemSelectionModel* sel = grid->view()->selectionModel();
    sel->clearSelection();
    const int idField = m_qryDetail->fieldIndex(fID);
    for (const QString& entry : F_CutList) {
        const int id = entry.section(QLatin1Char(';'), 0, 0).toInt();
        if (id == 0)
            continue;
        for (int r = 0; r < grid->view()->model()->rowCount(); ++r) {
            const int row = grid->sourceRowOf(r);
            if (row >= 0 && m_qryDetail->valueAt(row, idField).toInt() == id) {
                sel->select(grid->view()->model()->index(r, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
                break;
            }
        }
    }
}

// Returning true keeps an event from the grid, returning false lets the grid handle it as usual. A
// drag passes through three states: a press on a selected row sets FDragStartAllowed, enough
// movement turns that into m_dragging, and the release either drops the rows or counts as a plain
// click.
bool TfrmStartfolgen::eventFilter(QObject* watched, QEvent* event)
{
    // The delete key: a row of the list, or the list itself in the list of lists.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (m_grdKopf && watched == m_grdKopf->view()) {
                UserAction([this] { ListeLoeschen(); });
                return true;
            }
            // The null test is needed because the filters are installed while the grids are still
            // being built one after another.
            for (DataGrid* g : m_views)
                if (g && watched == g->view()) {
                    UserAction([this] { ZeileLoeschen(); });
                    return true;
                }
        }
        return TfrmBasisFensterData3TabControl::eventFilter(watched, event);
    }
    DataGrid* grid = nullptr;
    for (DataGrid* g : m_views)
        if (g && watched == g->view()->viewport())
            grid = g;
    if (!grid)
        return TfrmBasisFensterData3TabControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Both flags are reset before any of the early returns, so a press that is swallowed or
        // passed on cannot leave an old drag behind for the following move or release.
        FDragStartAllowed = false;
        m_dragging = false;
        // While a change job is handed round, its refresh may read the rows again: no click
        // may start a drag or open a window on a row that is about to change.
        if (FormsHost::current().SendJobInArbeit())
            return true;
        const QPoint pos = me->position().toPoint();
        // The check-in box takes its clicks itself.
        if (aufGemeldet(grid, pos))
            return false;
        const int r = viewRowAt(grid, pos);
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (me->button() == Qt::LeftButton)
                UserAction([this, r] { viewDblClick(r); });
            return true;
        }
        // Only a row that is already selected can start a drag, and only without modifier keys.
        // With a modifier, or on an unselected row, the press goes to the view, which extends or
        // changes the selection as usual.
        const bool onSelected =
            r >= 0 && grid->view()->selectionModel()->isRowSelected(r, grid->view()->rootIndex());
        if (onSelected && (me->button() == Qt::LeftButton || me->button() == Qt::RightButton) &&
            me->modifiers() == Qt::NoModifier) {
            FDragStartAllowed = true;
            FDragStartPos = pos;
            CutListeAufbauen(grid);
            // If the view received this press, it would reduce a selection of several rows to the
            // one clicked before the drag could begin.
            return true; // the selection stays for the drag
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragging)
            return true;
        if (!FDragStartAllowed)
            return false;
        const QPoint d = me->position().toPoint() - FDragStartPos;
        // A small movement still counts as a click: 5 pixels in both directions do not start the
        // drag, 6 in one direction do. If no button is held by then, the chance of a drag lapses
        // without one starting.
        if (qAbs(d.x()) > 5 || qAbs(d.y()) > 5) {
            FDragStartAllowed = false;
            if (me->buttons() & (Qt::LeftButton | Qt::RightButton)) {
                m_dragging = true;
                grid->view()->viewport()->setCursor(Qt::DragMoveCursor);
            }
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragging) {
            // The state is cleared before the drop runs, so that mouse events handled in the
            // meantime no longer find a drag. The cut list is emptied afterwards as well, for
            // drops that end before MoveCutRows does it.
            m_dragging = false;
            grid->view()->viewport()->unsetCursor();
            const int r = viewRowAt(grid, me->position().toPoint());
            UserAction([this, r] { DropAuf(r); });
            F_CutList.clear();
            return true;
        }
        if (FDragStartAllowed) {
            // A click without a drag on a selected row makes it the only selected one, and the
            // clicked cell the current one, so that typing goes into it as after any click.
            FDragStartAllowed = false;
            F_CutList.clear();
            const QModelIndex cell = grid->view()->indexAt(me->position().toPoint());
            if (cell.isValid())
                grid->view()->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
            return true;
        }
        return false;
    }
    default:
        return TfrmBasisFensterData3TabControl::eventFilter(watched, event);
    }
}

// --- Printing ---

bool TfrmStartfolgen::BerichtVorbereiten()
{
    if (FolgenId() == 0 || !TfrmBasisFensterData3TabControl::BerichtVorbereiten())
        return false;
    report().setDocumentName(qry()->value(QStringLiteral("TITEL")).toString());
    return true;
}

// Fills the report with three sources: the header as a single row, the start list, and the
// line-ups as a detail list under it. Earlier data is cleared first.
void TfrmStartfolgen::BerichtDaten()
{
    Report& r = report();
    r.clearData();
    const RecordSet* q = qry();
    auto flag = [q](const QString& f) { return q->value(f).toString() == QLatin1String("1"); };
    ReportData kopf;
    kopf.fields = {QStringLiteral("Titel"),
                   QStringLiteral("Veranstalter"),
                   QStringLiteral("Prüfungen"),
                   QStringLiteral("Datum"),
                   QStringLiteral("Leistungsklassen"),
                   QStringLiteral("In der Prüfung"),
                   QStringLiteral("Durchgang"),
                   QStringLiteral("Beginn"),
                   QStringLiteral("Zeit ausdrucken"),
                   QStringLiteral("Voltigierer ausdrucken"),
                   QStringLiteral("Richter ausdrucken")};
    // The values are matched to the field names by position alone, so a new field must be entered
    // at the same place in both lists.
    kopf.rows << QStringList{
        q->value(QStringLiteral("TITEL")).toString(), q->value(QStringLiteral("VERANSTALTER")).toString(),
        q->value(QStringLiteral("PRUEFUNGEN")).toString(),
        // A list without a chosen day prints no day.
        q->value(QStringLiteral("DATEVALUE")).isNull() ? QString()
                                                       : q->value(QStringLiteral("DATUM")).toString(),
        q->value(QStringLiteral("LEISTUNGSKLASSEN")).toString(),
        q->value(QStringLiteral("INDERPRUEFUNG")).toString(),
        q->value(QStringLiteral("DURCHGANG")).toString(),
        q->value(QStringLiteral("BEGINN")).toTime().toString(QStringLiteral("HH:mm")),
        q->value(QStringLiteral("ZEITDRUCKEN")).toString(),
        q->value(QStringLiteral("VOLTISDRUCKEN")).toString(),
        q->value(QStringLiteral("RICHTERDRUCKEN")).toString()};
    r.setDataSource(QStringLiteral("Kopfdaten"), kopf);
    QList<QPair<QString, QString>> kopfFelder;
    for (const QString& f : kopf.fields)
        kopfFelder << qMakePair(f, f);
    r.setOfferedFields(QStringLiteral("Kopfdaten"), kopfFelder);
    // The rows in start order, every column and calculated field, the field titles of the kind.
    ReportData liste = ActiveDetailView()->reportData();
    // The designer offers the fields of the rows that belong to the kind, and the aliases.
    QList<QPair<QString, QString>> zeilenFelder;
    for (const Field& f : m_qryDetail->fields())
        if (ImDesignerAngeboten(Art(), f.name()))
            zeilenFelder << qMakePair(f.name(), DesignerTitel(Art(), f.name(), f.displayLabel()));
    // Offers an existing column under a second name by appending a copy to the end of each row. If
    // the column has index 3 and there are 40 fields, the new name becomes the 41st and each row
    // gets its value number 3 once more. Names and values stay aligned as long as each row has as
    // many values as there are fields. A missing column is passed over without an alias.
    auto alias = [&liste, &zeilenFelder](const QString& field, const QString& name) {
        const qsizetype i = liste.fields.indexOf(field);
        if (i < 0)
            return;
        liste.fields << name;
        zeilenFelder << qMakePair(name, name);
        for (QStringList& row : liste.rows)
            row << row.value(i);
    };
    // The same name cell is offered under the title that suits the kind, so the aliases must be
    // added before the list is handed over as a data source.
    alias(Art() == 1 ? QStringLiteral("CalcGruppe") : QStringLiteral("CalcVerein"),
          Art() == 1 ? QStringLiteral("Gruppe") : QStringLiteral("Verein"));
    alias(QStringLiteral("NAME"),
          Art() == 2 ? QStringLiteral("Voltigierer") : QStringLiteral("1. Voltigierer"));
    for (int i = 1; i <= 12; ++i)
        alias(QStringLiteral("Volti%1").arg(i), QStringLiteral("%1. Voltigierer").arg(i));
    for (const char c : {'A', 'B', 'C', 'D', 'E', 'F'})
        alias(QStringLiteral("RICHTER") + QLatin1Char(c), QStringLiteral("Richter ") + QLatin1Char(c));
    alias(QStringLiteral("RICHTERANZAHL"), QStringLiteral("Anzahl der Richter"));
    r.setDataSource(QStringLiteral("Starterliste"), liste);
    r.setOfferedFields(QStringLiteral("Starterliste"), zeilenFelder);
    // A group's line-up as a list under its row, one vaulter a line.
    ReportData voltis{{QStringLiteral("ZEILE"), QStringLiteral("POS"), QStringLiteral("NAME")}, {}};
    const qsizetype id = liste.fields.indexOf(QStringLiteral("ID"));
    for (const QStringList& row : std::as_const(liste.rows))
        for (int i = 1; i <= 12; ++i) {
            // Looks up the column by its original name, which the aliases have left in place.
            // Empty positions give no line, and the others keep their numbers: with position 3
            // empty, the lines read 1, 2, 4.
            const qsizetype f = liste.fields.indexOf(QStringLiteral("Volti%1").arg(i));
            if (f >= 0 && !row.value(f).trimmed().isEmpty())
                voltis.rows << QStringList{row.value(id), QString::number(i), row.value(f)};
        }
    r.setDataSource(QStringLiteral("Voltis"), voltis);
    // Links the two sources: a line-up line belongs to the row whose ID equals its ZEILE.
    r.setDetail(QStringLiteral("Starterliste"), QStringLiteral("Voltis"), QStringLiteral("ID"),
                QStringLiteral("ZEILE"));
    // The list's print options, where "1" means on, switch the matching template objects on or
    // off. A template need not contain them all, so each is looked for first.
    for (const auto& [object, on] :
         {std::pair{QStringLiteral("pplblStartzeit"), flag(QStringLiteral("ZEITDRUCKEN"))},
          std::pair{QStringLiteral("pplblVoltigierer"), flag(QStringLiteral("VOLTISDRUCKEN"))},
          std::pair{QStringLiteral("pplblRichter"), flag(QStringLiteral("RICHTERDRUCKEN"))}})
        if (r.hasObject(object))
            r.setObjectVisible(object, on);
}
