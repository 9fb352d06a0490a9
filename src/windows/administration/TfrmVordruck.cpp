/*
 * Lists entries in three grids, one for each kind (group, single, double), previews the judging
 * sheets of one selected entry and prints those of a whole selection. The main query holds the
 * entries; m_qryDruck hangs on it as a detail query and yields the judge records of the current
 * entry. SeitenDesEintrags turns these into HTML pages, so both preview and print first move the
 * main query to the wanted row. A selection change starts a timer, and the preview is built when
 * it runs out. Printing stores the GEDRUCKT flag entry by entry, and Space or a click on a check
 * box changes the flags by hand.
 */
#include "windows/administration/TfrmVordruck.h"

#include "administration/Vordruck.h"
#include "common/CommonRoutines.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/ReportTemplate.h"
#include "scoring/VordruckSeite.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Vordruck;

const QString TfrmVordruck::Caption = QStringLiteral("Bewertungsbogenvordruck");

namespace {
const QString fGedruckt = QStringLiteral("GEDRUCKT");
const QString fGemeldet = QStringLiteral("GEMELDET");

// The rows of a set as report data: each name once (the first column of a name wins), with
// the display texts of the fields.
ReportData alsDaten(const RecordSet& set, const QList<int>& rows)
{
    ReportData d;
    // Source index of each column kept, in the same order as d.fields, so the texts collected
    // below line up with their names.
    QList<int> columns;
    QSet<QString> seen;
    const auto& fields = set.fields();
    for (int f = 0; f < fields.size(); ++f) {
        const QString name = fields[f].name();
        // Names are compared without regard to case, so "Name" and "NAME" count as one column and
        // the later one is dropped.
        if (seen.contains(name.toUpper()))
            continue;
        seen.insert(name.toUpper());
        d.fields << name;
        columns << f;
    }
    for (int row : rows) {
        QStringList texts;
        for (int f : columns)
            texts << fields[f].displayText(set.valueAt(row, f));
        d.rows << texts;
    }
    return d;
}
} // namespace

// Sets up both queries and their fields first, then the grids that show them, then the preview,
// and runs FormCreate last, when everything it may touch exists.
TfrmVordruck::TfrmVordruck(QWidget* parent, bool startnrProPruefung, TeilnehmerZeigen teilnehmerZeigen,
                           std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3TabControl(parent, DataJob::Vordruck, WindowKind::PrePrint,
                                      std::move(transaction)),
      m_startnrProPruefung(startnrProPruefung), m_teilnehmerZeigen(std::move(teilnehmerZeigen)),
      m_qryDruck(new RecordSet(FBTransaction(), this))
{
    setObjectName(QStringLiteral("frmVordruck"));
    setWindowTitle(Caption);
    MitDrucken = true;
    setTips({QStringLiteral(
                 "Wenn Sie einen einzelnen Teilnehmer auswählen, erhalten Sie rechts jeweils eine Vorschau "
                 "von dem Bewertungsbogen. Sobald Sie mehrere Teilnehmer auswählen, ist eine Vorschau nicht "
                 "mehr möglich."),
             QStringLiteral(
                 "Um mehrere Teilnehmer auszuwählen, halten Sie die Strg-Taste gedrückt und klicken Sie mit "
                 "der Maus auf die gewünschten Teilnehmer."),
             QStringLiteral(
                 "In der Vorschau können Sie über die 3 Schaltflächen am oberen Rand die Darstellungsgröße "
                 "verändern."),
             QStringLiteral(
                 "Um das Vorschau-Fenster größer zu ziehen, können Sie den Trenner links neben der Vorschau "
                 "mit der Maus verschieben.")});
    // Kept as a replaceable function: DruckenAuf calls whatever is stored here and treats an empty
    // function like a cancelled dialog.
    DruckerWahl = [this](QPrinter& printer) {
        QPrintDialog dlg(&printer, this);
        return dlg.exec() == QDialog::Accepted;
    };

    UserAction([this] {
        // A short transaction of its own, apart from the window's. It is ended by rollback because
        // it serves just to read this one setting.
        const auto tx = FormsHost::current().NewTransaction();
        tx->startTransaction();
        blDurchgangRelevant = DurchgangRelevant(*tx);
        tx->rollback();
    });

    RecordSet* q = qry();
    q->setSql(SqlEintraege(m_startnrProPruefung));
    q->setUpdatingTable(QStringLiteral("NOTEN"));
    // An entry is identified by both ids together; the double click and the detail query use the
    // same pair.
    q->setKeyFields(QStringLiteral("DATEN_ID;PRUEFUNG_ID"));
    // The query shows many columns, but just these two flags are written back to NOTEN.
    q->setUpdateColumns({fGedruckt, fGemeldet});
    // Umschalten and Drucken set a flag without calling edit() first and rely on this.
    q->setAutoEdit(true);
    const QMap<QString, QString> jaNein = {{QStringLiteral("1"), QStringLiteral("Ja")},
                                           {QStringLiteral("0"), QStringLiteral("Nein")}};
    // Both flags are check boxes in the grid; a tick is saved at once. The post waits for the
    // event loop, so code that sets a flag and posts itself (the print run) is not disturbed.
    const auto gleichSpeichern = [this](const QVariant&) {
        // By the time this runs, the code that set the flag may have posted already, hence the
        // isEditing test. With the window as context object, Qt drops the call if the window is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            UserAction([this] {
                if (qry()->isEditing())
                    qry()->post();
            });
        });
    };
    // Stored as "1" and "0", shown as Ja and Nein. Umschalten and Drucken write the same two
    // strings.
    for (const auto& [field, label] :
         {std::pair{fGemeldet, QStringLiteral("Gemeldet")}, std::pair{fGedruckt, QStringLiteral("Gedruckt")}})
        q->fieldDef(field)
            .setDisplayLabel(label)
            .setDisplayValues(jaNein)
            .setCheckValues(QStringLiteral("1"), QStringLiteral("0"))
            .setOnChange(gleichSpeichern);
    q->fieldDef(QStringLiteral("NUMMER"), QMetaType::Int).setDisplayLabel(QStringLiteral("Nr."));
    q->fieldDef(QStringLiteral("DURCHGANG"), QMetaType::Int).setDisplayLabel(QStringLiteral("Dg."));
    q->fieldDef(QStringLiteral("DATUM"), QMetaType::QDate).setDisplayLabel(QStringLiteral("Datum"));
    q->fieldDef(QStringLiteral("STARTPLATZ"), QMetaType::Int).setDisplayLabel(QStringLiteral("Startpl."));
    q->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein"));
    q->fieldDef(QStringLiteral("VEREIN2")).setDisplayLabel(QStringLiteral("Verein (2. Voltigierer)"));
    q->fieldDef(QStringLiteral("GRUPPE")).setDisplayLabel(QStringLiteral("Gruppe"));
    q->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name"));
    q->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    q->fieldDef(QStringLiteral("NAME2")).setDisplayLabel(QStringLiteral("Name (2. Voltigierer)"));
    q->fieldDef(QStringLiteral("VORNAME2")).setDisplayLabel(QStringLiteral("Vorname (2. Voltigierer)"));
    q->fieldDef(QStringLiteral("GEBJAHR")).setDisplayLabel(QStringLiteral("Jahrgang"));
    q->fieldDef(QStringLiteral("GESCHLECHT")).setDisplayLabel(QStringLiteral("Damen / Herren"));
    q->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Startnr."))
        .setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(QStringLiteral("LK")).setDisplayLabel(QStringLiteral("Klasse"));
    q->fieldDef(QStringLiteral("LONGE")).setDisplayLabel(QStringLiteral("Longe"));
    q->fieldDef(QStringLiteral("PFERDENAME")).setDisplayLabel(QStringLiteral("Pferd"));
    q->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Kopfnr."))
        .setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(QStringLiteral("ANSPRECHPARTNER")).setDisplayLabel(QStringLiteral("Ansprechpartner"));
    q->fieldDef(QStringLiteral("HANDY")).setDisplayLabel(QStringLiteral("Handy"));
    q->fieldDef(QStringLiteral("TELEFON")).setDisplayLabel(QStringLiteral("Telefon"));
    q->fieldDef(QStringLiteral("EMAIL")).setDisplayLabel(QStringLiteral("E-Mail"));
    q->fieldDef(QStringLiteral("LANDESVERBAND")).setDisplayLabel(QStringLiteral("Landesverband"));
    // The title text that the grids group by. blDurchgangRelevant is read when the value is
    // calculated, not captured here.
    q->addCalculatedField(QStringLiteral("Pruefung"), QMetaType::QString, [this](const RecordSet& s) {
         return QVariant(PruefungTitel(s.value(QStringLiteral("NUMMER")),
                                       s.value(QStringLiteral("DURCHGANG")),
                                       s.value(QStringLiteral("TITEL")).toString(), blDurchgangRelevant));
     }).setDisplayLabel(QStringLiteral("Prüfung"));

    // The judge records of the current entry.
    m_qryDruck->setObjectName(QStringLiteral("qryDruck"));
    m_qryDruck->setSql(SqlDruck(m_startnrProPruefung));
    m_qryDruck->setAutoEdit(false);
    // Ties the detail query to the entry's key pair, so moving the main query to another row
    // brings up that entry's judge records. SeitenDesEintrags depends on it.
    m_qryDruck->setMaster(q, {{QStringLiteral("Pruefung_ID"), QStringLiteral("PRUEFUNG_ID")},
                              {QStringLiteral("Daten_ID"), QStringLiteral("DATEN_ID")}});
    m_qryDruck->addCalculatedField(
        QStringLiteral("CalcFaktorAbzug"), QMetaType::QString, [](const RecordSet& s) {
            return QVariant(CalcFaktorAbzug(s.value(QStringLiteral("PFLICHT_ANTEIL")),
                                            s.value(QStringLiteral("END_FAKTOR"))));
        });
    // Joins the pairs V1/N1 to V12/N12 into Volti1 to Volti12. Trimming removes the blank that is
    // left when one half is empty, and gives an empty text when both are. The number is captured
    // by value because the loop variable is gone when the field is calculated.
    for (int i = 1; i <= 12; ++i)
        m_qryDruck->addCalculatedField(
            QStringLiteral("Volti%1").arg(i), QMetaType::QString, [i](const RecordSet& s) {
                return QVariant((s.value(QStringLiteral("V%1").arg(i)).toString() + QLatin1Char(' ') +
                                 s.value(QStringLiteral("N%1").arg(i)).toString())
                                    .trimmed());
            });
    RegisterQuery(m_qryDruck, FDetailQueries);

    // Grid, splitter, preview.
    m_viewStack = new QStackedWidget;
    m_viewStack->setObjectName(QStringLiteral("grd"));
    // Pages are added in the order 1, 2, 3, so kind n sits at stack index n - 1, which is what
    // ArtAnwenden selects.
    for (int art = 1; art <= 3; ++art)
        m_viewStack->addWidget(baueView(art));
    auto* vorschau = new QWidget;
    vorschau->setObjectName(QStringLiteral("pnlVorschau"));
    auto* vl = new QVBoxLayout(vorschau);
    vl->setContentsMargins(0, 0, 0, 0);
    auto* knoepfe = new QHBoxLayout;
    auto knopf = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, vorschau);
        b->setObjectName(name);
        knoepfe->addWidget(b);
        return b;
    };
    QPushButton* b100 = knopf(QStringLiteral("btn100"), QStringLiteral("100%"));
    QPushButton* bBreite = knopf(QStringLiteral("btnSeitenbreite"), QStringLiteral("Seitenbreite"));
    QPushButton* bGanz = knopf(QStringLiteral("btnGanzeSeite"), QStringLiteral("Ganze Seite"));
    QPushButton* bVor = knopf(QStringLiteral("btnVorherige"), QStringLiteral("Vorherige"));
    QPushButton* bNach = knopf(QStringLiteral("btnNaechste"), QStringLiteral("Nächste"));
    knoepfe->addStretch(1);
    // The three size buttons behave like radio buttons. The two paging buttons have the same
    // parent but are not auto-exclusive, so they stay out of the group.
    for (QPushButton* b : {b100, bBreite, bGanz}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    bGanz->setChecked(true);
    m_vorschau = new QTextBrowser(vorschau);
    m_vorschau->setObjectName(QStringLiteral("ppViewer"));
    vl->addLayout(knoepfe);
    vl->addWidget(m_vorschau, 1);
    // Changes the default font size around a base of 9 points: "100%" gives 12, "Seitenbreite" 10
    // and "Ganze Seite" 8. Sizes below 4 are raised to 4.
    auto zoom = [this](int steps) {
        QFont f = m_vorschau->document()->defaultFont();
        f.setPointSize(qMax(4, 9 + steps));
        m_vorschau->document()->setDefaultFont(f);
    };
    connect(b100, &QPushButton::clicked, this, [zoom] { zoom(3); });
    connect(bBreite, &QPushButton::clicked, this, [zoom] { zoom(1); });
    connect(bGanz, &QPushButton::clicked, this, [zoom] { zoom(-1); });
    connect(bVor, &QPushButton::clicked, this, [this] {
        // Stops at the first page; the button below stops at the last and also does nothing when
        // there are no pages, since 0 + 1 is not less than 0.
        if (m_vorschauSeite > 0) {
            --m_vorschauSeite;
            VorschauZeigen();
        }
    });
    connect(bNach, &QPushButton::clicked, this, [this] {
        if (m_vorschauSeite + 1 < m_vorschauSeiten.size()) {
            ++m_vorschauSeite;
            VorschauZeigen();
        }
    });

    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("Splitter"));
    split->addWidget(m_viewStack);
    split->addWidget(vorschau);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tc());
    layout->addWidget(split, 1);

    m_tiPreview.setSingleShot(true);
    // Each selection change restarts the half second, so dragging or stepping through the list
    // builds one preview at the end instead of one per row.
    m_tiPreview.setInterval(500);
    connect(&m_tiPreview, &QTimer::timeout, this, [this] { tiPreviewTimer(); });

    resize(1200, 700);
    FormCreate();
    // Keeps the preview roughly in the proportions of an upright A4 page: a height of 700 gives a
    // minimum width of 500, while 450 would give 321 and is raised to 360.
    vorschau->setMinimumWidth(qMax(360, qRound(vorschau->height() / 1.4)));
}

// The detail query is a child object that Qt deletes after this body and the window's own members
// are gone. Its handlers are dropped here so that none of them runs on a half-destroyed window.
TfrmVordruck::~TfrmVordruck()
{
    m_tiPreview.stop();
    m_qryDruck->events = {};
}

// Builds the grid for one kind: 1 group, 2 single, 3 double. Each consists of its own columns, a
// common tail and the grouping column, and the result is stored in m_views, where ActiveView finds
// it.
DataGrid* TfrmVordruck::baueView(int art)
{
    static const QStringList names = {QStringLiteral("viewGruppe"), QStringLiteral("viewEinzel"),
                                      QStringLiteral("viewDoppel")};
    auto* grid = new DataGrid(qry(), names[art - 1]);
    QStringList cols;
    // Columns that are part of the grid but start out hidden. The list repeats the tail below, so
    // a column added there stays visible unless it is added here too.
    QStringList hidden = {QStringLiteral("NUMMER"),          QStringLiteral("DURCHGANG"),
                          QStringLiteral("DATUM"),           QStringLiteral("LK"),
                          QStringLiteral("LONGE"),           QStringLiteral("KOPFNUMMER"),
                          QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"),
                          QStringLiteral("TELEFON"),         QStringLiteral("EMAIL"),
                          QStringLiteral("LANDESVERBAND")};
    const QStringList tail = {QStringLiteral("NUMMER"),          QStringLiteral("DURCHGANG"),
                              QStringLiteral("DATUM"),           QStringLiteral("LK"),
                              QStringLiteral("LONGE"),           QStringLiteral("KOPFNUMMER"),
                              QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"),
                              QStringLiteral("TELEFON"),         QStringLiteral("EMAIL"),
                              QStringLiteral("LANDESVERBAND")};
    switch (art) {
    case 1:
        cols = {QStringLiteral("STARTPLATZ"),
                QStringLiteral("VEREIN"),
                QStringLiteral("GRUPPE"),
                QStringLiteral("PFERDENAME"),
                fGemeldet,
                fGedruckt};
        break;
    case 2:
        cols = {QStringLiteral("STARTPLATZ"),
                QStringLiteral("VEREIN"),
                QStringLiteral("NAME"),
                QStringLiteral("VORNAME"),
                QStringLiteral("STARTNR"),
                QStringLiteral("PFERDENAME"),
                fGemeldet,
                fGedruckt,
                QStringLiteral("GEBJAHR"),
                QStringLiteral("GESCHLECHT")};
        // These two belong to the single view alone, so they join the hidden list only in this
        // case.
        hidden << QStringLiteral("GEBJAHR") << QStringLiteral("GESCHLECHT");
        break;
    default:
        cols = {QStringLiteral("STARTPLATZ"),
                QStringLiteral("VEREIN"),
                QStringLiteral("NAME"),
                QStringLiteral("VORNAME"),
                QStringLiteral("VEREIN2"),
                QStringLiteral("NAME2"),
                QStringLiteral("VORNAME2"),
                QStringLiteral("STARTNR"),
                QStringLiteral("PFERDENAME"),
                fGemeldet,
                fGedruckt};
        break;
    }
    grid->setColumns(cols + tail + QStringList{QStringLiteral("Pruefung")});
    // Goes by field name because the position of a column differs between the three views.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (hidden.contains(grid->model()->fieldName(c)) ||
            grid->model()->fieldName(c) == QLatin1String("Pruefung"))
            grid->view()->setColumnHidden(c, true);
    // The exam title forms the groups, which is why its own column was hidden above; within the
    // view the entries are sorted by starting place.
    grid->setGroupFields({QStringLiteral("Pruefung")});
    grid->sortBy(QStringLiteral("STARTPLATZ"));
    QTableView* v = grid->view();
    // No cell opens for typing; the flags are changed through their check boxes or by Space in
    // eventFilter.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->installEventFilter(this);
    // Restarts the delay even when it is already running, so the preview follows the last change.
    connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_tiPreview.start(); });
    // A double click on an entry opens the participants window on it; the check boxes take
    // their clicks themselves.
    connect(grid, &DataGrid::cellDoubleClicked, this, [this](int row, const QString& field) {
        if (field == fGedruckt || field == fGemeldet || !m_teilnehmerZeigen)
            return;
        // The row number is used directly on the query, so values come from the clicked row,
        // whichever row is current. Without both ids the entry could not be found and nothing is
        // opened.
        const QVariant daten = qry()->valueAt(row, qry()->fieldIndex(QStringLiteral("DATEN_ID")));
        const QVariant pruefung = qry()->valueAt(row, qry()->fieldIndex(QStringLiteral("PRUEFUNG_ID")));
        if (!daten.isNull() && !pruefung.isNull())
            m_teilnehmerZeigen(Art(), daten, pruefung);
    });
    m_views[art - 1] = grid;
    return grid;
}

// Relies on Art() being 1 to 3, since it is used as an index without a check.
DataGrid* TfrmVordruck::ActiveView() const
{
    return m_views[Art() - 1];
}

// Brings the visible page and the grid known to the base class to the selected kind together;
// changing one alone would leave commands working on a hidden grid.
void TfrmVordruck::ArtAnwenden()
{
    m_viewStack->setCurrentIndex(Art() - 1);
    MyGrid = ActiveView();
}

void TfrmVordruck::qryAfterOpen()
{
    TfrmBasisFensterData3TabControl::qryAfterOpen();
    // An empty result has no first row to go to.
    if (!qry()->isEmpty())
        qry()->first();
}

// Gives the row numbers in the query, not in the view, because sorting and grouping make the two
// differ. View rows without a record map to a negative number and are left out, and a record is
// listed once.
QList<int> TfrmVordruck::AusgewaehlteZeilen() const
{
    QList<int> rows;
    const DataGrid* grid = ActiveView();
    for (const QModelIndex& index : grid->view()->selectionModel()->selectedRows()) {
        const int row = grid->sourceRowOf(index.row());
        if (row >= 0 && !rows.contains(row))
            rows << row;
    }
    return rows;
}

// Anything other than "1", an empty flag included, turns into "1". The change is posted at once,
// so the delayed save started by the field's handler finds nothing left to do.
void TfrmVordruck::Umschalten(const QString& field)
{
    if (!qry()->isOpen() || qry()->isEmpty())
        return;
    qry()->setValue(field, qry()->value(field).toString() == QLatin1String("1") ? QStringLiteral("0")
                                                                                : QStringLiteral("1"));
    qry()->post();
}

// Renders one HTML text per judge record of the current entry, in the order of the detail query.
// The caller must have moved the main query to the entry before. The shared report object is
// reused, so its pages and template are replaced.
QStringList TfrmVordruck::SeitenDesEintrags()
{
    // An entry without judge records yields an empty list: the preview stays blank and the print
    // run skips the entry.
    if (!m_qryDruck->isOpen() || m_qryDruck->isEmpty())
        return {};
    const QString datei = VorlageDatei(AppPath() + QStringLiteral("Templates"),
                                       m_qryDruck->value(QStringLiteral("VORDRUCK")).toString());
    // The preview catches this and stays blank, whereas Drucken does not catch it and the run ends
    // there.
    if (datei.isEmpty())
        throw ReportTemplateError("Der Bewertungsbogen nennt keine Vorlage für den Vordruck.");
    Report& r = report();
    r.setPages({});
    r.loadTemplate(datei);
    // Not each template needs to have a footer object, so it is looked for before its text is set.
    if (r.hasObject(QString::fromLatin1(Report::FooterObjectName)))
        r.setObjectText(QString::fromLatin1(Report::FooterObjectName), Report::FooterLine());
    // The catalogue's columns also when the sheet has none: the template names them all the same.
    ReportData katalog;
    // Read once before the loop, as the same catalogue serves the sheets of all judges of the
    // entry.
    const QueryResult k = FBTransaction()->select(
        SqlKatalog, {{QStringLiteral("KATALOG_ID"), m_qryDruck->value(QStringLiteral("KATALOG_ID"))}});
    for (const QueryColumn& c : k.columns)
        katalog.fields << c.name;
    for (const QVariantList& row : k.rows) {
        QStringList texts;
        for (const QVariant& v : row)
            texts << v.toString();
        katalog.rows << texts;
    }
    QStringList pages;
    for (int row = 0; row < m_qryDruck->rowCount(); ++row) {
        // The template stays loaded across judges, but the data must go, or tables set for the
        // previous judge could show up on this sheet.
        r.clearData();
        // Reads from the judge record of this pass without moving the detail query's current row.
        auto at = [&](const QString& f) { return m_qryDruck->valueAt(row, m_qryDruck->fieldIndex(f)); };
        // What this judge's position writes: its parts, the compulsory table, the line-up.
        const VordruckSeite seite(at, at(QStringLiteral("RICHTER")).toInt(), Art());
        ReportData druck = alsDaten(*m_qryDruck, {row});
        // Name and value are appended in step. druck was built from exactly one row, so first()
        // exists and its texts stay in line with the fields.
        for (const auto& [feld, wert] : seite.Zusatzfelder()) {
            druck.fields << feld;
            druck.rows.first() << wert;
        }
        druck.flags = VordruckSeite::Zusatzflags();
        r.setDataSource(QStringLiteral("plDruck"), druck);
        r.setDataSource(QStringLiteral("plKatalog"), katalog);
        for (const auto& [quelle, tabelle] : seite.Datenquellen())
            r.setDataSource(quelle, ReportData{tabelle.felder, tabelle.zeilen, tabelle.flags});
        Richterdaten d;
        d.richterAnzahl = at(QStringLiteral("RICHTERANZAHL")).toInt();
        d.pferderichter = at(QStringLiteral("PFERDERICHTER")).toInt();
        // Reads the six fields PFERDERICHTERA to PFERDERICHTERF: i = 0 gives the letter A, i = 5
        // the letter F.
        for (int i = 0; i < 6; ++i)
            d.pferderichterFlags[i] = at(QStringLiteral("PFERDERICHTER") + QChar(u'A' + i)).toString();
        d.block = at(QStringLiteral("BLOCK"));
        d.gruppen = Art() == 1;
        // Both true and false are applied, because the same loaded template serves one judge after
        // another and an object hidden for one may be needed for the next. Objects that the
        // template lacks are passed over.
        const QMap<QString, bool> sichtbar = Sichtbarkeit(d);
        for (auto it = sichtbar.begin(); it != sichtbar.end(); ++it)
            if (r.hasObject(it.key()))
                r.setObjectVisible(it.key(), it.value());
        pages << r.renderHtml();
    }
    return pages;
}

// Builds the preview for a single selected entry; with none or several selected it ends up empty.
void TfrmVordruck::tiPreviewTimer()
{
    m_tiPreview.stop();
    // Cleared before anything can fail, so the pages of the entry shown before do not remain.
    m_vorschauSeiten.clear();
    m_vorschauSeite = 0;
    const QList<int> rows = AusgewaehlteZeilen();
    if (rows.size() == 1) {
        try {
            // Moving the main query also switches the judge records. The move is skipped when the
            // row is already current.
            if (qry()->recNo() != rows.first())
                qry()->moveTo(rows.first());
            m_vorschauSeiten = SeitenDesEintrags();
        }
        catch (const std::exception&) {
            // A sheet without a usable template shows no preview.
            m_vorschauSeiten.clear();
        }
    }
    VorschauZeigen();
}

void TfrmVordruck::VorschauZeigen()
{
    if (m_vorschauSeiten.isEmpty())
        m_vorschau->clear();
    else
        m_vorschau->setHtml(m_vorschauSeiten.value(m_vorschauSeite));
}

void TfrmVordruck::DruckenAuf(Report::Device)
{
    // Pending changes are dealt with before the dialog opens, because printing moves the main
    // query from row to row.
    SpeichernPruefen(false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The two calls bracket the printer dialog and must stay paired, so the second one comes
    // before the early return.
    Report::notifyModal(true);
    const bool chosen = DruckerWahl && DruckerWahl(printer);
    Report::notifyModal(false);
    if (!chosen)
        return;
    Drucken(printer);
}

// Prints the selected entries one after another, each as a document of its own, and stores the
// printed flag right after each one. A lock conflict while flagging stops the run with a message
// that names the entries.
void TfrmVordruck::Drucken(QPrinter& printer)
{
    // The selection is taken once up front, since the loop itself moves the query and posts
    // changes.
    const QList<int> rows = AusgewaehlteZeilen();
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    // Keeps the name as chosen. The numbered names are built from it, not from the printer's
    // current name, which changes during the loop.
    const QString pdfName = printer.outputFileName();
    QStringList markiert;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Brings up the entry's judge records, from which the pages, the title and most of the
        // names below are read.
        qry()->moveTo(rows[i]);
        const QStringList pages = SeitenDesEintrags();
        QString name;
        const QString titel =
            m_qryDruck->isEmpty() ? QString() : m_qryDruck->value(QStringLiteral("TITEL")).toString();
        // The name ends up in the document name and in the lock message. Groups take it from the
        // entry, singles and doubles from the judge record.
        switch (Art()) {
        case 1:
            name = qry()->value(QStringLiteral("GRUPPE")).toString();
            break;
        case 2:
            name = m_qryDruck->value(QStringLiteral("DRUCKNAME")).toString();
            break;
        default:
            name = m_qryDruck->value(QStringLiteral("DRUCKNAME1")).toString() + QStringLiteral(" / ") +
                   m_qryDruck->value(QStringLiteral("NAME2")).toString();
            break;
        }
        // Nothing was printed, so the entry is not flagged either.
        if (pages.isEmpty())
            continue;
        Report& r = report();
        r.setPages(pages);
        r.setDocumentName(titel + QStringLiteral(" - ") + name);
        // Into a file every entry goes to a file of its own, so none overwrites the one before.
        if (pdf && i > 0) {
            // With "bogen.pdf" chosen, the first entry keeps that name and the next ones become
            // "bogen-2.pdf" and "bogen-3.pdf". The number is the place in the selection, so a
            // skipped entry leaves a gap.
            QString base = pdfName;
            if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                base.chop(4);
            printer.setOutputFileName(base + QStringLiteral("-%1.pdf").arg(i + 1));
        }
        r.print(printer);
        r.setPages({});

        // Flag it as printed; a lock held elsewhere ends the run and says what was done.
        bool gesperrt = false;
        // The query's own error handler is set aside for this one post and put back below. The
        // replacement holds a reference to a variable of this pass and must not stay installed
        // beyond it.
        const auto handler = qry()->events.onError;
        qry()->events.onError = [&gesperrt](const DatabaseError& e, RecordSet::Operation) {
            // A lock conflict is just noted here and reported after the loop step with the names;
            // other database errors are shown at once.
            gesperrt = e.isLockConflict();
            if (!gesperrt)
                FormsHost::current().FBFehlerBehandlung(e, true);
            return RecordSet::ErrorAction::Abort;
        };
        try {
            qry()->setValue(fGedruckt, QStringLiteral("1"));
            qry()->post();
        }
        catch (const AbortOperation&) {
            // Drops the unsaved flag, so the row is not left in edit state when the run moves on
            // or ends.
            if (qry()->isEditing())
                qry()->cancel();
        }
        qry()->events.onError = handler;
        if (gesperrt) {
            // The current entry is on paper but not flagged, so it is named separately from those
            // done before it.
            QString text = msgGedrucktGesperrt +
                           QStringLiteral("||||Gedruckt, aber nicht als gedruckt markiert: ") + name;
            if (!markiert.isEmpty())
                text += QStringLiteral("||Gedruckt und als gedruckt markiert: ") +
                        markiert.join(QStringLiteral(", "));
            ShowError(text);
            return;
        }
        markiert << name;
    }
    // Runs once after the whole selection instead of after each entry, so rows are not refreshed
    // while the loop still uses their numbers.
    CommitAndRefresh(false, true, QString(), true, false);
}

// Handles Space in the three entry tables; other keys and other objects go on to the base class.
bool TfrmVordruck::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // A place in m_views can still be empty while the constructor is building the grids, hence
        // the null test.
        for (DataGrid* g : m_views)
            if (g && watched == g->view()) {
                // Space ticks the flag whose column is current, "Gedruckt" elsewhere in the row.
                const QModelIndex cur = g->view()->currentIndex();
                // Without a current cell the field is "Gedruckt" as well; the index is tested
                // first because its column would be meaningless.
                const QString field =
                    cur.isValid() && g->model()->fieldName(cur.column()) == fGemeldet ? fGemeldet : fGedruckt;
                UserAction([this, field] { Umschalten(field); });
                // Consumes the key, so that the table does not also apply its own handling of
                // Space to the row.
                return true;
            }
    }
    return TfrmBasisFensterData3TabControl::eventFilter(watched, event);
}
