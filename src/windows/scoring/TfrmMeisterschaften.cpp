/*
 * Shows the championships of one entry kind, the participants of the selected one with their
 * scores and places, and for groups the members. The three record sets are chained: the
 * championship row selects the participants, and the participant's row selects the members. The
 * championship's counts and factors decide which score columns appear and how they are headed, and
 * the report takes headings and visibility from the grid. Scores are calculated by the Rechnen
 * callback handed in at construction; afterwards the rows are read again and the cursor returns to
 * the same participant by DATEN_ID.
 */
#include "windows/scoring/TfrmMeisterschaften.h"

#include "common/CommonRoutines.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/SharedStyles.h"
#include "scoring/ChampionshipDefinition.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace ChampionshipDefinition;

// The participants of a championship with the entry of their first round: the entry in the
// highest of the round's competitions, its horse and lunger. A participant without such an
// entry, or whose entry has no horse or lunger yet, is placed all the same and is listed too.
const QString TfrmMeisterschaften::SqlKopf = QStringLiteral(
    "SELECT m.*, c.DATUMTEXT, c.VERANSTALTER, (SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL d "
    "WHERE d.MEISTERSCHAFTEN_ID = m.ID) AS DETAILCOUNT FROM MEISTERSCHAFTEN m LEFT JOIN CONF c ON 1 = 1 "
    "WHERE m.PRUEFUNGSART_ID = :Art_ID ORDER BY m.TITEL");
// The MAX subquery limits the join to one competition: a participant with entries in first-round
// competitions 11 and 12 is joined to 12 only, instead of being listed once for each. Without an
// entry there PRUEFUNG_ID is null, which the members' query and the report both have to cope with.
// Equal places are ordered by falling final result.
const QString TfrmMeisterschaften::SqlDetail = QStringLiteral(
    "SELECT md.*, d.*, n.PRUEFUNG_ID, lf.NAME AS LONGE, lf.FN_NUMMER AS FN_NUMMER_LF, pf.NAME AS PFERD, "
    "pf.FN_NUMMER AS EINTRAGUNGSNR FROM MEISTERSCHAFTENDETAIL md "
    "JOIN MEISTERSCHAFTEN m ON m.ID = md.MEISTERSCHAFTEN_ID JOIN DATEN d ON d.ID = md.DATEN_ID "
    "LEFT JOIN NOTEN n ON n.DATEN_ID = md.DATEN_ID AND n.PRUEFUNG_ID = (SELECT MAX(x.PRUEFUNG_ID) FROM NOTEN "
    "x "
    "WHERE x.DATEN_ID = md.DATEN_ID AND x.PRUEFUNG_ID IN (m.UMLAUF1_PR1, m.UMLAUF1_PR2, m.UMLAUF1_PR3)) "
    "LEFT JOIN PFERDE pf ON pf.ID = n.PFERDE_ID LEFT JOIN LONGENFUEHRER lf ON lf.ID = n.LONGENFUEHRER_ID "
    "WHERE md.MEISTERSCHAFTEN_ID = :ID ORDER BY md.PLATZ, md.ENDERGEBNIS DESC");
// Serves two readers: m_voltis, linked to the current participant, and BerichtDaten, which runs it
// for each printed group. The report reads the first four columns by position, so POS, NACHNAME,
// VORNAME and JAHRGANG must stay in front and in this order.
const QString TfrmMeisterschaften::SqlGruppenVoltis = QStringLiteral(
    "SELECT POS, NACHNAME, VORNAME, JAHRGANG, DATEN_ID, PRUEFUNG_ID FROM GRUPPENVOLTIS "
    "WHERE DATEN_ID = :DATEN_ID AND PRUEFUNG_ID = :PRUEFUNG_ID ORDER BY DATEN_ID, PRUEFUNG_ID, POS");
// Counts the participants carrying the same flag that RowStyle marks in the grid.
const QString TfrmMeisterschaften::SqlGeaendert = QStringLiteral(
    "SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL WHERE MEISTERSCHAFTEN_ID = :ID AND GEAENDERT = '1'");

namespace {
// The brackets and the full stop are quoted literals around the number. The printout does not use
// this format for places; platzText builds its own text there.
const QString platzFormat = QStringLiteral("'('0'.)'");
const QString notenFormat = QStringLiteral("0.000");

// This and the next three functions build the numbered column names: for 2 they give VORNOTE2,
// PLATZV2, PRUEFUNG2 and PLATZP2. The column loops and the report depend on these names matching
// the columns of SqlDetail.
QString vornote(int n)
{
    return QStringLiteral("VORNOTE%1").arg(n);
}
QString platzVornote(int n)
{
    return QStringLiteral("PLATZV%1").arg(n);
}
QString umlauf(int r)
{
    return QStringLiteral("PRUEFUNG%1").arg(r);
}
QString platzUmlauf(int r)
{
    return QStringLiteral("PLATZP%1").arg(r);
}

// Rows drawn in a style of the data module: championships without participants as inactive,
// participants whose results are due for recalculation as changed.
class RowStyle : public QStyledItemDelegate {
public:
    enum class Kind { Inactive, Changed };
    RowStyle(RecordSet* set, DataGrid* grid, Kind kind, QObject* parent)
        : QStyledItemDelegate(parent), m_set(set), m_grid(grid), m_kind(kind)
    {
    }

protected:
    // The base class fills the option first, otherwise it would overwrite the style set here. The
    // view's row has to be translated to the record set's row, because sorting makes the two
    // differ; a row outside the record set keeps its normal look, and so does a row whose set
    // lacks the field.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = m_grid->sourceRowOf(index.row());
        if (row < 0 || row >= m_set->rowCount())
            return;
        const SharedStyles& styles = SharedStyles::instance();
        if (m_kind == Kind::Inactive) {
            const int f = m_set->fieldIndex(QStringLiteral("DETAILCOUNT"));
            if (f >= 0 && m_set->valueAt(row, f).toInt() == 0) {
                option->font = styles.cxStyleInaktiv;
                option->palette.setColor(QPalette::Text, styles.cxStyleInaktivText);
            }
        }
        else {
            const int f = m_set->fieldIndex(QStringLiteral("GEAENDERT"));
            if (f >= 0 && m_set->valueAt(row, f).toString() == QStringLiteral("1"))
                option->backgroundBrush = styles.cxStyleGeaendert;
        }
    }

private:
    RecordSet* m_set;
    DataGrid* m_grid;
    Kind m_kind;
};

// Returns the value in the field's display format, so the report shows numbers as the grid does.
// An unknown field gives an empty text.
QString textOf(const RecordSet& set, int row, const QString& field)
{
    const int f = set.fieldIndex(field);
    return f < 0 ? QString() : set.fields()[f].displayText(set.valueAt(row, f));
}

// A place as the printouts show it: "1.", nothing for a participant not placed.
QString platzText(const RecordSet& set, int row, const QString& field)
{
    // An unknown column or a null place becomes 0, and the text is empty for 0 and below.
    const int f = set.fieldIndex(field);
    const int p = f < 0 ? 0 : set.valueAt(row, f).toInt();
    return p > 0 ? QString::number(p) + QLatin1Char('.') : QString();
}
} // namespace

// Builds the three record sets, their grids and the layout. The fields are declared for the
// largest number of scores and rounds; which of them are shown is settled later, by kind in
// ArtAnwenden and by championship in SpaltenAnwenden.
TfrmMeisterschaften::TfrmMeisterschaften(MeisterschaftenUmgebung umgebung, QWidget* parent,
                                         std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3TabControl(parent, JobMeisterschaften, WindowKind::Championships,
                                      std::move(transaction)),
      m_umgebung(std::move(umgebung)), m_detail(new RecordSet(FBTransaction(), this)),
      m_voltis(new RecordSet(FBTransaction(), this)),
      m_grdKopf(new DataGrid(qry(), QStringLiteral("viewKopf"))),
      m_grdDetail(new DataGrid(m_detail, QStringLiteral("view"))),
      m_grdVoltis(new DataGrid(m_voltis, QStringLiteral("viewVoltis"))),
      m_split(new QSplitter(Qt::Horizontal))
{
    setObjectName(QStringLiteral("frmMeisterschaften"));
    setWindowTitle(QStringLiteral("Meisterschaften"));
    FResetSettingsVersion = 1;

    RecordSet* q = qry();
    q->setObjectName(QStringLiteral("qryKopf"));
    q->setSql(SqlKopf);
    // The select also brings columns of CONF and a count, which do not belong to the table.
    // Updates therefore go to MEISTERSCHAFTEN by its ID and are limited to ONLINE and ANONYM.
    q->setUpdatingTable(QStringLiteral("MEISTERSCHAFTEN"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setUpdateColumns({QStringLiteral("ONLINE"), QStringLiteral("ANONYM")});
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int);
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel"));
    q->fieldDef(QStringLiteral("DETAILCOUNT"), QMetaType::Int);
    // The key as text, the same type as the RowID that CommitAndRefresh takes.
    q->addCalculatedField(QStringLiteral("RowID"), QMetaType::QString, [](const RecordSet& s) {
        return QVariant(s.value(QStringLiteral("ID")).toString());
    });
    m_grdKopf->setColumns({QStringLiteral("TITEL")});
    m_grdKopf->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdKopf->view()->horizontalHeader()->setStretchLastSection(true);
    // A view does not take ownership of its delegate, so the window is given as its parent.
    m_grdKopf->view()->setItemDelegate(new RowStyle(q, m_grdKopf, RowStyle::Kind::Inactive, this));

    m_detail->setObjectName(QStringLiteral("qryDetail"));
    m_detail->setSql(SqlDetail);
    m_detail->setKeyFields(QStringLiteral("MEISTERSCHAFTEN_ID;DATEN_ID"));
    // The championship's ID becomes the :ID parameter of SqlDetail, so the participants follow the
    // row selected on the left.
    m_detail->setMaster(q, {{QStringLiteral("ID"), QStringLiteral("ID")}});
    RecordSet* d = m_detail;
    d->fieldDef(QStringLiteral("PLATZ"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Platz"))
        .setDisplayFormat(platzFormat);
    d->fieldDef(QStringLiteral("GRUPPE")).setDisplayLabel(QStringLiteral("Gruppe"));
    d->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Startnr."))
        .setDisplayFormat(QStringLiteral("000"));
    // 64 bits wide, as a number above 2147483647 does not fit into a 32-bit int.
    d->fieldDef(QStringLiteral("FN_NUMMER"), QMetaType::LongLong);
    d->fieldDef(QStringLiteral("FN_NUMMER2"), QMetaType::LongLong)
        .setDisplayLabel(QStringLiteral("Personennr. (2. Voltigierer)"));
    d->fieldDef(QStringLiteral("VEREIN2")).setDisplayLabel(QStringLiteral("Verein (2. Voltigierer)"));
    d->fieldDef(QStringLiteral("LANDESVERBAND")).setDisplayLabel(QStringLiteral("Landesverband"));
    d->fieldDef(QStringLiteral("LK")).setDisplayLabel(QStringLiteral("Klasse"));
    d->fieldDef(QStringLiteral("GEBJAHR")).setDisplayLabel(QStringLiteral("Jahrgang"));
    d->fieldDef(QStringLiteral("GESCHLECHT")).setDisplayLabel(QStringLiteral("Damen / Herren"));
    d->fieldDef(QStringLiteral("LONGE")).setDisplayLabel(QStringLiteral("Longe"));
    d->fieldDef(QStringLiteral("FN_NUMMER_LF"), QMetaType::LongLong)
        .setDisplayLabel(QStringLiteral("Personennr. (Longe)"));
    d->fieldDef(QStringLiteral("PFERD")).setDisplayLabel(QStringLiteral("Pferd"));
    d->fieldDef(QStringLiteral("EINTRAGUNGSNR")).setDisplayLabel(QStringLiteral("Eintragungsnr."));
    d->fieldDef(QStringLiteral("ENDERGEBNIS"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("Endergebnis"))
        .setDisplayFormat(notenFormat);
    // No caption is set for the scores here, because it depends on the championship's count and
    // factor; SpaltenAnwenden supplies it.
    for (int n = 1; n <= MaxVornoten; ++n) {
        d->fieldDef(vornote(n), QMetaType::Double).setDisplayFormat(notenFormat);
        d->fieldDef(platzVornote(n), QMetaType::Int)
            .setDisplayLabel(QStringLiteral("Pl."))
            .setDisplayFormat(platzFormat);
    }
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        // The factor 1 only serves until SpaltenAnwenden puts the championship's own factor into
        // the caption.
        d->fieldDef(umlauf(r), QMetaType::Double)
            .setDisplayLabel(UmlaufCaption(r, 1))
            .setDisplayFormat(notenFormat);
        d->fieldDef(platzUmlauf(r), QMetaType::Int)
            .setDisplayLabel(QStringLiteral("Pl."))
            .setDisplayFormat(platzFormat);
    }
    d->fieldDef(QStringLiteral("GEAENDERT"));
    // One joined name column serves both the grid and the report. The comma is added in any case,
    // also when VORNAME is empty.
    d->addCalculatedField(QStringLiteral("Druckname"), QMetaType::QString, [](const RecordSet& s) {
        return QVariant(s.value(QStringLiteral("NAME")).toString() + QStringLiteral(", ") +
                        s.value(QStringLiteral("VORNAME")).toString());
    });
    d->addCalculatedField(QStringLiteral("Druckname2"), QMetaType::QString, [](const RecordSet& s) {
         return QVariant(s.value(QStringLiteral("NAME2")).toString() + QStringLiteral(", ") +
                         s.value(QStringLiteral("VORNAME2")).toString());
     }).setDisplayLabel(QStringLiteral("2. Voltigierer"));
    m_grdDetail->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdDetail->view()->setItemDelegate(new RowStyle(d, m_grdDetail, RowStyle::Kind::Changed, this));
    m_grdDetail->setFooterVisible(true);

    m_voltis->setObjectName(QStringLiteral("qryVoltis"));
    m_voltis->setSql(SqlGruppenVoltis);
    // Both columns are needed, as the members are stored per entry and competition. For a
    // participant without a first-round entry PRUEFUNG_ID is null, and an SQL comparison with null
    // matches no row.
    m_voltis->setMaster(m_detail, {{QStringLiteral("DATEN_ID"), QStringLiteral("DATEN_ID")},
                                   {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PRUEFUNG_ID")}});
    m_voltis->fieldDef(QStringLiteral("POS"), QMetaType::Int).setDisplayLabel(QStringLiteral("Pos."));
    m_voltis->fieldDef(QStringLiteral("NACHNAME")).setDisplayLabel(QStringLiteral("Nachname"));
    m_voltis->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    m_voltis->fieldDef(QStringLiteral("JAHRGANG")).setDisplayLabel(QStringLiteral("Jahrgang"));
    m_grdVoltis->setColumns({QStringLiteral("POS"), QStringLiteral("NACHNAME"), QStringLiteral("VORNAME"),
                             QStringLiteral("JAHRGANG")});
    m_grdVoltis->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdVoltis->setMaximumHeight(180);

    // The font callback is optional; without it the grids keep their default font.
    if (m_umgebung.Schrift) {
        const QFont font = m_umgebung.Schrift();
        m_grdKopf->view()->setFont(font);
        m_grdDetail->view()->setFont(font);
    }

    // The kinds' tabs over the championships on the left, the participants on the right.
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tc());
    leftLayout->addWidget(m_grdKopf, 1);
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_grdDetail, 1);
    rightLayout->addWidget(m_grdVoltis);
    m_split->addWidget(left);
    m_split->addWidget(right);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_split);
    resize(1100, 600);

    RegisterQuery(m_detail, FDetailQueries);
    FGruppenQueries << m_voltis;
    RegisterQuery(m_voltis, FDetailQueries); // the groups' tab comes first
    // The base class is given the participants' grid, although qry() is the set of championships.
    MyGrid = m_grdDetail;
    MitDrucken = MitSeitenvorschau = MitDesigner = MitExport = true;
    FormCreate();
    m_grdKopf->view()->setFocus();
}

// The two record sets are children of the window and are deleted only in the QObject destructor,
// when this class's part is already gone. Their handlers are cleared here so that none can call
// into the half-destroyed window.
TfrmMeisterschaften::~TfrmMeisterschaften()
{
    m_voltis->events = {};
    m_detail->events = {};
}

// A field that the grid does not have at the moment is passed over. ArtAnwenden relies on this
// when it hides one fixed list for all kinds, such as GEBJAHR, which only the individual vaulters
// have.
void TfrmMeisterschaften::setColumnHidden(const QString& field, bool hidden)
{
    const int c = m_grdDetail->model()->columnOf(field);
    if (c >= 0)
        m_grdDetail->view()->setColumnHidden(c, hidden);
}

// False for a hidden column and equally for one the grid does not contain.
bool TfrmMeisterschaften::SpalteSichtbar(const QString& field) const
{
    const int c = m_grdDetail->model()->columnOf(field);
    return c >= 0 && !m_grdDetail->view()->isColumnHidden(c);
}

// Reads the heading from the model, so it includes the captions made by SpaltenAnwenden. A missing
// column gives an empty text.
QString TfrmMeisterschaften::SpaltenTitel(const QString& field) const
{
    const int c = m_grdDetail->model()->columnOf(field);
    return c < 0 ? QString() : m_grdDetail->model()->headerData(c, Qt::Horizontal).toString();
}

// Rebuilds the participants' grid for the kind of the current tab. The order matters: the labels
// and the column list come first, since hiding looks a column up in the model; then the hidden
// state is reset, the fixed list is hidden, and SpaltenAnwenden adjusts the score columns to the
// selected championship.
void TfrmMeisterschaften::ArtAnwenden()
{
    const int art = Art();
    RecordSet* d = m_detail;
    const QString fn = art == 1   ? QStringLiteral("Gruppennr.")
                       : art == 2 ? QStringLiteral("Personennr.")
                                  : QStringLiteral("Personennr. (1. Voltigierer)");
    d->fieldDef(QStringLiteral("FN_NUMMER"), QMetaType::LongLong).setDisplayLabel(fn);
    d->fieldDef(QStringLiteral("VEREIN"))
        .setDisplayLabel(art == 3 ? QStringLiteral("Verein (1. Voltigierer)") : QStringLiteral("Verein"));
    d->fieldDef(QStringLiteral("Druckname"))
        .setDisplayLabel(art == 3 ? QStringLiteral("1. Voltigierer") : QStringLiteral("Voltigierer"));

    // The position of a column differs between the kinds: index 2 is FN_NUMMER for groups but
    // STARTNR for individual vaulters. As the view remembers hidden sections by position, STARTNR
    // would inherit the hidden state of FN_NUMMER if the loop below did not show everything first.
    QStringList columns{QStringLiteral("PLATZ")};
    if (art == 1)
        columns << QStringLiteral("GRUPPE");
    else
        columns << QStringLiteral("Druckname");
    if (art == 3)
        columns << QStringLiteral("Druckname2");
    if (art == 2)
        columns << QStringLiteral("STARTNR");
    columns << QStringLiteral("FN_NUMMER");
    if (art == 3)
        columns << QStringLiteral("FN_NUMMER2");
    columns << QStringLiteral("VEREIN");
    if (art == 3)
        columns << QStringLiteral("VEREIN2");
    columns << QStringLiteral("LANDESVERBAND") << QStringLiteral("LK");
    if (art == 2)
        columns << QStringLiteral("GEBJAHR") << QStringLiteral("GESCHLECHT");
    columns << QStringLiteral("LONGE") << QStringLiteral("FN_NUMMER_LF") << QStringLiteral("PFERD")
            << QStringLiteral("EINTRAGUNGSNR") << QStringLiteral("ENDERGEBNIS");
    for (int n = 1; n <= MaxVornoten; ++n)
        columns << vornote(n) << platzVornote(n);
    for (int r = 1; r <= MaxUmlaeufe; ++r)
        columns << umlauf(r) << platzUmlauf(r);
    columns << QStringLiteral("GEAENDERT");
    m_grdDetail->setColumns(columns);
    // The view keeps the hidden sections of the kind shown before.
    for (int c = 0; c < m_grdDetail->model()->columnCount(); ++c)
        m_grdDetail->view()->setColumnHidden(c, false);
    // Hiding these columns takes nothing from the printout, because BerichtDaten reads the values
    // from the record set and not from the grid.
    for (const QString& hidden :
         {QStringLiteral("FN_NUMMER"), QStringLiteral("FN_NUMMER2"), QStringLiteral("VEREIN"),
          QStringLiteral("VEREIN2"), QStringLiteral("LANDESVERBAND"), QStringLiteral("GEBJAHR"),
          QStringLiteral("GESCHLECHT"), QStringLiteral("FN_NUMMER_LF"), QStringLiteral("EINTRAGUNGSNR"),
          QStringLiteral("GEAENDERT")})
        setColumnHidden(hidden, true);
    // Only the groups have members.
    m_grdVoltis->setVisible(art == 1);
    SpaltenAnwenden();
}

// Fits the score columns to the selected championship. With ANZ_VORNOTEN = 1 the first score and
// its place stay visible, because 1 < 1 is false, while number 2 is hidden, because 1 < 2. Without
// a current row both counts are 0 and all score and round columns disappear.
void TfrmMeisterschaften::SpaltenAnwenden()
{
    const RecordSet* q = qry();
    const bool hasRow = q->isOpen() && q->recNo() >= 0;
    const int vornoten = hasRow ? q->value(QStringLiteral("ANZ_VORNOTEN")).toInt() : 0;
    const int umlaeufe = hasRow ? q->value(QStringLiteral("ANZ_UMLAEUFE")).toInt() : 0;
    // A factor that is null, or that has no row to come from, counts as 1.
    const auto faktor = [q, hasRow](const QString& field) {
        return hasRow && !q->isNull(field) ? q->value(field).toDouble() : 1.0;
    };
    for (int n = 1; n <= MaxVornoten; ++n) {
        m_detail->fieldDef(vornote(n), QMetaType::Double)
            .setDisplayLabel(VornoteCaption(n, vornoten, faktor(VornoteFaktor(n))));
        // A score and its place are shown or hidden together.
        setColumnHidden(vornote(n), vornoten < n);
        setColumnHidden(platzVornote(n), vornoten < n);
    }
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        m_detail->fieldDef(umlauf(r), QMetaType::Double)
            .setDisplayLabel(UmlaufCaption(r, faktor(UmlaufFaktor(r))));
        setColumnHidden(umlauf(r), umlaeufe < r);
        setColumnHidden(platzUmlauf(r), umlaeufe < r);
    }
    // The labels were changed in the field definitions, so the view is told to fetch its headings
    // again. The last index is inclusive, hence the minus 1.
    m_grdDetail->model()->headerDataChanged(Qt::Horizontal, 0, m_grdDetail->model()->columnCount() - 1);
}

// Another championship can have other counts and factors, so the columns are adjusted on each
// scroll. The report template depends on the kind alone: kind 2 takes index 1, Mee.rtm. The clamp
// keeps the index between 0 and 2 whatever Art() returns.
void TfrmMeisterschaften::qryAfterScroll()
{
    TfrmBasisFensterData3TabControl::qryAfterScroll();
    SpaltenAnwenden();
    static const char* const templates[] = {"Meg.rtm", "Mee.rtm", "Med.rtm"};
    ReportFileName =
        AppPath() + QStringLiteral("Templates/") + QLatin1String(templates[std::clamp(Art(), 1, 3) - 1]);
}

// The participant's DATEN_ID has to be noted before the base class runs, because reading the rows
// again can move the cursor. Without a current participant the note is null, and LocateDetails
// then leaves the cursor alone.
void TfrmMeisterschaften::CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID,
                                           bool MitSpeichern, bool MitOpen)
{
    m_detailId = m_detail->isOpen() && m_detail->recNo() >= 0 ? m_detail->value(QStringLiteral("DATEN_ID"))
                                                              : QVariant();
    TfrmBasisFensterData3TabControl::CommitAndRefresh(blRefresh, blSubmit, RowID, MitSpeichern, MitOpen);
    LocateDetails();
}

// Returns false when no participant was noted or the set is closed, otherwise whatever the search
// for the noted DATEN_ID gives.
bool TfrmMeisterschaften::LocateDetails()
{
    if (m_detailId.isNull() || !m_detail->isOpen())
        return false;
    return m_detail->locate(QStringLiteral("DATEN_ID"), m_detailId);
}

// After the normal refresh the selected championship is recalculated too, provided the setting
// asks for it. Each callback is tested before it is called, since either may be left empty.
void TfrmMeisterschaften::RefreshNw()
{
    TfrmBasisFensterData3TabControl::RefreshNw();
    if (!m_umgebung.AutomatischAktualisieren || !m_umgebung.AutomatischAktualisieren() || !m_umgebung.Rechnen)
        return;
    // Override cursors are stacked, so this call needs exactly one restore. The catch-all below
    // lets the code reach it even when the calculation throws.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QVariant id =
            qry()->isOpen() && qry()->recNo() >= 0 ? qry()->value(QStringLiteral("ID")) : QVariant();
        if (!id.isNull()) {
            // The second argument is true for this quiet run; Aktualisieren and GeaenderteRechnen
            // pass false.
            m_umgebung.Rechnen(id.toInt(), true);
            // Refreshes without submitting, unlike the two calculations started on request or
            // before printing.
            CommitAndRefresh(true, false, QString(), true, false);
        }
    }
    catch (...) {
        // The automatic recalculation stays quiet: the window keeps showing the rows it has,
        // still marked as changed, until a print or "Aktualisieren" calculates them with messages.
    }
    QGuiApplication::restoreOverrideCursor();
}

// Recalculates the selected championship whether or not a participant is flagged as changed. An
// error from the calculation goes on to the caller, whereas RefreshNw swallows it.
void TfrmMeisterschaften::Aktualisieren()
{
    const QVariant id =
        qry()->isOpen() && qry()->recNo() >= 0 ? qry()->value(QStringLiteral("ID")) : QVariant();
    if (id.isNull() || !m_umgebung.Rechnen)
        return;
    m_umgebung.Rechnen(id.toInt(), false);
    CommitAndRefresh(true, true, QString(), true, false);
}

// Calculates only if at least one participant of the selected championship is flagged; with a
// count of 0 the rows are neither calculated nor read again.
void TfrmMeisterschaften::GeaenderteRechnen()
{
    const QVariant id =
        qry()->isOpen() && qry()->recNo() >= 0 ? qry()->value(QStringLiteral("ID")) : QVariant();
    if (id.isNull() || !m_umgebung.Rechnen)
        return;
    // The flags are counted in the database, not in the rows on display, which may have been read
    // earlier.
    const QueryResult r = FBTransaction()->select(SqlGeaendert, {{QStringLiteral("ID"), id}});
    const int changed = r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
    if (changed > 0) {
        m_umgebung.Rechnen(id.toInt(), false);
        CommitAndRefresh(true, true, QString(), true, false);
    }
}

// The calculation comes first so that the printout does not carry results still due for it. If it
// throws, the base class is not reached and nothing is printed.
void TfrmMeisterschaften::DruckenAuf(Report::Device device)
{
    GeaenderteRechnen();
    TfrmBasisFensterData3TabControl::DruckenAuf(device);
}

// Goes on only if the base class could prepare the report. The document is named after the
// championship's title, or has an empty name without a current row.
bool TfrmMeisterschaften::BerichtVorbereiten()
{
    if (!TfrmBasisFensterData3TabControl::BerichtVorbereiten())
        return false;
    const RecordSet* q = qry();
    report().setDocumentName(q->recNo() >= 0 ? q->value(QStringLiteral("TITEL")).toString() : QString());
    // The report's objects Vornote1, Vornote2 and so on take heading and visibility from the grid,
    // so a score the championship does not have is missing on paper as well. This presumes that
    // SpaltenAnwenden has run for the current row.
    for (int n = 1; n <= MaxVornoten; ++n) {
        const QString name = QStringLiteral("Vornote%1").arg(n);
        report().setObjectText(name, SpaltenTitel(vornote(n)));
        report().setObjectVisible(name, SpalteSichtbar(vornote(n)));
    }
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        const QString name = QStringLiteral("Umlauf%1").arg(r);
        report().setObjectText(name, SpaltenTitel(umlauf(r)));
        report().setObjectVisible(name, SpalteSichtbar(umlauf(r)));
    }
    return true;
}

// Hands the report its data: one header row, the participants, and for groups also the members
// tied to them by a key. Everything is cleared first, otherwise the members from an earlier print
// of groups would still be there when another kind is printed.
void TfrmMeisterschaften::BerichtDaten()
{
    Report& rep = report();
    rep.clearData();
    const RecordSet* q = qry();
    ReportData kopf;
    kopf.fields = {QStringLiteral("Anz. Vornoten"), QStringLiteral("Titel"), QStringLiteral("Anz. Umläufe"),
                   QStringLiteral("Datum"), QStringLiteral("Veranstalter")};
    // Without a current championship the header source keeps its field names but has no row.
    if (q->recNo() >= 0)
        kopf.rows << QStringList{q->value(QStringLiteral("ANZ_VORNOTEN")).toString(),
                                 q->value(QStringLiteral("TITEL")).toString(),
                                 q->value(QStringLiteral("ANZ_UMLAEUFE")).toString(),
                                 q->value(QStringLiteral("DATUMTEXT")).toString(),
                                 q->value(QStringLiteral("VERANSTALTER")).toString()};
    rep.setDataSource(QStringLiteral("Kopfdaten"), kopf);

    // The pipeline's fields and the columns they show.
    static const QList<QPair<QString, QString>> felder = {
        {QStringLiteral("Verein"), QStringLiteral("VEREIN")},
        {QStringLiteral("Verein (2. Voltigierer)"), QStringLiteral("VEREIN2")},
        {QStringLiteral("Jahrgang"), QStringLiteral("GEBJAHR")},
        {QStringLiteral("Damen / Herren"), QStringLiteral("GESCHLECHT")},
        {QStringLiteral("Startnr."), QStringLiteral("STARTNR")},
        {QStringLiteral("LK"), QStringLiteral("LK")},
        {QStringLiteral("Vornote 1"), QStringLiteral("VORNOTE1")},
        {QStringLiteral("Vornote 2"), QStringLiteral("VORNOTE2")},
        {QStringLiteral("Umlauf 1"), QStringLiteral("PRUEFUNG1")},
        {QStringLiteral("Umlauf 2"), QStringLiteral("PRUEFUNG2")},
        {QStringLiteral("Umlauf 3"), QStringLiteral("PRUEFUNG3")},
        {QStringLiteral("Umlauf 4"), QStringLiteral("PRUEFUNG4")},
        {QStringLiteral("Endergebnis"), QStringLiteral("ENDERGEBNIS")},
        {QStringLiteral("Longe"), QStringLiteral("LONGE")},
        {QStringLiteral("Pferd"), QStringLiteral("PFERD")},
        {QStringLiteral("Voltigierer"), QStringLiteral("Druckname")},
        {QStringLiteral("2. Voltigierer"), QStringLiteral("Druckname2")},
        {QStringLiteral("Gruppe"), QStringLiteral("GRUPPE")},
        {QStringLiteral("Gruppennr."), QStringLiteral("FN_NUMMER")},
        {QStringLiteral("Personennr."), QStringLiteral("FN_NUMMER")},
        {QStringLiteral("Personennr. (2. Voltigierer)"), QStringLiteral("FN_NUMMER2")},
        {QStringLiteral("Personennr. (Longe)"), QStringLiteral("FN_NUMMER_LF")},
        {QStringLiteral("Eintragungsnr."), QStringLiteral("EINTRAGUNGSNR")},
        {QStringLiteral("Landesverband"), QStringLiteral("LANDESVERBAND")},
    };
    // The places stand in a list of their own because they go through platzText, which leaves the
    // field empty for a participant not placed, and not through textOf.
    static const QList<QPair<QString, QString>> plaetze = {
        {QStringLiteral("Platz"), QStringLiteral("PLATZ")},
        {QStringLiteral("Platz (Vornote 1)"), QStringLiteral("PLATZV1")},
        {QStringLiteral("Platz (Vornote 2)"), QStringLiteral("PLATZV2")},
        {QStringLiteral("Platz (Umlauf 1)"), QStringLiteral("PLATZP1")},
        {QStringLiteral("Platz (Umlauf 2)"), QStringLiteral("PLATZP2")},
        {QStringLiteral("Platz (Umlauf 3)"), QStringLiteral("PLATZP3")},
        {QStringLiteral("Platz (Umlauf 4)"), QStringLiteral("PLATZP4")},
    };
    // Names and values are matched by position, so both are built in the same order: felder,
    // plaetze, then the key. FN_NUMMER is delivered under Gruppennr. and under Personennr., so
    // that either name can be used in a template.
    ReportData rows;
    for (const auto& f : felder)
        rows.fields << f.first;
    for (const auto& p : plaetze)
        rows.fields << p.first;
    rows.fields << QStringLiteral("Schluessel");
    // The rows in the order the grid shows them.
    const int shown = m_grdDetail->proxy()->rowCount();
    QStringList keys;
    for (int v = 0; v < shown; ++v) {
        // The proxy holds the sorted order, so the first row shown can be any row of the record
        // set; the values have to be read by the source row.
        const int row = m_grdDetail->proxy()->mapToSource(m_grdDetail->proxy()->index(v, 0)).row();
        if (row < 0)
            continue;
        QStringList values;
        for (const auto& f : felder)
            values << textOf(*m_detail, row, f.second);
        for (const auto& p : plaetze)
            values << platzText(*m_detail, row, p.second);
        // Joins entry and competition: 17 and 4 give "17.4", and an entry without a first-round
        // competition gives "17.". The dot keeps 1 with 23 apart from 12 with 3.
        const QString key =
            textOf(*m_detail, row, QStringLiteral("DATEN_ID")) + QLatin1Char('.') +
            m_detail->valueAt(row, m_detail->fieldIndex(QStringLiteral("PRUEFUNG_ID"))).toString();
        values << key;
        keys << key;
        rows.rows << values;
    }
    rep.setDataSource(QStringLiteral("Meisterschaften"), rows);

    // A group's members print under it.
    if (Art() == 1) {
        ReportData voltis;
        voltis.fields = {QStringLiteral("Schluessel"), QStringLiteral("Pos."), QStringLiteral("Nachname"),
                         QStringLiteral("Vorname"), QStringLiteral("Jahrgang")};
        for (int v = 0; v < shown; ++v) {
            const int row = m_grdDetail->proxy()->mapToSource(m_grdDetail->proxy()->index(v, 0)).row();
            if (row < 0)
                continue;
            const QVariant pruefung =
                m_detail->valueAt(row, m_detail->fieldIndex(QStringLiteral("PRUEFUNG_ID")));
            // Without a first-round competition there are no members to look up; the group itself
            // is already among the rows and prints alone.
            if (pruefung.isNull())
                continue;
            // m_voltis holds the members of the current participant only, so each group is queried
            // directly here, which also leaves the cursor on screen where it is.
            const QueryResult members = FBTransaction()->select(
                SqlGruppenVoltis, {{QStringLiteral("DATEN_ID"),
                                    m_detail->valueAt(row, m_detail->fieldIndex(QStringLiteral("DATEN_ID")))},
                                   {QStringLiteral("PRUEFUNG_ID"), pruefung}});
            for (const QVariantList& m : members.rows)
                voltis.rows << QStringList{keys.value(v), m.value(0).toString(), m.value(1).toString(),
                                           m.value(2).toString(), m.value(3).toString()};
        }
        rep.setDataSource(QStringLiteral("Voltigierer"), voltis);
        // The key is the link on both sides, so a member prints under the group whose row carries
        // the same Schluessel.
        rep.setDetail(QStringLiteral("Meisterschaften"), QStringLiteral("Voltigierer"),
                      QStringLiteral("Schluessel"), QStringLiteral("Schluessel"));
    }
}
