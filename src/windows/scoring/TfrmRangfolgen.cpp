/*
 * Lists the rankings of one kind on the left and the rows of the chosen one on the right, and
 * recalculates, rereads and prints them. Three record sets hang on one another: qry() leads
 * m_qryDetail, whose current row leads m_qryVoltis with the members of a group. The kind, 1 to 5,
 * picks the row view, its captions and the print template. Aktualisieren calculates at once but
 * leaves the reading to a timer that ends in NeuLesen; printing catches up with a pending read
 * first. Fields must be defined before the grids that show them are built.
 */
#include "windows/scoring/TfrmRangfolgen.h"

#include "common/CommonRoutines.h"
#include "data/RefreshRegistry.h"
#include "forms/DataGrid.h"
#include "forms/FieldTables.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/SharedStyles.h"
#include "scoring/RankingPlacing.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One letter per judge; the loops over judges in this code run from 0 to 5 to match these six.
const QString Letters = QStringLiteral("ABCDEF");

// Builds the column name of one judge, for example "PLATZ" and 2 give "PLATZC". The index must lie
// between 0 and 5.
QString judgeField(const char* prefix, int i)
{
    return QLatin1String(prefix) + Letters[i];
}

// Picks one of twelve numbered columns of the score record by the row's POS. For "V" it yields
// DECODE(R.POS, 1, N.V1, 2, N.V2, ... 12, N.V12), so a row with POS 2 reads N.V2. A POS that is
// null or outside 1 to 12 gives null.
QString sqlPositionen(const char* column)
{
    QStringList parts;
    for (int i = 1; i <= 12; ++i)
        parts << QString::number(i) + QStringLiteral(", N.") + QLatin1String(column) + QString::number(i);
    return QStringLiteral("DECODE(R.POS, ") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// "3." for a place, empty without one; a judge's place in brackets.
QVariant placeText(const QVariant& place, bool brackets)
{
    // Null, zero and negative numbers all count as no place, so 3 becomes "3." or "(3.)" while 0
    // leaves the cell empty.
    if (place.isNull() || place.toInt() <= 0)
        return QString();
    const QString text = QString::number(place.toInt()) + QLatin1Char('.');
    return brackets ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString nameText(const QVariant& name, const QVariant& vorname)
{
    const QString n = name.toString(), v = vorname.toString();
    // The comma appears only between two parts that are both filled, so a missing name or first
    // name leaves no stray separator.
    if (v.isEmpty())
        return n;
    if (n.isEmpty())
        return v;
    return n + QStringLiteral(", ") + v;
}

// Paints a row of the ranking in the changed style and a dropped judge's score and place struck
// through; the rankings list shows a ranking without rows in the inactive style.
class RowStyle : public QStyledItemDelegate {
public:
    using Style = std::function<void(QStyleOptionViewItem&, int sourceRow, const QString& field)>;
    // The grid becomes the parent because an item view does not take ownership of its delegate;
    // this way the delegate lives as long as the grid it points to.
    RowStyle(DataGrid* grid, Style style) : QStyledItemDelegate(grid), m_grid(grid), m_style(std::move(style))
    {
    }

protected:
    // The base fills the option from the model first, so whatever the style function sets
    // afterwards wins over the model's values.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The view's row is not the record's row once the grid groups its rows. A negative result
        // means there is no record behind the line, and it keeps its normal look.
        const int row = m_grid->sourceRowOf(index.row());
        if (row < 0)
            return;
        const QString field = m_grid->visibleFields().value(index.column());
        m_style(*option, row, field);
    }

private:
    DataGrid* m_grid;
    Style m_style;
};

// The row views by kind (tab 0 .. 4) and the columns each shows.
struct RowView {
    // The name becomes the identity of the grid; the fields give its columns from left to right.
    const char* name;
    QStringList fields;
};

// Score and place alternate, twelve names in all: RICHTERA, PlatzTextA, RICHTERB, PlatzTextB and
// so on up to F.
QStringList judgeColumns()
{
    QStringList f;
    for (int i = 0; i < 6; ++i)
        f << judgeField("RICHTER", i) << QStringLiteral("PlatzText") + Letters[i];
    return f;
}

// The order of the list is the order of the kinds: buildRowViews stacks the views as they come,
// and ArtAnwenden reaches them by kind minus 1. A view put in the middle would shift all those
// after it.
QList<RowView> rowViews()
{
    // Final score, judges and status end each of the five views, so a column added here appears in
    // all of them.
    const QStringList tail =
        QStringList{QStringLiteral("ENDNOTE")} + judgeColumns() + QStringList{"STATUS_TEXT"};
    return {
        {"viewGruppe", QStringList{"ABTEILUNG", "PlatzText", "GRUPPE", "FN_NUMMER", "VEREIN", "LANDESVERBAND",
                                   "LK", "LONGE", "FN_NUMMER_LF", "PFERD", "EINTRAGUNGSNR"} +
                           tail},
        {"viewEinzel",
         QStringList{"ABTEILUNG", "PlatzText", "Druckname", "STARTNR", "FN_NUMMER", "VEREIN", "LANDESVERBAND",
                     "GEBJAHR", "GESCHLECHT", "LONGE", "FN_NUMMER_LF", "PFERD", "EINTRAGUNGSNR"} +
             tail},
        {"viewDoppel",
         QStringList{"ABTEILUNG", "PlatzText", "Druckname", "FN_NUMMER", "Druckname2", "FN_NUMMER2", "VEREIN",
                     "VEREIN2", "LANDESVERBAND", "LONGE", "FN_NUMMER_LF", "PFERD", "EINTRAGUNGSNR"} +
             tail},
        {"viewBestePflicht", QStringList{"ABTEILUNG", "PlatzText", "Druckname", "VEREIN", "LANDESVERBAND",
                                         "calcJahrgang", "LONGE", "FN_NUMMER_LF", "PFERD", "EINTRAGUNGSNR"} +
                                 tail},
        {"viewBestesPferd", QStringList{"ABTEILUNG", "PlatzText", "Druckname", "VEREIN", "LANDESVERBAND",
                                        "LONGE", "FN_NUMMER_LF", "EINTRAGUNGSNR"} +
                                tail},
    };
}

// Template prefixes in the order of the kinds, read by Vorlage with kind minus 1.
const QStringList VorlagenNamen = {QStringLiteral("Plg"), QStringLiteral("Ple"), QStringLiteral("Pld"),
                                   QStringLiteral("Bpg"), QStringLiteral("Bpp")};

// The tips the window offers when it opens.
const QStringList Tipps = {
    QStringLiteral("Bei den Rangfolgen sehen Sie die Rangfolgen, die Sie unter \"Turniervorbereitung / "
                   "Platzierung festlegen\" definiert haben."),
    QStringLiteral("Bei den Gruppen können Sie sich die Voltigierer anzeigen lassen, indem Sie auf das "
                   "Plus-Zeichen neben der Gruppe klicken."),
    QStringLiteral("Wenn ein Teilnehmer farbig hinterlegt ist, ist das Ergebnis nicht mehr aktuell. Drücken "
                   "Sie F5, damit die Ergebnisse neu gerechnet werden."),
    QStringLiteral("Wenn Sie ein Fenster mit Rangfolgen geöffnet lassen, werden die Ergebnisse automatisch "
                   "neu gerechnet, wenn Sie Noten neu eingeben. Wenn Sie dies nicht wünschen, können Sie "
                   "dies in den Optionen ausschalten."),
    QStringLiteral("Auf der linken Seite wählen Sie die gewünschte Rangfolge, rechts sehen Sie dann die "
                   "Ergebnisse.")};

// Shows the wait cursor for as long as the object lives, also when an exception leaves the block.
// Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy would
// restore twice, which is why copying is deleted.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Sorted by TEMP first because the list is grouped by that field. DetailCount is unquoted and so
// comes back in upper case, the spelling used when the code looks it up.
const QString TfrmRangfolgen::SqlKopf =
    QStringLiteral("SELECT R.*, R.ID RowID,"
                   " (SELECT COUNT(*) FROM RANGFOLGENDETAIL D WHERE D.RANGFOLGEN_ID = R.ID) DetailCount"
                   " FROM RANGFOLGEN R WHERE R.ART_ID = :Art_ID ORDER BY R.TEMP, R.TITEL");

// The numbers in ORDER BY are column positions: entry, competition, then the member's position in
// the group.
const QString TfrmRangfolgen::SqlVoltis =
    QStringLiteral("SELECT DATEN_ID, PRUEFUNG_ID, POS, NACHNAME, VORNAME, JAHRGANG FROM GRUPPENVOLTIS"
                   " WHERE DATEN_ID = :DATEN_ID AND PRUEFUNG_ID = :PRUEFUNG_ID ORDER BY 1, 2, 3");

// The members of every group of a ranking, for its printout. The outer join keeps the ranking's rows
// as the outer loop, so each row finds its members through the index in every part of the view; an
// inner join reads the members of every entry of the tournament, for each printout again.
const QString TfrmRangfolgen::SqlRangfolgeVoltis = QStringLiteral(
    "SELECT G.DATEN_ID, G.PRUEFUNG_ID, G.POS, G.NACHNAME, G.VORNAME, G.JAHRGANG FROM RANGFOLGENDETAIL R"
    " LEFT JOIN GRUPPENVOLTIS G ON G.DATEN_ID = R.DATEN_ID AND G.PRUEFUNG_ID = R.PRUEFUNG_ID"
    " WHERE R.RANGFOLGEN_ID = :ID AND G.POS IS NOT NULL ORDER BY 1, 2, 3");

// Builds the statement for the rows of one ranking, for all five kinds alike; each view shows the
// columns it needs. The parameter decides whether STARTNR is read from the score record (N), which
// belongs to one competition, or from the entry (D).
QString TfrmRangfolgen::SqlDetail(bool startnummerProPruefung)
{
    // Three columns per judge, 18 in all: the score, the place and the mark for a dropped score.
    QStringList judges;
    for (int i = 0; i < 6; ++i)
        judges << QStringLiteral("R.") + judgeField("RICHTER", i)
               << QStringLiteral("R.") + judgeField("PLATZ", i)
               << QStringLiteral("R.") + judgeField("STREICHEN", i);
    // The condition on N.STATUS_ID drops rows without a score record, although that table is
    // joined with LEFT JOIN, since null is never in the list. Of the rest, a row stays when it is
    // reported, has a final score above 0 or is flagged as changed. Rows without a place come last
    // within their division, the higher score first. All five markers are filled by one call of
    // arg, so inserted text is not searched for markers again.
    return QStringLiteral(
               "SELECT R.ID, R.ID RowID, R.RANGFOLGEN_ID, R.DATEN_ID, R.PRUEFUNG_ID, R.POS, R.ABTEILUNG, "
               "R.PLATZ,"
               " R.ENDNOTE, R.GEAENDERT, %1,"
               " D.NAME, D.VORNAME, D.NAME2, D.VORNAME2, D.VEREIN, D.VEREIN2, D.GRUPPE, D.LANDESVERBAND,"
               " D.GEBJAHR, D.GESCHLECHT, D.LK, D.FN_NUMMER, D.FN_NUMMER2, %2.STARTNR, N.STATUS_ID,"
               " %3 VOLTINAME, %4 VOLTIVORNAME, %5 VOLTIJAHRGANG,"
               " Pf.NAME PFERD, Pf.FN_NUMMER EINTRAGUNGSNR, LF.NAME LONGE, LF.FN_NUMMER FN_NUMMER_LF,"
               " S.BESCHREIBUNG2 STATUS_TEXT"
               " FROM RANGFOLGENDETAIL R"
               " LEFT JOIN DATEN D ON D.ID = R.DATEN_ID"
               " LEFT JOIN NOTEN N ON N.DATEN_ID = R.DATEN_ID AND N.PRUEFUNG_ID = R.PRUEFUNG_ID"
               " LEFT JOIN PFERDE Pf ON Pf.ID = N.PFERDE_ID"
               " LEFT JOIN LONGENFUEHRER LF ON LF.ID = N.LONGENFUEHRER_ID"
               " LEFT JOIN STATUS S ON S.ID = N.STATUS_ID"
               " WHERE R.RANGFOLGEN_ID = :ID AND N.STATUS_ID IN (0, 6)"
               " AND (N.GEMELDET = '1' OR R.ENDNOTE > 0 OR R.GEAENDERT = '1')"
               " ORDER BY N.STATUS_ID, R.ABTEILUNG, R.PLATZ NULLS LAST, R.ENDNOTE DESC")
        .arg(judges.join(QStringLiteral(", ")),
             startnummerProPruefung ? QStringLiteral("N") : QStringLiteral("D"), sqlPositionen("N"),
             sqlPositionen("V"), sqlPositionen("J"));
}

// Kind 2 with 3 judges gives "Templates/Ple3.rtm" below the application path. A kind outside 1 to
// 5 falls back to the first prefix, "Plg".
QString TfrmRangfolgen::Vorlage(int art, int richteranzahl)
{
    return AppPath() + QStringLiteral("Templates/") + VorlagenNamen.value(art - 1, VorlagenNamen.first()) +
           QString::number(richteranzahl) + QStringLiteral(".rtm");
}

// Each step builds on earlier ones: the rows follow the rankings, the members follow the rows, the
// font needs the grids and the layout places them. FormCreate comes last, when the views, the
// record sets and the reread timer all exist. Both detail record sets use the window's own
// transaction, the one that VorDemDrucken renews, so they read the same state of the data.
TfrmRangfolgen::TfrmRangfolgen(RangfolgenUmgebung umgebung, QWidget* parent,
                               std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3TabControl(parent, DataJob::Rangfolgen, WindowKind::Rankings,
                                      std::move(transaction)),
      m_umgebung(std::move(umgebung)), m_ansichten(new QStackedWidget(this)),
      m_qryDetail(new RecordSet(FBTransaction(), this)), m_qryVoltis(new RecordSet(FBTransaction(), this))
{
    setObjectName(QStringLiteral("frmRangfolgen"));
    setWindowTitle(QStringLiteral("Rangfolgen"));
    MitDrucken = MitSeitenvorschau = MitDesigner = MitExport = true;
    setTips(Tipps);
    addKindTabs();
    defineRankings();
    buildRankingList();
    defineRows();
    buildRowViews();
    buildMemberList();
    applyFont();
    buildLayout();
    resize(1200, 650);
    FormCreate();
}

// Five kinds: the base's three tabs with the rankings' captions and two more.
void TfrmRangfolgen::addKindTabs()
{
    tc()->setTabText(0, QStringLiteral("Gruppen (Strg+G)"));
    tc()->setTabText(1, QStringLiteral("Einzel (Strg+E)"));
    tc()->setTabText(2, QStringLiteral("Doppel (Strg+D)"));
    tc()->addTab(QStringLiteral("Beste Pflicht (Strg+B)"));
    tc()->addTab(QStringLiteral("Bestes Pferd"));
    m_miBestePflicht = ppm()->addAction(QStringLiteral("Beste Pflicht"));
    m_miBestePflicht->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    m_miBestesPferd = ppm()->addAction(QStringLiteral("Bestes Pferd"));
    // With this context the shortcut works only while the focus is in this window or a child of
    // it, so other open windows can use the same keys. The actions must also be added to the
    // window itself below, because the context refers to the widgets an action belongs to.
    for (QAction* a : {m_miBestePflicht, m_miBestesPferd})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_miBestePflicht);
    addAction(m_miBestesPferd);
    connect(m_miBestePflicht, &QAction::triggered, this, [this] { UserAction([this] { ArtWaehlen(4); }); });
    connect(m_miBestesPferd, &QAction::triggered, this, [this] { UserAction([this] { ArtWaehlen(5); }); });
}

// The rankings of the tab's kind; only ONLINE and ANONYM are ever written back.
void TfrmRangfolgen::defineRankings()
{
    RecordSet* q = qry();
    // The statement, its table and its key belong together: the key identifies the record to which
    // a changed ONLINE or ANONYM is written.
    q->setSql(SqlKopf);
    q->setUpdatingTable(QStringLiteral("RANGFOLGEN"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setUpdateColumns({QStringLiteral("ONLINE"), QStringLiteral("ANONYM")});
    q->setAutoEdit(false);
    // The rankings' head is narrow: shorter labels than the definition's.
    const FieldTable& rangfolgen = FieldTables::Rangfolgen();
    // Comes before the labels that follow, which replace some of those set here.
    rangfolgen.define(*q);
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel"));
    q->fieldDef(QStringLiteral("LEISTUNGSKLASSEN")).setDisplayLabel(QStringLiteral("LKs"));
    q->fieldDef(QStringLiteral("RICHTERANZAHL")).setDisplayLabel(QStringLiteral("Anzahl der Richter"));
    // Typed as a number because the list's delegate compares it with 0 to find rankings without
    // rows.
    q->fieldDef(QStringLiteral("DETAILCOUNT"), QMetaType::Int);
}

void TfrmRangfolgen::buildRankingList()
{
    m_grdKopf = new DataGrid(qry(), QStringLiteral("viewKopf"), this);
    m_grdKopf->setColumns({QStringLiteral("TEMP"), QStringLiteral("TITEL"), QStringLiteral("DATUM"),
                           QStringLiteral("LEISTUNGSKLASSEN"), QStringLiteral("PRUEFUNGEN"),
                           QStringLiteral("DURCHGANG"), QStringLiteral("PFLICHT"), QStringLiteral("KUER"),
                           QStringLiteral("RICHTERANZAHL"), QStringLiteral("ABTEILUNGEN"),
                           QStringLiteral("DAMEN"), QStringLiteral("HERREN")});
    m_grdKopf->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // "Endgültig" shows in the group rows; the further columns are there for the user to show.
    m_grdKopf->view()->setColumnHidden(0, true);
    // Columns 4 to 11 run from PRUEFUNGEN to HERREN, so title, date and performance classes stay
    // visible. The numbers follow the column list above and must change with it.
    for (int c = 4; c < 12; ++c)
        m_grdKopf->view()->setColumnHidden(c, true);
    m_grdKopf->setGroupFields({QStringLiteral("TEMP")});
    m_grdKopf->view()->setItemDelegate(
        new RowStyle(m_grdKopf, [this](QStyleOptionViewItem& o, int row, const QString&) {
            // The index is below 0 when the record set has no such field; the ranking is then
            // drawn normally and not treated as empty.
            const int f = qry()->fieldIndex(QStringLiteral("DETAILCOUNT"));
            if (f >= 0 && qry()->valueAt(row, f).toInt() == 0) {
                o.font = SharedStyles::instance().cxStyleInaktiv;
                o.palette.setColor(QPalette::Text, SharedStyles::instance().cxStyleInaktivText);
            }
        }));
}

// The rows of the chosen ranking.
void TfrmRangfolgen::defineRows()
{
    RecordSet* d = m_qryDetail;
    d->setObjectName(QStringLiteral("qryDetail"));
    // The start number option is built into the statement here, once; a later change of the option
    // does not reach an open window through this call.
    d->setSql(SqlDetail(m_umgebung.StartnummerProPruefung));
    d->setKeyFields(QStringLiteral("ID"));
    d->setAutoEdit(false);
    // The ranking's ID feeds the :ID parameter, so moving to another ranking brings its rows,
    // unless Aktualisieren is holding them back.
    d->setMaster(qry(), {{QStringLiteral("ID"), QStringLiteral("ID")}});
    RegisterQuery(d, FDetailQueries);
    const QString score = QStringLiteral("0.000");
    d->fieldDef(QStringLiteral("ABTEILUNG"), QMetaType::Int).setDisplayLabel(QStringLiteral("Abteilung"));
    d->fieldDef(QStringLiteral("ENDNOTE"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Endnote"))
        .setDisplayFormat(score);
    for (int i = 0; i < 6; ++i) {
        d->fieldDef(judgeField("RICHTER", i), QMetaType::Double)
            .setDisplayLabel(QStringLiteral("Richter ") + Letters[i])
            .setDisplayFormat(score);
        // The name is built outside the function and captured by value, because the function is
        // called long after this loop has ended.
        const QString platz = judgeField("PLATZ", i);
        d->addCalculatedField(QStringLiteral("PlatzText") + Letters[i], QMetaType::QString,
                              [platz](const RecordSet& s) { return placeText(s.value(platz), true); })
            .setDisplayLabel(QStringLiteral("Pl."));
    }
    defineRowTexts();
    d->fieldDef(QStringLiteral("GRUPPE")).setDisplayLabel(QStringLiteral("Gruppe"));
    d->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein"));
    d->fieldDef(QStringLiteral("VEREIN2")).setDisplayLabel(QStringLiteral("Verein (2. Voltigierer)"));
    d->fieldDef(QStringLiteral("LANDESVERBAND")).setDisplayLabel(QStringLiteral("Landesverband"));
    d->fieldDef(QStringLiteral("LK")).setDisplayLabel(QStringLiteral("LK"));
    d->fieldDef(QStringLiteral("GEBJAHR")).setDisplayLabel(QStringLiteral("Jahrgang"));
    d->fieldDef(QStringLiteral("GESCHLECHT")).setDisplayLabel(QStringLiteral("Damen / Herren"));
    d->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayLabel(QStringLiteral("Startnr."));
    d->fieldDef(QStringLiteral("FN_NUMMER2")).setDisplayLabel(QStringLiteral("Personennr. (2. Voltigierer)"));
    d->fieldDef(QStringLiteral("LONGE")).setDisplayLabel(QStringLiteral("Longe"));
    d->fieldDef(QStringLiteral("FN_NUMMER_LF")).setDisplayLabel(QStringLiteral("Personennr. (Longe)"));
    d->fieldDef(QStringLiteral("PFERD")).setDisplayLabel(QStringLiteral("Pferd"));
    d->fieldDef(QStringLiteral("EINTRAGUNGSNR")).setDisplayLabel(QStringLiteral("Eintragungsnr."));
    d->fieldDef(QStringLiteral("STATUS_TEXT")).setDisplayLabel(QStringLiteral("Status"));
}

// The place, the names and the year of birth as the rows show them.
void TfrmRangfolgen::defineRowTexts()
{
    RecordSet* d = m_qryDetail;
    d->addCalculatedField(QStringLiteral("PlatzText"), QMetaType::QString, [](const RecordSet& s) {
         return placeText(s.value(QStringLiteral("PLATZ")), false);
     }).setDisplayLabel(QStringLiteral("Platz"));
    // The kind is asked when the value is needed, so one field serves all views: the vaulter
    // picked by POS for kind 4, the horse for kind 5 and the entry's own name otherwise. Its
    // caption also depends on the kind and is set in ArtAnwenden.
    d->addCalculatedField(QStringLiteral("Druckname"), QMetaType::QString, [this](const RecordSet& s) {
        switch (Art()) {
        case 4:
            return QVariant(
                nameText(s.value(QStringLiteral("VOLTINAME")), s.value(QStringLiteral("VOLTIVORNAME"))));
        case 5:
            return s.value(QStringLiteral("PFERD"));
        default:
            return QVariant(nameText(s.value(QStringLiteral("NAME")), s.value(QStringLiteral("VORNAME"))));
        }
    });
    d->addCalculatedField(QStringLiteral("Druckname2"), QMetaType::QString, [](const RecordSet& s) {
         return QVariant(nameText(s.value(QStringLiteral("NAME2")), s.value(QStringLiteral("VORNAME2"))));
     }).setDisplayLabel(QStringLiteral("2. Voltigierer"));
    // The year comes from the group's score record through POS, like the name for kind 4; GEBJAHR
    // is the year of the entry itself.
    d->addCalculatedField(QStringLiteral("calcJahrgang"), QMetaType::QString, [](const RecordSet& s) {
         return s.value(QStringLiteral("VOLTIJAHRGANG"));
     }).setDisplayLabel(QStringLiteral("Jahrgang"));
}

// One row view per kind, in the stack on the right.
void TfrmRangfolgen::buildRowViews()
{
    RecordSet* d = m_qryDetail;
    const SharedStyles& styles = SharedStyles::instance();
    // All five grids show the same record set, so changing the kind swaps columns and captions
    // while the current row is shared.
    for (const RowView& v : rowViews()) {
        auto* grid = new DataGrid(d, QLatin1String(v.name), m_ansichten);
        grid->setColumns(v.fields);
        grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The order comes from the statement, by status, division and place; sorting by a click
        // would tear the places apart.
        grid->view()->setSortingEnabled(false);
        grid->setFooterVisible(true);
        grid->view()->setItemDelegate(new RowStyle(grid, [this, &styles](QStyleOptionViewItem& o, int row,
                                                                         const QString& field) {
            const RecordSet* s = m_qryDetail;
            const int g = s->fieldIndex(QStringLiteral("GEAENDERT"));
            // Marks the whole row, whatever the field, while the strike-out below concerns single
            // cells.
            if (g >= 0 && s->valueAt(row, g).toString() == QStringLiteral("1"))
                o.backgroundBrush = styles.cxStyleGeaendert;
            // Finds the judge to whom the cell belongs: RICHTERB and PlatzTextB both lead to
            // STREICHENB. Cells that belong to no judge pass through the loop unchanged.
            for (int i = 0; i < 6; ++i) {
                if (field != judgeField("RICHTER", i) && field != QStringLiteral("PlatzText") + Letters[i])
                    continue;
                const int f = s->fieldIndex(judgeField("STREICHEN", i));
                if (f >= 0 && s->valueAt(row, f).toString() == QStringLiteral("1"))
                    o.font.setStrikeOut(true);
            }
        }));
        m_ansichten->addWidget(grid);
        m_views << grid;
    }
    // Gives MyGrid a valid grid from the start; ArtAnwenden points it to the view of the current
    // kind later.
    MyGrid = m_views.first();
}

// The members of a group, below the groups' rows.
void TfrmRangfolgen::buildMemberList()
{
    m_qryVoltis->setObjectName(QStringLiteral("qryVoltis"));
    m_qryVoltis->setSql(SqlVoltis);
    m_qryVoltis->setAutoEdit(false);
    // Both fields are needed, because the same entry can take part in several competitions with
    // different members.
    m_qryVoltis->setMaster(m_qryDetail, {{QStringLiteral("DATEN_ID"), QStringLiteral("DATEN_ID")},
                                         {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PRUEFUNG_ID")}});
    m_qryVoltis->fieldDef(QStringLiteral("POS"), QMetaType::Int).setDisplayLabel(QStringLiteral("Pos."));
    m_qryVoltis->fieldDef(QStringLiteral("NACHNAME")).setDisplayLabel(QStringLiteral("Nachname"));
    m_qryVoltis->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    m_qryVoltis->fieldDef(QStringLiteral("JAHRGANG")).setDisplayLabel(QStringLiteral("Jahrgang"));
    FGruppenQueries << m_qryVoltis;
    RegisterQuery(m_qryVoltis, FDetailQueries);
    m_grdVoltis = new DataGrid(m_qryVoltis, QStringLiteral("viewVoltis"), this);
    m_grdVoltis->setColumns({QStringLiteral("POS"), QStringLiteral("NACHNAME"), QStringLiteral("VORNAME"),
                             QStringLiteral("JAHRGANG")});
    m_grdVoltis->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The options' font for rankings, where one is set.
void TfrmRangfolgen::applyFont()
{
    // Without a font in the options the grids keep the one they inherit.
    if (m_umgebung.Schrift) {
        m_grdKopf->view()->setFont(*m_umgebung.Schrift);
        for (DataGrid* g : m_views)
            g->view()->setFont(*m_umgebung.Schrift);
    }
}

// The tabs, left the rankings, right the rows above a group's members.
void TfrmRangfolgen::buildLayout()
{
    auto* rechts = new QSplitter(Qt::Vertical);
    rechts->addWidget(m_ansichten);
    rechts->addWidget(m_grdVoltis);
    // Stretch factors share out the extra space: 4 to 1 between rows and members, and 1 to 3
    // between the rankings and the right side.
    rechts->setStretchFactor(0, 4);
    rechts->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_grdKopf);
    split->addWidget(rechts);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tc());
    layout->addWidget(split, 1);

    // With an interval of 0 the timer fires once the event loop has worked through what is already
    // waiting. Keys typed ahead are therefore handled first, and a new start before it fires
    // replaces the pending one, so many refreshes end in one read.
    m_neuLesen = new QTimer(this);
    m_neuLesen->setSingleShot(true);
    m_neuLesen->setInterval(0);
    connect(m_neuLesen, &QTimer::timeout, this, [this] { NeuLesen(); });
}

// Returns 0 when the list is closed or empty; callers take anything up to 0 as no ranking and
// stop.
int TfrmRangfolgen::FolgenID() const
{
    return qry()->isOpen() && !qry()->isEmpty() ? qry()->value(QStringLiteral("ID")).toInt() : 0;
}

// Kinds count from 1, pages and views from 0. MyGrid has to be switched here before
// RangfolgeAnwenden runs, since that method groups and hides columns only in the grid MyGrid
// points to.
void TfrmRangfolgen::ArtAnwenden()
{
    const int art = Art();
    m_ansichten->setCurrentIndex(art - 1);
    MyGrid = m_views.value(art - 1, m_views.first());
    // Only the groups have members to list below their rows.
    m_grdVoltis->setVisible(art == 1);
    // The captions that change with the kind.
    RecordSet* d = m_qryDetail;
    // One set of field definitions serves all views, so captions that differ by kind are rewritten
    // at each change.
    d->fieldDef(QStringLiteral("FN_NUMMER"))
        .setDisplayLabel(art == 1   ? QStringLiteral("Gruppennr.")
                         : art == 2 ? QStringLiteral("Personennr.")
                                    : QStringLiteral("Personennr. (1. Voltigierer)"));
    d->fieldDef(QStringLiteral("Druckname"))
        .setDisplayLabel(art == 5               ? QStringLiteral("Pferd")
                         : art == 2 || art == 4 ? QStringLiteral("Voltigierer")
                                                : QStringLiteral("1. Voltigierer"));
    d->fieldDef(QStringLiteral("VEREIN"))
        .setDisplayLabel(art == 3 ? QStringLiteral("Verein (1. Voltigierer)") : QStringLiteral("Verein"));
}

void TfrmRangfolgen::qryAfterOpen()
{
    TfrmBasisFensterData3TabControl::qryAfterOpen();
    // Every group of the list open; the list at its first ranking.
    m_grdKopf->setGroupFields({QStringLiteral("TEMP")});
    qry()->first();
}

// Runs for each ranking the user moves to, so divisions, judges, template and title follow the
// selection.
void TfrmRangfolgen::qryAfterScroll()
{
    TfrmBasisFensterData3TabControl::qryAfterScroll();
    RangfolgeAnwenden();
}

void TfrmRangfolgen::RangfolgeAnwenden()
{
    const RecordSet* q = qry();
    const bool row = q->isOpen() && !q->isEmpty();
    const int abteilungen = row ? q->value(QStringLiteral("ABTEILUNGEN")).toInt() : 0;
    // Without a ranking all six judges are assumed, which leaves their columns visible and still
    // gives a template name.
    const int richter = row ? q->value(QStringLiteral("RICHTERANZAHL")).toInt() : 6;
    // One division or none needs no group rows; from two on the rows are grouped by division.
    MyGrid->setGroupFields(abteilungen > 1 ? QStringList{QStringLiteral("ABTEILUNG")} : QStringList{});
    for (int i = 0; i < 6; ++i) {
        // With 3 judges the columns of A, B and C show and those of D, E and F are hidden. Visible
        // columns are set as well as hidden ones, because the ranking before may have had fewer
        // judges.
        const bool sichtbar = i < richter;
        for (const QString& f : {judgeField("RICHTER", i), QStringLiteral("PlatzText") + Letters[i]}) {
            // A view without the column gives an index below 0 and is left alone.
            const int c = MyGrid->model()->columnOf(f);
            if (c >= 0)
                MyGrid->view()->setColumnHidden(c, !sichtbar);
        }
    }
    ReportFileName = Vorlage(Art(), richter);
    setWindowTitle(row ? QStringLiteral("Rangfolgen (") + q->value(QStringLiteral("TITEL")).toString() +
                             QLatin1Char(')')
                       : QStringLiteral("Rangfolgen"));
}

// Recalculates the current ranking and puts off rereading its rows. Painting and the rows stay
// held from here until NeuLesen releases both, so any new way out of this method must still lead
// to the timer being started.
void TfrmRangfolgen::Aktualisieren()
{
    const int id = FolgenID();
    if (id <= 0)
        return;
    // Settles a pending edit before the calculation, ahead of the point where painting stops.
    SpeichernPruefen(false);
    // Until the rows are read again the window paints nothing and reads no ranking's rows: F5 and
    // the arrow key typed ahead through many rankings move through them without reading and
    // drawing each one's rows.
    setUpdatesEnabled(false);
    m_qryDetail->holdFollowing(true);
    // Armed whether or not the calculation succeeds, so the window always paints again.
    struct Nachher {
        TfrmRangfolgen& w;
        ~Nachher() { w.SpaeterNeuLesen(); }
    } nachher{*this};
    {
        // Tells NeuLesen that a calculation is running. The inner object clears the flag even
        // after an exception, and it does so before the outer one starts the timer, so the read
        // that follows is not turned away.
        m_rechnet = true;
        struct Ende {
            bool& rechnet;
            ~Ende() { rechnet = false; }
        } ende{m_rechnet};
        m_umgebung.Rechnen(id, false, nullptr);
    }
    // Committed and announced at once, so the other windows and the stations learn of every
    // ranking as it is done.
    CommitAndRefresh(false, true, QString(), true, false);
}

void TfrmRangfolgen::SpaeterNeuLesen()
{
    // Starting a timer that is already running only restarts it, so repeated calls still give a
    // single read.
    m_neuLesen->start();
}

// Ends the hold begun by Aktualisieren: first the data is read again, then the rows may follow the
// ranking, and only then does the window paint, so no half-updated state shows.
void TfrmRangfolgen::NeuLesen()
{
    // The calculation shows its progress and lets pending events run meanwhile: the rows are read
    // once it is done, when the refresh command arms this again.
    if (m_rechnet)
        return;
    UserAction([this] { CommitAndRefresh(true, false, QString(), true, false); });
    m_qryDetail->holdFollowing(false);
    setUpdatesEnabled(true);
}

// Does the pending read now instead of waiting for the event loop. The timer is stopped first, so
// it does not read a second time; without a pending read nothing happens.
void TfrmRangfolgen::NeuLesenNachholen()
{
    if (m_neuLesen->isActive()) {
        m_neuLesen->stop();
        NeuLesen();
    }
}

// Brings the ranking up to date before a printout. It calculates only when at least one row is
// flagged as changed, so printing an up-to-date ranking costs one count and no calculation.
void TfrmRangfolgen::VorDemDrucken()
{
    // A printout shows the rows of the ranking it prints, even when it follows a refresh at once.
    NeuLesenNachholen();
    const int id = FolgenID();
    if (id <= 0)
        return;
    // What other stations committed counts too.
    FBTransaction()->commitRetaining();
    // Asks the database and not the loaded rows, which may be older than what was just made
    // visible by the commit.
    const QueryResult flagged = FBTransaction()->select(
        QStringLiteral("select count(*) from rangfolgendetail where rangfolgen_id = :id and geaendert = 1"),
        {{QStringLiteral("id"), id}});
    // Nothing flagged means the stored result still holds, and the rows already read are printed.
    if (flagged.rows.isEmpty() || flagged.rows.first().value(0).toInt() == 0)
        return;
    m_umgebung.Rechnen(id, false, nullptr);
    CommitAndRefresh(true, true, QString(), true, false);
}

// The update has to come before the base starts printing, since the report takes its rows from the
// record set as it stands.
void TfrmRangfolgen::DruckenAuf(Report::Device device)
{
    VorDemDrucken();
    TfrmBasisFensterData3TabControl::DruckenAuf(device);
}

// Writes the same state a printout on paper would show, hence the same step beforehand.
void TfrmRangfolgen::DruckenAlsPdf(const QString& fileName)
{
    VorDemDrucken();
    TfrmBasisFensterData3TabControl::DruckenAlsPdf(fileName);
}

// Refuses without a ranking. RangfolgeAnwenden runs before the base so that the template name
// matches the kind and number of judges of this ranking; the title becomes the document name only
// once the base has succeeded.
bool TfrmRangfolgen::BerichtVorbereiten()
{
    if (FolgenID() <= 0)
        return false;
    RangfolgeAnwenden();
    if (!TfrmBasisFensterData3TabControl::BerichtVorbereiten())
        return false;
    report().setDocumentName(qry()->value(QStringLiteral("TITEL")).toString());
    return true;
}

void TfrmRangfolgen::RefreshNw()
{
    TfrmBasisFensterData3TabControl::RefreshNw();
    // The option is a function asked at each refresh, so switching it takes effect in an open
    // window; if none was supplied, nothing is recalculated automatically.
    if (!m_umgebung.AutomatischAktualisieren || !m_umgebung.AutomatischAktualisieren())
        return;
    const int id = FolgenID();
    // An edit in progress is left alone, because the reread below would come in the middle of it.
    if (id <= 0 || qry()->isEditing())
        return;
    WaitCursor wait;
    try {
        m_umgebung.Rechnen(id, true, nullptr);
        CommitAndRefresh(true, false, QString(), true, false);
    }
    catch (const std::exception&) {
        // A refresh in the background asks nobody: the rows stay as they are, flagged rows
        // stay coloured, and the refresh command or printing reports what went wrong.
    }
}

// Fills the report with up to three sources: the heading, the rows and, for groups, the members.
// Fields and values are matched by position alone, so each name added to a field list needs its
// value at the same place in the row.
void TfrmRangfolgen::BerichtDaten()
{
    Report& r = report();
    r.clearData();
    const RecordSet* q = qry();
    const int abteilungen = q->value(QStringLiteral("ABTEILUNGEN")).toInt();

    ReportData kopf;
    // Eleven names here and three more below make fourteen, matched by nine texts from the loop,
    // the sum text and four flags.
    kopf.fields = {QStringLiteral("Titel"),
                   QStringLiteral("Veranstalter"),
                   QStringLiteral("Prüfungen"),
                   QStringLiteral("Datum"),
                   QStringLiteral("Leistungsklassen"),
                   QStringLiteral("In der Prüfung"),
                   QStringLiteral("Durchgang"),
                   QStringLiteral("Anzahl der Richter"),
                   QStringLiteral("Abteilungen"),
                   QStringLiteral("Summe bilden"),
                   QStringLiteral("MitAbteilungen")};
    // The optional parts of the heading print only when the ranking has them: flags beside the
    // texts, since a template's section opened by a text is always open, an empty one included.
    kopf.fields << QStringLiteral("MitInDerPruefung") << QStringLiteral("MitDurchgang")
                << QStringLiteral("MitLeistungsklassen");
    kopf.flags = {QStringLiteral("MitAbteilungen"), QStringLiteral("MitInDerPruefung"),
                  QStringLiteral("MitDurchgang"), QStringLiteral("MitLeistungsklassen")};
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // A text of blanks counts as not given, so it does not open its part of the heading.
    const auto given = [q](const char* field) {
        return !q->value(QLatin1String(field)).toString().trimmed().isEmpty();
    };
    QStringList k;
    for (const char* f : {"TITEL", "VERANSTALTER", "PRUEFUNGEN", "DATUM", "LEISTUNGSKLASSEN", "INDERPRUEFUNG",
                          "DURCHGANG", "RICHTERANZAHL", "ABTEILUNGEN"})
        k << q->value(QLatin1String(f)).toString();
    // The sum text applies only to kind 4; the other kinds pass an empty text to keep the later
    // values in their places.
    k << (Art() == 4 ? q->displayText(QStringLiteral("SUMMEBILDEN")) : QString());
    k << flag(abteilungen > 1) << flag(given("INDERPRUEFUNG")) << flag(given("DURCHGANG"))
      << flag(given("LEISTUNGSKLASSEN"));
    kopf.rows << k;
    r.setDataSource(QStringLiteral("Kopfdaten"), kopf);

    // The rows in the order the list shows them, under the names the templates use.
    const RecordSet* d = m_qryDetail;
    const int art = Art();
    // Read by row without moving the list, so no detail follows a row while the report is made.
    int row = 0;
    // Takes row by reference, so the loop below only has to change row to move on. The text has
    // the field's display format, a score for instance with three decimals, and an unknown field
    // gives an empty text.
    auto shown = [d, &row](const QString& field) {
        const int f = d->fieldIndex(field);
        return f < 0 ? QString() : d->fields()[f].displayText(d->valueAt(row, f));
    };
    struct Column {
        QString name;
        QString field;
    };
    // Columns every kind prints, as the template's name beside the record set's field. The
    // additions that follow depend on the kind, and one field can appear under different names:
    // FN_NUMMER is the group number for kind 1 and the vaulter's personal number for kinds 2 and
    // 3.
    QList<Column> columns = {
        {QStringLiteral("Abteilung"), QStringLiteral("ABTEILUNG")},
        {QStringLiteral("Platz"), QStringLiteral("PlatzText")},
        {QStringLiteral("Verein"), QStringLiteral("VEREIN")},
        {QStringLiteral("Landesverband"), QStringLiteral("LANDESVERBAND")},
        {QStringLiteral("LK"), QStringLiteral("LK")},
        {QStringLiteral("Longe"), QStringLiteral("LONGE")},
        {QStringLiteral("Personennr. (Longe)"), QStringLiteral("FN_NUMMER_LF")},
        {QStringLiteral("Pferd"), QStringLiteral("PFERD")},
        {QStringLiteral("Eintragungsnr."), QStringLiteral("EINTRAGUNGSNR")},
        {QStringLiteral("Endnote"), QStringLiteral("ENDNOTE")},
        {QStringLiteral("Status"), QStringLiteral("STATUS_TEXT")},
    };
    if (art == 1)
        columns << Column{QStringLiteral("Gruppe"), QStringLiteral("GRUPPE")}
                << Column{QStringLiteral("Gruppennr."), QStringLiteral("FN_NUMMER")};
    if (art == 2)
        columns << Column{QStringLiteral("Jahrgang"), QStringLiteral("GEBJAHR")}
                << Column{QStringLiteral("Damen / Herren"), QStringLiteral("GESCHLECHT")}
                << Column{QStringLiteral("Startnr."), QStringLiteral("STARTNR")}
                << Column{QStringLiteral("Personennr."), QStringLiteral("FN_NUMMER")};
    // Kind 5 is left out because Druckname holds the horse there, which the common columns already
    // print.
    if (art == 2 || art == 3 || art == 4)
        columns << Column{QStringLiteral("Voltigierer"), QStringLiteral("Druckname")};
    if (art == 3)
        columns << Column{QStringLiteral("2. Voltigierer"), QStringLiteral("Druckname2")}
                << Column{QStringLiteral("Verein (2. Voltigierer)"), QStringLiteral("VEREIN2")}
                << Column{QStringLiteral("Personennr. (1. Voltigierer)"), QStringLiteral("FN_NUMMER")}
                << Column{QStringLiteral("Personennr. (2. Voltigierer)"), QStringLiteral("FN_NUMMER2")};
    if (art == 4)
        columns << Column{QStringLiteral("Jahrgang"), QStringLiteral("calcJahrgang")};
    // All six judges are always supplied, even with fewer in use, so the field list does not
    // depend on the ranking.
    for (int i = 0; i < 6; ++i) {
        const QString letter = Letters[i];
        columns << Column{QStringLiteral("Richter ") + letter, judgeField("RICHTER", i)}
                << Column{QStringLiteral("Platz (Richter ") + letter + QLatin1Char(')'),
                          QStringLiteral("PlatzText") + letter};
    }

    ReportData rows;
    for (const Column& c : columns)
        rows.fields << c.name;
    // A dropped judge's score is printed struck through (judge A only when there are others);
    // divisions are printed when there are some, a second vaulter's club when it has one.
    const int richter = q->value(QStringLiteral("RICHTERANZAHL")).toInt();
    for (int i = 0; i < 6; ++i)
        rows.fields << QStringLiteral("Streichen ") + Letters[i];
    rows.fields << QStringLiteral("MitAbteilungen") << QStringLiteral("MitVerein2");
    // Takes everything after the plain columns as flags: six for dropped scores and two for
    // optional parts, eight in all. It must stand before the key is added, or the key would count
    // as a flag too.
    rows.flags = rows.fields.mid(columns.size());
    // A group's members print below it, joined to its row by entry and competition.
    rows.fields << QStringLiteral("Schluessel");
    // Entry 12 in competition 3 gives "12.3". The dot keeps it apart from entry 1 in competition
    // 23, which would otherwise read the same.
    const auto schluessel = [d, &row] {
        return d->valueAt(row, d->fieldIndex(QStringLiteral("DATEN_ID"))).toString() + QLatin1Char('.') +
               d->valueAt(row, d->fieldIndex(QStringLiteral("PRUEFUNG_ID"))).toString();
    };
    // Goes through the lines of the view, so the printout has the order seen on screen. Lines
    // without a record behind them, such as division headings, are skipped.
    for (int v = 0; v < MyGrid->view()->model()->rowCount(); ++v) {
        row = MyGrid->sourceRowOf(v);
        if (row < 0)
            continue;
        QStringList values;
        for (const Column& c : columns)
            values << shown(c.field);
        // Judges are numbered from 1 for GestrichenGedruckt, hence i + 1. The values follow the
        // field list: columns, six marks, two flags, key.
        for (int i = 0; i < 6; ++i)
            values << flag(GestrichenGedruckt(
                i + 1, richter, d->valueAt(row, d->fieldIndex(judgeField("STREICHEN", i))).toString()));
        values << flag(abteilungen > 1)
               << flag(art == 3 && !shown(QStringLiteral("VEREIN2")).trimmed().isEmpty());
        values << schluessel();
        rows.rows << values;
    }
    r.setDataSource(QStringLiteral("Rangfolge"), rows);

    // The members of all groups are read in one query instead of moving through the rows and
    // reading them group by group.
    if (art == 1) {
        ReportData voltis;
        voltis.fields = {QStringLiteral("Schluessel"), QStringLiteral("Pos."), QStringLiteral("Nachname"),
                         QStringLiteral("Vorname"), QStringLiteral("Jahrgang")};
        const QueryResult members =
            FBTransaction()->select(SqlRangfolgeVoltis, {{QStringLiteral("ID"), FolgenID()}});
        // The first two columns form the key exactly as for the rows above; a difference in its
        // form would leave the groups without members on paper.
        for (const QVariantList& m : members.rows)
            voltis.rows << QStringList{m.value(0).toString() + QLatin1Char('.') + m.value(1).toString(),
                                       m.value(2).toString(), m.value(3).toString(), m.value(4).toString(),
                                       m.value(5).toString()};
        r.setDataSource(QStringLiteral("Voltigierer"), voltis);
        // Both sources must be set before they are joined by name; the two equal arguments are the
        // key field on either side.
        r.setDetail(QStringLiteral("Rangfolge"), QStringLiteral("Voltigierer"), QStringLiteral("Schluessel"),
                    QStringLiteral("Schluessel"));
    }
}
