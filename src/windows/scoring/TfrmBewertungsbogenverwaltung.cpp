/*
 * Maintains the score sheets in BEWERTUNGSBOEGEN, one page per entry kind, and renders the
 * selected sheet as a preview with one page per judge. The constructor sets up the record set
 * first, then the controls, then the event handlers, because opening the query already reads the
 * controls. Text fields reach the record set through DataFieldLink, while number fields are kept
 * in a map and are read and written here. Scrolling, inserting and previewing end in showRow,
 * which refills the editors and then works out what is visible, enabled and read-only. The flag
 * m_showing is raised while code changes tabs, memo or catalogue controls, so that their handlers
 * do not take this for user input. SheetRules decides which sheets are locked, what a copy takes
 * over and which values are suggested.
 */
#include "windows/scoring/TfrmBewertungsbogenverwaltung.h"

#include "common/CommonRoutines.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/Field.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"
#include "scoring/SheetRules.h"
#include "scoring/VordruckSeite.h"
#include "windows/scoring/TfrmKuerKatalog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

// Rows flagged as deleted stay out of the list, and so do rows whose flag is null, since SQL's =
// does not match null. The parameter is the page's kind: 1, 2 or 3.
const QString TfrmBewertungsbogenverwaltung::SqlBoegen = QStringLiteral(
    "select * from BEWERTUNGSBOEGEN where PRUEFUNGSART_ID = :PRUEFUNGSART_ID and GELOESCHT = '0'");
const QString TfrmBewertungsbogenverwaltung::SqlVorlage =
    QStringLiteral("select * from BEWERTUNGSBOEGEN where ID = :ID");
// The two tables have no join condition: b.ID picks the sheet and v.ART a sample judge set-up, and
// every match of one is paired with every match of the other. If either side finds nothing the
// result is empty, which VorschauReport handles separately. The V_ aliases keep the set-up's judge
// columns apart from anything b.* delivers; VorschauReport adds the prefix again when it looks
// them up.
const QString TfrmBewertungsbogenverwaltung::SqlVorschau = QStringLiteral(
    "select b.*, b.DEFAULT_VOLTIS as VOLTIS, v.ART, v.RICHTER, v.PFERDERICHTERA as V_PFERDERICHTERA, "
    "v.PFERDERICHTERB as V_PFERDERICHTERB, v.PFERDERICHTERC as V_PFERDERICHTERC, "
    "v.PFERDERICHTERD as V_PFERDERICHTERD, v.PFERDERICHTERE as V_PFERDERICHTERE, "
    "v.PFERDERICHTERF as V_PFERDERICHTERF, v.ARTISTICRICHTERA as V_ARTISTICRICHTERA, "
    "v.ARTISTICRICHTERB as V_ARTISTICRICHTERB, v.ARTISTICRICHTERC as V_ARTISTICRICHTERC, "
    "v.ARTISTICRICHTERD as V_ARTISTICRICHTERD, v.ARTISTICRICHTERE as V_ARTISTICRICHTERE, "
    "v.ARTISTICRICHTERF as V_ARTISTICRICHTERF from BEWERTUNGSBOEGEN b, BEWEVERWALTUNG v "
    "where b.ID = :ID and v.ART = :ART");
// A catalogue has a row per exercise, hence the distinct. ID 0 is left out because KATALOG_ID = 0
// on a sheet stands for no catalogue.
const QString TfrmBewertungsbogenverwaltung::SqlKataloge =
    QStringLiteral("select distinct ID from KUERKATALOG where ID > 0 order by ID");
const QString TfrmBewertungsbogenverwaltung::SqlKatalog =
    QStringLiteral("select POS, TITEL from KUERKATALOG where ID = :ID order by POS");
const QString TfrmBewertungsbogenverwaltung::SqlInPruefungen =
    QStringLiteral("select count(*) from PRUEFUNGEN where BEWERTUNGSBOGEN_ID = :ID");
const QString TfrmBewertungsbogenverwaltung::MsgGesperrt = QStringLiteral(
    "Dieser Bewertungsbogen wurde vom Hersteller gesperrt und||kann weder gelöscht noch bearbeitet werden.");
const QString TfrmBewertungsbogenverwaltung::MsgNurPflichttitel =
    QStringLiteral("Dieser Bewertungsbogen wurde vom Hersteller gesperrt.||Es können nur die Titel der "
                   "Pflichtübungen verändert werden.");
const QString TfrmBewertungsbogenverwaltung::MsgTeilerNull =
    QStringLiteral("Die Endnote darf nicht durch 0 geteilt werden. Bitte wählen Sie einen Wert größer 0.");
const QString TfrmBewertungsbogenverwaltung::MsgInVerwendung =
    QStringLiteral("Dieser Bewertungsbogen wird noch in Prüfungen verwendet und||kann daher nicht gelöscht "
                   "werden.||||Bitte ordnen "
                   "Sie diesen Prüfungen zuerst einen anderen Bewertungsbogen zu.");
const QString TfrmBewertungsbogenverwaltung::FrageVorlage =
    QStringLiteral("Soll der aktuelle Bewertungsbogen als Vorlage verwendet werden?");

namespace {
using SheetRules::PartRow;
constexpr const auto& partRows = SheetRules::PartRows;
const QStringList pflichtHinweis = {
    QStringLiteral("Geben Sie hier die Bezeichnungen für die Pflichtübungen ein."),
    QStringLiteral("Für einen Zeilenumbruch lassen Sie ein Leerzeichen."),
    QStringLiteral("Achten Sie darauf, dass nicht mehr als 3 Zeilen angezeigt werden.")};

// For column names, which are plain ASCII. Captions may hold umlauts and go through fromUtf8
// instead.
QString name(const char* field)
{
    return QString::fromLatin1(field);
}

// The label has no parent until the caller puts it into a layout, so each result has to be added
// to one. The buddy receives the focus when the caption's & shortcut is pressed.
QLabel* buddyLabel(const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption);
    l->setBuddy(buddy);
    return l;
}

// Typed text as a number in the user's way of writing it; anything else is 0.
double typedNumber(const QString& text)
{
    // The first locale that accepts the text wins, so the order matters. With a German user locale
    // "1234,56" gives 1234.56 at once and "1234.56" is refused there and read by the C locale, but
    // "1.234" is accepted as 1234 because the point counts as a group separator.
    const QString t = text.trimmed();
    bool ok = false;
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale(QLocale::German).toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    return ok ? d : 0;
}

// Upper-case field names let later lookups compare them exactly, whatever case the database
// reports. Cells are matched to fields by position, so whoever adds a field afterwards has to add
// a cell to the rows as well.
ReportData toReportData(const QueryResult& r)
{
    ReportData d;
    for (const QueryColumn& c : r.columns)
        d.fields << c.name.toUpper();
    for (const QVariantList& row : r.rows) {
        QStringList texts;
        // Doubles get one fixed decimal place, so a factor of 2 prints in the same form as 1.5.
        // Other types use their plain text.
        for (const QVariant& v : row)
            texts << (v.typeId() == QMetaType::Double
                          ? Field::formatNumber(v.toDouble(), QStringLiteral("0.0"))
                          : v.toString());
        d.rows << texts;
    }
    return d;
}
} // namespace

// maxNote is the upper limit for the highest scores of the parts; 0 or a negative value falls back
// to 10. It must be set before the field definitions below, which use it as a range.
TfrmBewertungsbogenverwaltung::TfrmBewertungsbogenverwaltung(int maxNote, QWidget* parent,
                                                             std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, JobBewertungsboegen, std::move(transaction)),
      m_maxNote(maxNote > 0 ? maxNote : 10)
{
    setObjectName(QStringLiteral("frmBewertungsbogenverwaltung"));
    setWindowTitle(QStringLiteral("Bewertungsbogenverwaltung"));
    // Kept as a replaceable function, so the catalogue can come from something other than this
    // modal dialog. It returns the new catalogue's ID, or 0 when cancelled, and neuerKatalog takes
    // 0 or less as "nothing to do".
    NeuerKatalogDialog = [this] {
        TfrmKuerKatalog dlg(this);
        return dlg.exec() == QDialog::Accepted ? dlg.KatalogID : 0;
    };
    RecordSet* q = qry();
    q->setSql(SqlBoegen);
    // Only a starting value that matches the first tab; qryBeforeOpen replaces it with the current
    // page's kind.
    q->setParam(QStringLiteral("PRUEFUNGSART_ID"), 1);
    q->setUpdatingTable(QStringLiteral("BEWERTUNGSBOEGEN"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_BEWEID"));
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int);
    q->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name")).setRequired(true);
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel")).setRequired(true);
    q->fieldDef(QStringLiteral("PFLICHT_ANTEIL"), QMetaType::Double)
        .setDisplayLabel(QStringLiteral("davon entfällt auf die Pflicht"))
        .setRequired(true)
        .setEditFormat(QStringLiteral("0.0"));
    for (const char* f : {"SCHWL", "SCHWP"})
        q->fieldDef(name(f), QMetaType::Double).setEditFormat(QStringLiteral("0.0")).setRequired(true);
    q->fieldDef(QStringLiteral("SCHWPNOTEN"), QMetaType::Int);
    q->fieldDef(QStringLiteral("DEFAULT_VOLTIS"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Standardanzahl Voltis"))
        .setRange(0, 12);
    // The upper limit of 9 suits groups. SetArt lowers it to 8 for the other two kinds and raises
    // it again on return.
    q->fieldDef(QStringLiteral("ANZ_UEB_PFLICHT"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Anzahl Pflichtübungen"))
        .setRange(0, 9);
    q->fieldDef(QStringLiteral("BLOCK"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("1. Block"))
        .setRange(1, 8);
    for (int n = 1; n <= 9; ++n)
        q->fieldDef(QStringLiteral("PFLICHT%1").arg(n))
            .setDisplayLabel(QStringLiteral("Pflichtübung %1").arg(n));
    for (const PartRow& p : partRows) {
        q->fieldDef(name(p.faktor), QMetaType::Double);
        q->fieldDef(name(p.max), QMetaType::Double).setRange(0, m_maxNote);
    }
    // Calculated fields hold the suggestions and the derived judge flag. They read their inputs
    // through s.value, so SheetRules needs no knowledge of the record set, and they are never
    // written back; qryAfterInsert skips them when it fills a new row.
    q->addCalculatedField(QStringLiteral("EndFaktorCalc"), QMetaType::Double, [](const RecordSet& s) {
        return SheetRules::EndFaktorCalc([&s](const QString& c) { return s.value(c); });
    });
    q->addCalculatedField(QStringLiteral("PflichtAnteilCalc"), QMetaType::Double, [](const RecordSet& s) {
        return SheetRules::PflichtAnteilCalc([&s](const QString& c) { return s.value(c); });
    });
    q->addCalculatedField(QStringLiteral("ExtraGestaltung"), QMetaType::Int, [](const RecordSet& s) {
        return SheetRules::ExtraGestaltung([&s](const QString& c) { return s.value(c); });
    });
    grd()->setColumns({QStringLiteral("NAME"), QStringLiteral("TITEL")});
    grd()->sortBy(QStringLiteral("NAME"));
    grd()->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Has to run before the query is opened: qryBeforeOpen reads the tab bar and fills the
    // catalogue list, and qryAfterScroll refreshes the editors, all of which are created here.
    buildControls();

    RecordSet::Events& ev = q->events;
    // Throwing AbortOperation stops the edit; merely returning lets it start. A locked sheet whose
    // titles may be changed therefore gets a warning and still enters edit mode, with applyLock
    // keeping its other fields read-only.
    ev.beforeEdit = [this] {
        const int id = qry()->value(QStringLiteral("ID")).toInt();
        if (!SheetRules::IsLocked(id))
            return;
        if (SheetRules::MemosEditable(id, qry()->value(QStringLiteral("NAME")).toString())) {
            ShowWarning(MsgNurPflichttitel);
            return;
        }
        ShowWarning(MsgGesperrt);
        throw AbortOperation();
    };
    // The handler installed by the base class is saved before it is replaced and is called last,
    // so it runs only for a sheet that is neither locked nor used in a competition.
    const auto baseBeforeDelete = ev.beforeDelete;
    ev.beforeDelete = [this, baseBeforeDelete] {
        const QVariant id = qry()->value(QStringLiteral("ID"));
        if (SheetRules::IsLocked(id.toInt())) {
            ShowWarning(MsgGesperrt);
            throw AbortOperation();
        }
        // Competitions scored on this sheet would lose their scoring with it.
        const QueryResult used = FBTransaction()->select(SqlInPruefungen, {{QStringLiteral("ID"), id}});
        if (!used.rows.isEmpty() && used.rows.first().value(0).toInt() > 0) {
            ShowWarning(MsgInVerwendung);
            throw AbortOperation();
        }
        if (baseBeforeDelete)
            baseBeforeDelete();
    };
    ev.beforeInsert = [this] {
        // The answer is asked for here because the row to be copied is still the current one.
        // m_pattern carries its ID to qryAfterInsert; clearing it first keeps an earlier answer
        // from turning the next insert into a copy.
        m_pattern = QVariant();
        RecordSet* s = qry();
        if (s->recNo() < 0 || s->isEmpty())
            return;
        if (SheetRules::OfferedAsPattern(s->value(QStringLiteral("VORDRUCK")).toString(),
                                         s->value(QStringLiteral("EXTRAPFERDENOTE")),
                                         s->value(QStringLiteral("FEI"))) &&
            AskYesNo(FrageVorlage) == mrYes)
            m_pattern = s->value(QStringLiteral("ID"));
    };
    // The number editors have no DataFieldLink, so changes to the current row are brought to them
    // here, together with the suggestions that depend on those numbers. Changes to other rows are
    // ignored.
    connect(q, &RecordSet::rowChanged, this, [this](int row) {
        if (row == qry()->recNo() && !m_showing) {
            showNumbers();
            updateSuggestions();
        }
    });

    cxPropStore().add(this, "size");
    resize(1360, 820);
    // Comes last, when field definitions, controls and handlers are all in place.
    FormCreate();
}

TfrmBewertungsbogenverwaltung::~TfrmBewertungsbogenverwaltung()
{
    // The editors follow the query while it closes; they and this dialog's members are still
    // there now, not any more when the base closes it.
    qry()->events = {};
    qry()->close();
}

// Creates an editor for a numeric field and registers it under the field name, with its number of
// decimals. From then on showNumbers fills it and enablePartRows can find it, so a field may have
// only one such editor.
QLineEdit* TfrmBewertungsbogenverwaltung::numberEdit(const QString& field, int decimals)
{
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("dbed") + field);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(80);
    m_numbers.insert(field, e);
    m_decimals.insert(field, decimals);
    // textEdited fires for typing but not for setText, so refreshing the display never starts an
    // edit. The first keystroke puts the row into edit mode; if beforeEdit refuses, showNumbers
    // brings back the stored number over what was typed.
    connect(e, &QLineEdit::textEdited, this, [this, e] {
        if (qry()->isEditing())
            return;
        if (!UserAction([this] { qry()->edit(); }))
            showNumbers();
        else
            e->setModified(true);
    });
    // The value is stored when the field is left or Enter is pressed, not per keystroke. Without a
    // running edit there is nothing to store, and the read-only weights must not be written back
    // from their rounded display.
    connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
        if (!qry()->isEditing() || e->isReadOnly())
            return;
        // Text that is no number counts as 0.
        if (!UserAction([&] { qry()->setValue(field, typedNumber(e->text())); }))
            e->setFocus();
        // Rewrites the typed text in the field's own format, or restores the stored number if it
        // was refused. The part rows come after it because they look at the displayed factor.
        showNumbers();
        enablePartRows();
        updateSuggestions();
    });
    return e;
}

void TfrmBewertungsbogenverwaltung::buildControls()
{
    buildPageTabs();
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The add functions share this counter by reference and each advances it past the rows it
    // used, so the order of the calls is the order on screen.
    int row = 0;
    addNameRows(grid, row);
    addGroupRow(grid, row);
    addCompulsoryRows(grid, row);
    addPartRows(grid, row);
    addDivisorRows(grid, row);
    addWeightRow(grid, row);
    addDifficultyRows(grid, row);
    QGroupBox* katalog = buildCatalogueBox();
    arrangeBody(page, katalog);
    addPreviewButton();
    addPageCommands();
}

// The "dbed" prefix plus the field name is how edit() finds the editor and how applyLock
// recognises it, so neither may be changed on its own. With ownEnabling the link leaves the
// enabled state alone; enableMemos or enablePartRows decides it, and otherwise both sides would
// overwrite each other.
QLineEdit* TfrmBewertungsbogenverwaltung::textEdit(const QString& field, int maxLength, bool ownEnabling)
{
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("dbed") + field);
    e->setMaxLength(maxLength);
    (new DataFieldLink(qry(), field, e))->setManagesEnabled(!ownEnabling);
    return e;
}

// One page per entry kind.
void TfrmBewertungsbogenverwaltung::buildPageTabs()
{
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("pcArt"));
    m_tabs->addTab(QStringLiteral("Gruppen (Strg+G)"));
    m_tabs->addTab(QStringLiteral("Einzelvoltigierer (Strg+E)"));
    m_tabs->addTab(QStringLiteral("Doppelvoltigierer (Strg+D)"));
    // Connected after the tabs are added, because adding the first tab already makes it current
    // and emits this signal. The order of the tabs is fixed: index 0, 1 and 2 become the kinds 1,
    // 2 and 3 stored in PRUEFUNGSART_ID.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_showing)
            return;
        SetArt(index + 1);
    });
}

// Name and title, beside them the lock notice.
void TfrmBewertungsbogenverwaltung::addNameRows(QGridLayout* grid, int& row)
{
    QLineEdit* nameEdit = textEdit(QStringLiteral("NAME"), 50);
    nameEdit->setToolTip(QStringLiteral(
        "Über diesen Namen wählen Sie den Bewertungsbogen beim Einrichten der Prüfungen aus."));
    QLineEdit* titel = textEdit(QStringLiteral("TITEL"), 50);
    titel->setToolTip(QStringLiteral("Dieser Titel erscheint als Überschrift auf dem Bewertungsbogen."));
    grid->addWidget(buddyLabel(QStringLiteral("&Name"), nameEdit), row, 0);
    grid->addWidget(nameEdit, row, 1, 1, 3);
    m_lblGesperrt = new QLabel(
        QStringLiteral("Bewertungsbogen\nist vom Hersteller\ngesperrt und kann\nnicht bearbeitet\nwerden."));
    m_lblGesperrt->setObjectName(QStringLiteral("lblGesperrt"));
    m_lblGesperrt->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Column 4 lies outside the form, whose rows span columns 0 to 3, so the notice can stretch
    // over four rows without moving them.
    grid->addWidget(m_lblGesperrt, row, 4, 4, 1, Qt::AlignTop);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("&Titel"), titel), row, 0);
    grid->addWidget(titel, row++, 1, 1, 3);
}

// Groups only: free texts, vaulters, compulsory factor and first block.
void TfrmBewertungsbogenverwaltung::addGroupRow(QGridLayout* grid, int& row)
{
    QLineEdit* zeit1 = textEdit(QStringLiteral("ZEIT1"), 50);
    QLineEdit* zeit2 = textEdit(QStringLiteral("ZEIT2"), 50);
    QLineEdit* voltis = textEdit(QStringLiteral("DEFAULT_VOLTIS"), 2);
    auto* variabel = new QCheckBox(QStringLiteral("Anzahl der Voltigierer ist variabel"));
    variabel->setObjectName(QStringLiteral("chbAnzVoltiVariabel"));
    new DataFieldLink(qry(), QStringLiteral("ANZ_VOLTI_VARIABEL"), variabel);
    QLineEdit* pflichtFaktor = numberEdit(QStringLiteral("PFLICHT_FAKTOR"), 1);
    QLineEdit* block = textEdit(QStringLiteral("BLOCK"), 1);
    // One container for all these fields, so showRow can hide them with a single call and leave no
    // gaps or stray labels on the other pages.
    auto* groupRow = new QWidget;
    auto* gr = new QGridLayout(groupRow);
    gr->setContentsMargins(0, 0, 0, 0);
    gr->addWidget(buddyLabel(QStringLiteral("Zeit 1"), zeit1), 0, 0);
    gr->addWidget(zeit1, 0, 1);
    gr->addWidget(buddyLabel(QStringLiteral("Zeit 2"), zeit2), 0, 2);
    gr->addWidget(zeit2, 0, 3);
    gr->addWidget(buddyLabel(QStringLiteral("Standardanzahl Voltis"), voltis), 1, 0);
    gr->addWidget(voltis, 1, 1);
    gr->addWidget(variabel, 1, 2, 1, 2);
    gr->addWidget(buddyLabel(QStringLiteral("Pflichtfaktor"), pflichtFaktor), 2, 0);
    gr->addWidget(pflichtFaktor, 2, 1);
    gr->addWidget(buddyLabel(QStringLiteral("1. Block"), block), 2, 2);
    gr->addWidget(block, 2, 3);
    m_groupsOnly << groupRow;
    grid->addWidget(groupRow, row++, 0, 1, 4);
}

// The count and titles of the compulsory exercises.
void TfrmBewertungsbogenverwaltung::addCompulsoryRows(QGridLayout* grid, int& row)
{
    QLineEdit* anzahl = textEdit(QStringLiteral("ANZ_UEB_PFLICHT"), 1);
    // Reacts to every change of the text, including those made while a row is shown, so the title
    // fields follow the count before it is stored. enableMemos looks the editor up in the dialog,
    // so the text must not change before arrangeBody has placed the page there.
    connect(anzahl, &QLineEdit::textChanged, this, [this] { enableMemos(); });
    grid->addWidget(buddyLabel(QStringLiteral("Anzahl Pflichtübungen"), anzahl), row, 0);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Gesamt")));
    countRow->addWidget(anzahl);
    countRow->addStretch();
    grid->addLayout(countRow, row++, 1);
    auto* pflichtBox = new QGroupBox(QStringLiteral("Pflichtübungen"));
    auto* pg = new QGridLayout(pflichtBox);
    for (int n = 1; n <= 9; ++n) {
        QLineEdit* e = textEdit(QStringLiteral("PFLICHT%1").arg(n), 50, true);
        e->setToolTip(pflichtHinweis.join(QLatin1Char('\n')));
        m_pflicht << e;
        // Five titles per column pair: n = 5 lands in row 4, columns 0 and 1, and n = 6 starts
        // again at row 0, columns 2 and 3.
        pg->addWidget(new QLabel(QString::number(n)), (n - 1) % 5, ((n - 1) / 5) * 2);
        pg->addWidget(e, (n - 1) % 5, ((n - 1) / 5) * 2 + 1);
    }
    grid->addWidget(pflichtBox, row++, 0, 1, 4);
}

// The scored parts: factor, highest score and title.
void TfrmBewertungsbogenverwaltung::addPartRows(QGridLayout* grid, int& row)
{
    auto* parts = new QGroupBox(QStringLiteral("Teilnoten"));
    auto* pt = new QGridLayout(parts);
    pt->addWidget(new QLabel(QStringLiteral("Faktor")), 0, 1);
    pt->addWidget(new QLabel(QStringLiteral("max.")), 0, 2);
    pt->addWidget(new QLabel(QStringLiteral("Titel")), 0, 3);
    int r = 1;
    for (const PartRow& p : partRows) {
        QLineEdit* faktor = numberEdit(name(p.faktor), 1);
        QLineEdit* max = numberEdit(name(p.max), 1);
        QLineEdit* titelEdit = textEdit(name(p.titel), 20, true);
        auto* caption = new QLabel(QString::fromUtf8(p.caption));
        caption->setBuddy(faktor);
        // showRow renames this caption according to the page and uses the pointer unchecked, so
        // the part table must keep a row with this factor.
        if (QByteArray(p.faktor) == "EIND_FAKTOR")
            m_lblEind = caption;
        pt->addWidget(caption, r, 0);
        pt->addWidget(faktor, r, 1);
        pt->addWidget(max, r, 2);
        pt->addWidget(titelEdit, r++, 3);
    }
    grid->addWidget(parts, row++, 0, 1, 4);
}

// Divisor and compulsory share with their suggestions, the deduction and the separate judges.
void TfrmBewertungsbogenverwaltung::addDivisorRows(QGridLayout* grid, int& row)
{
    QLineEdit* teiler = numberEdit(QStringLiteral("END_FAKTOR"), 1);
    QLineEdit* anteil = textEdit(QStringLiteral("PFLICHT_ANTEIL"), 10);
    anteil->setAlignment(Qt::AlignRight);
    anteil->setMaximumWidth(80);
    m_lblTeiler = buddyLabel(QStringLiteral("Endnote wird geteilt durch"), teiler);
    m_vorschlagEnd = new QLabel;
    m_vorschlagEnd->setObjectName(QStringLiteral("lblEndFaktorCalc"));
    m_vorschlagPflicht = new QLabel;
    m_vorschlagPflicht->setObjectName(QStringLiteral("lblPflichtAnteilCalc"));
    // The texts come from updateSuggestions. They are hints beside the editors and are not copied
    // into the fields.
    for (QLabel* l : {m_vorschlagEnd, m_vorschlagPflicht})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_lblTeiler, row, 0);
    grid->addWidget(teiler, row, 1);
    grid->addWidget(m_vorschlagEnd, row++, 2);
    grid->addWidget(buddyLabel(QStringLiteral("davon entfällt auf die Pflicht"), anteil), row, 0);
    grid->addWidget(anteil, row, 1);
    grid->addWidget(m_vorschlagPflicht, row++, 2);
    m_mitAbzug = new QCheckBox;
    m_mitAbzug->setObjectName(QStringLiteral("chbMitAbzug"));
    new DataFieldLink(qry(), QStringLiteral("MITABZUG"), m_mitAbzug);
    grid->addWidget(m_mitAbzug, row++, 0, 1, 4);
    m_extraPferd = new QCheckBox(QStringLiteral("Gesonderte Richter für Pferdenote (nur lesen)"));
    m_extraGestaltung = new QCheckBox(QStringLiteral("Gesonderte Richter für Gestaltung (nur lesen)"));
    // These two only display stored flags. They have no link to the record set; showRow sets their
    // check marks.
    m_extraPferd->setEnabled(false);
    m_extraGestaltung->setEnabled(false);
    grid->addWidget(m_extraPferd, row, 0, 1, 2);
    grid->addWidget(m_extraGestaltung, row++, 2, 1, 2);
}

// The judge-table weights, read only.
void TfrmBewertungsbogenverwaltung::addWeightRow(QGridLayout* grid, int& row)
{
    m_gewichtung = new QGroupBox(QStringLiteral("Gewichtung"));
    auto* gw = new QHBoxLayout(m_gewichtung);
    const std::pair<const char*, const char*> weights[] = {
        {"KUERAUSF_FAKTOR", "Pferdenote"}, {"KUEREND_FAKTOR", "Technik"}, {"KUERSCHW_FAKTOR", "Gestaltung"}};
    for (const auto& [field, caption] : weights) {
        QLineEdit* e = numberEdit(name(field), 3);
        // Besides blocking input, this makes the editingFinished handler skip these fields.
        // applyLock leaves them out by name, so they remain read-only on sheets that are not
        // locked.
        e->setReadOnly(true);
        auto* l = buddyLabel(QString::fromUtf8(caption), e);
        gw->addWidget(l);
        gw->addWidget(e);
        // This weight has visibility rules of its own, so its label and editor are remembered.
        // showRow first applies the page rule and then the sheet rule, which has the last word
        // when a row is shown.
        if (QByteArray(field) == "KUERSCHW_FAKTOR") {
            m_lblKuerSchw = l;
            m_soloAndPairs << e; // shown with its label only
        }
    }
    grid->addWidget(m_gewichtung, row++, 0, 1, 4);
}

// Difficulty points of individuals and pairs, and their description.
void TfrmBewertungsbogenverwaltung::addDifficultyRows(QGridLayout* grid, int& row)
{
    auto* schw = new QGroupBox(QStringLiteral("Faktoren / Beschreibung für Schwierigkeit:"));
    auto* sg = new QGridLayout(schw);
    QLineEdit* hs = numberEdit(QStringLiteral("SCHWHS"), 1);
    auto* hsLabel = buddyLabel(QStringLiteral("HS"), hs);
    sg->addWidget(hsLabel, 0, 0);
    sg->addWidget(hs, 0, 1);
    // These sit inside the box that individuals and pairs share. They are hidden separately for
    // pairs, while the box as a whole disappears for groups.
    m_individualOnly << hsLabel << hs;
    QLineEdit* s = numberEdit(QStringLiteral("SCHWS"), 1);
    QLineEdit* m = numberEdit(QStringLiteral("SCHWM"), 1);
    QLineEdit* l = textEdit(QStringLiteral("SCHWL"), 10);
    sg->addWidget(buddyLabel(QStringLiteral("S"), s), 0, 2);
    sg->addWidget(s, 0, 3);
    sg->addWidget(buddyLabel(QStringLiteral("M"), m), 0, 4);
    sg->addWidget(m, 0, 5);
    sg->addWidget(buddyLabel(QStringLiteral("L"), l), 0, 6);
    sg->addWidget(l, 0, 7);
    QLineEdit* noten = numberEdit(QStringLiteral("SCHWNOTEN"), 0);
    sg->addWidget(buddyLabel(QStringLiteral("Bewertbare Übungsteile"), noten), 1, 0, 1, 2);
    sg->addWidget(noten, 1, 2);
    QLineEdit* schwp = textEdit(QStringLiteral("SCHWP"), 10);
    QLineEdit* schwpNoten = textEdit(QStringLiteral("SCHWPNOTEN"), 3);
    auto* schwpLabel = buddyLabel(QStringLiteral("Pflichtübungsteile:    Note"), schwp);
    auto* schwpAnzahl = buddyLabel(QStringLiteral("Anzahl"), schwpNoten);
    sg->addWidget(schwpLabel, 1, 3, 1, 2);
    sg->addWidget(schwp, 1, 5);
    sg->addWidget(schwpAnzahl, 1, 6);
    sg->addWidget(schwpNoten, 1, 7);
    m_individualOnly << schwpLabel << schwp << schwpAnzahl << schwpNoten;
    m_soloAndPairs << schw;
    grid->addWidget(schw, row++, 0, 1, 4);
    m_schwInfo = new QPlainTextEdit;
    m_schwInfo->setObjectName(QStringLiteral("dbmeSchwInfo"));
    m_schwInfo->setMaximumHeight(60);
    // textChanged also fires when showRow sets the text, and m_showing keeps that from being
    // stored as an edit. If the value is refused, showRow puts the stored description back.
    connect(m_schwInfo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing || m_schwInfo->isReadOnly())
            return;
        if (!UserAction([this] { qry()->setValue(QStringLiteral("SCHWINFO"), m_schwInfo->toPlainText()); }))
            showRow();
    });
    grid->addWidget(new QLabel(QStringLiteral("Beschreibung\nder\nSchwierigkeit")), row, 0);
    grid->addWidget(m_schwInfo, row++, 1, 1, 3);
}

// The freestyle catalogue: none or an existing one, a new one made here.
QGroupBox* TfrmBewertungsbogenverwaltung::buildCatalogueBox()
{
    auto* katalog = new QGroupBox(QStringLiteral("Kür-Katalog"));
    auto* kg = new QGridLayout(katalog);
    m_rbKein = new QRadioButton(QStringLiteral("Kein Katalog"));
    m_rbBestehend = new QRadioButton(QStringLiteral("Bestehender Katalog"));
    m_rbKein->setObjectName(QStringLiteral("rbKeinKatalog"));
    m_rbBestehend->setObjectName(QStringLiteral("rbBestehenderKatalog"));
    auto* group = new QButtonGroup(katalog);
    group->addButton(m_rbKein);
    group->addButton(m_rbBestehend);
    m_katalog = new QComboBox;
    m_katalog->setObjectName(QStringLiteral("cbKatalog"));
    m_katalog->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_katalogRows = new QTableWidget(0, 2);
    m_katalogRows->setHorizontalHeaderLabels({QStringLiteral("Pos."), QStringLiteral("Übung")});
    m_katalogRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_katalogRows->horizontalHeader()->setStretchLastSection(true);
    m_katalogRows->verticalHeader()->hide();
    m_btnNeuerKatalog = new QPushButton(QStringLiteral("Neuer Katalog"));
    m_btnNeuerKatalog->setObjectName(QStringLiteral("btnNeuerKatalog"));
    kg->addWidget(m_rbKein, 0, 0);
    kg->addWidget(m_rbBestehend, 1, 0);
    kg->addWidget(m_katalog, 1, 1);
    kg->addWidget(m_btnNeuerKatalog, 2, 0);
    kg->addWidget(m_katalogRows, 3, 0, 1, 3);
    kg->setColumnStretch(2, 1);
    kg->setRowStretch(3, 1);
    // clicked and activated come from the user only, not from setChecked or setCurrentIndex, so
    // showing a sheet does not store a catalogue.
    connect(m_rbKein, &QRadioButton::clicked, this, [this] { setCatalogue(false); });
    connect(m_rbBestehend, &QRadioButton::clicked, this, [this] { setCatalogue(true); });
    connect(m_katalog, &QComboBox::activated, this, [this] { setCatalogue(true); });
    connect(m_btnNeuerKatalog, &QPushButton::clicked, this, [this] { neuerKatalog(); });

    return katalog;
}

// Pages on top; below them the list of the page's sheets, beside it the sheet and its
// catalogue, all as tall as the window: the list shows many sheets at once.
void TfrmBewertungsbogenverwaltung::arrangeBody(QWidget* page, QGroupBox* katalog)
{
    // The base class has already placed the grid in this layout. It is taken out and put back in
    // beside the form, below the tabs.
    auto* body = qobject_cast<QVBoxLayout*>(Body()->layout());
    body->removeWidget(grd());
    grd()->setMinimumWidth(280);
    grd()->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* lower = new QHBoxLayout;
    // Stretch factors 2, 5 and 2: of 900 pixels about 200, 500 and 200, except that the list keeps
    // its minimum of 280.
    lower->addWidget(grd(), 2);
    lower->addWidget(page, 5);
    lower->addWidget(katalog, 2);
    body->addWidget(m_tabs);
    body->addLayout(lower, 1);
}

void TfrmBewertungsbogenverwaltung::addPreviewButton()
{
    m_btnVorschau = new QPushButton(QStringLiteral("&Vorschau"));
    m_btnVorschau->setObjectName(QStringLiteral("btnVorschau"));
    ButtonRow()->insertWidget(0, m_btnVorschau);
    connect(m_btnVorschau, &QPushButton::clicked, this, [this] { vorschau(); });
}

// "Einfügen", and the pages on Ctrl+G, Ctrl+E and Ctrl+D.
void TfrmBewertungsbogenverwaltung::addPageCommands()
{
    miEinfuegen()->setText(QStringLiteral("Ein&fügen"));
    ppm()->addSeparator();
    const std::pair<const char*, Qt::Key> pages[] = {
        {"&Gruppe", Qt::Key_G}, {"&Einzel", Qt::Key_E}, {"&Doppel", Qt::Key_D}};
    int art = 1;
    for (const auto& [caption, key] : pages) {
        QAction* a = ppm()->addAction(QString::fromUtf8(caption));
        a->setShortcut(QKeySequence(Qt::CTRL | key));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Added to the dialog as well as to the menu, so the shortcut works while the menu is
        // closed. The shortcut context limits it to the time the focus is in this dialog or its
        // children.
        addAction(a);
        // art is captured by value, so the three actions keep 1, 2 and 3 although the counter runs
        // on.
        connect(a, &QAction::triggered, this, [this, art] { SetArt(art); });
        ++art;
    }
}

// Returns null for a name that has no editor, or while the form is not yet part of the dialog.
// Callers use the result unchecked.
QLineEdit* TfrmBewertungsbogenverwaltung::edit(const QString& field) const
{
    return findChild<QLineEdit*>(QStringLiteral("dbed") + field);
}

int TfrmBewertungsbogenverwaltung::Art() const
{
    return m_tabs->currentIndex() + 1;
}

// Switches the page and reloads the list. It is reached from a tab click, when the tab has already
// moved, and from the page commands, when it has not, so it sets the tab itself in both cases.
void TfrmBewertungsbogenverwaltung::SetArt(int art)
{
    RecordSet* q = qry();
    // A pending edit is saved first; a sheet that cannot be saved keeps the page.
    if (q->isEditing() && !UserAction([q] { q->post(); })) {
        // The query parameter still holds the kind of the loaded rows, because it changes only
        // after a successful save. It is used to move the tab back: parameter 2 gives index 1. The
        // flag keeps that move from calling SetArt again.
        m_showing = true;
        m_tabs->setCurrentIndex(q->param(QStringLiteral("PRUEFUNGSART_ID")).toInt() - 1);
        m_showing = false;
        return;
    }
    // The tab must be right before the query opens, since qryBeforeOpen takes the kind from it.
    m_showing = true;
    m_tabs->setCurrentIndex(art - 1);
    m_showing = false;
    q->fieldDef(QStringLiteral("ANZ_UEB_PFLICHT"), QMetaType::Int).setRange(0, art == 1 ? 9 : 8);
    UserAction([q, art] {
        q->close();
        q->setParam(QStringLiteral("PRUEFUNGSART_ID"), art);
        q->open();
    });
}

// Runs on every opening, whoever starts it, so the rows always fit the visible tab. The catalogue
// list is read again at the same time and picks up catalogues added meanwhile.
void TfrmBewertungsbogenverwaltung::qryBeforeOpen()
{
    TfrmBasisDialogData::qryBeforeOpen();
    qry()->setParam(QStringLiteral("PRUEFUNGSART_ID"), Art());
    fillCatalogueList();
}

// Reloads the list but keeps the selected catalogue by its ID, not by position, because positions
// shift when catalogues are added. If it is gone the first entry is selected; an empty list ends
// up without a selection.
void TfrmBewertungsbogenverwaltung::fillCatalogueList()
{
    const QVariant current = m_katalog->currentData();
    const QueryResult ids = FBTransaction()->select(SqlKataloge, {});
    const QSignalBlocker block(m_katalog);
    m_katalog->clear();
    for (const QVariantList& r : ids.rows)
        m_katalog->addItem(QStringLiteral("Katalog %1").arg(r.value(0).toInt()), r.value(0));
    const int i = m_katalog->findData(current);
    m_katalog->setCurrentIndex(i >= 0 ? i : 0);
}

void TfrmBewertungsbogenverwaltung::qryAfterScroll()
{
    TfrmBasisDialogData::qryAfterScroll();
    showRow();
}

// Brings the whole form in line with the current row. The page-dependent part comes first and also
// runs without a row, so an empty page still shows the right fields; everything after the early
// return needs a row.
void TfrmBewertungsbogenverwaltung::showRow()
{
    RecordSet* q = qry();
    const int art = Art();
    for (QWidget* w : std::as_const(m_groupsOnly))
        w->setVisible(art == 1);
    for (QWidget* w : std::as_const(m_soloAndPairs))
        w->setVisible(art != 1);
    for (QWidget* w : std::as_const(m_individualOnly))
        w->setVisible(art == 2);
    // The ninth exercise exists for groups only, matching the limits of 9 and 8 that SetArt sets.
    m_pflicht.last()->setVisible(art == 1);
    m_lblEind->setText(art == 1 ? QStringLiteral("Eindruck") : QStringLiteral("Benutzerdef."));
    m_mitAbzug->setText(art == 2 ? QStringLiteral("Mit Abzug von der Pflicht- / vorl. Endnote")
                                 : QStringLiteral("Mit Abzug von der Pflichtnote / vorl. Endnote"));
    if (!q->isOpen() || q->recNo() < 0) {
        showNumbers();
        return;
    }
    // Keeps the memo's textChanged handler from writing the text straight back into the row.
    m_showing = true;
    m_schwInfo->setPlainText(q->value(QStringLiteral("SCHWINFO")).toString());
    m_showing = false;
    const int id = q->value(QStringLiteral("ID")).toInt();
    const bool zusatzKuer = q->value(QStringLiteral("ZUSATZKUER")).toString() == QStringLiteral("1");
    m_lblTeiler->setText(zusatzKuer && art != 3 ? QStringLiteral("Endnote Technikprogramm wird geteilt durch")
                                                : QStringLiteral("Endnote wird geteilt durch"));
    m_gewichtung->setVisible(SheetRules::ShowsWeights(id));
    m_lblKuerSchw->setVisible(SheetRules::ShowsCompositionWeight(id));
    edit(QStringLiteral("KUERSCHW_FAKTOR"))->setVisible(SheetRules::ShowsCompositionWeight(id));
    m_extraPferd->setChecked(q->value(QStringLiteral("EXTRAPFERDENOTE")).toString() == QStringLiteral("1"));
    m_extraGestaltung->setChecked(q->value(QStringLiteral("ExtraGestaltung")).toInt() == 1);
    // Has to come before enablePartRows, which reads the factors from the editors' text and would
    // otherwise judge by the previous sheet.
    showNumbers();
    showCatalogue();
    enableMemos();
    applyLock();
    enablePartRows();
    updateSuggestions();
}

// Fills all registered number editors from the record set. Without a row, or for a null value, the
// editor is left blank, so a missing number can be told from a stored 0.
void TfrmBewertungsbogenverwaltung::showNumbers()
{
    RecordSet* q = qry();
    const bool onRow = q->isOpen() && q->recNo() >= 0;
    for (auto it = m_numbers.begin(); it != m_numbers.end(); ++it) {
        const QVariant v = onRow ? q->value(it.key()) : QVariant();
        const int decimals = m_decimals.value(it.key());
        // The format follows the decimals given to numberEdit: 0 and 1 have their own, and any
        // other value shows three places.
        it.value()->setText(v.isNull() ? QString()
                                       : Field::formatNumber(v.toDouble(), decimals == 0 ? QStringLiteral("0")
                                                                           : decimals == 1
                                                                               ? QStringLiteral("0.0")
                                                                               : QStringLiteral("0.000")));
    }
}

// Derives the catalogue controls from KATALOG_ID alone. Null and 0 both count as no catalogue, and
// the exercise table is then emptied without a query.
void TfrmBewertungsbogenverwaltung::showCatalogue()
{
    RecordSet* q = qry();
    const int katalogId = q->value(QStringLiteral("KATALOG_ID")).toInt();
    const bool existing = katalogId >= 1;
    m_showing = true;
    m_rbKein->setChecked(!existing);
    m_rbBestehend->setChecked(existing);
    if (existing) {
        // A catalogue that is not in the list leaves the combo box on its previous entry. The
        // exercises below are loaded by the stored ID in either case.
        const int i = m_katalog->findData(katalogId);
        if (i >= 0)
            m_katalog->setCurrentIndex(i);
    }
    m_showing = false;
    m_katalog->setEnabled(existing && !SheetRules::IsLocked(q->value(QStringLiteral("ID")).toInt()));
    m_katalogRows->setEnabled(existing);
    m_katalogRows->setRowCount(0);
    if (!existing)
        return;
    const QueryResult rows = FBTransaction()->select(SqlKatalog, {{QStringLiteral("ID"), katalogId}});
    m_katalogRows->setRowCount(static_cast<int>(rows.rows.size()));
    for (int r = 0; r < rows.rows.size(); ++r)
        for (int c = 0; c < 2; ++c)
            m_katalogRows->setItem(r, c, new QTableWidgetItem(rows.rows[r].value(c).toString()));
}

// Enables as many title fields as the count says: with 3, fields 1 to 3 are enabled and the rest
// disabled. Empty or non-numeric text disables them all. It reads the editor and not the row, so
// it also works while the user is typing.
void TfrmBewertungsbogenverwaltung::enableMemos()
{
    bool ok = false;
    const int count = edit(QStringLiteral("ANZ_UEB_PFLICHT"))->text().toInt(&ok);
    for (int n = 1; n <= m_pflicht.size(); ++n)
        m_pflicht[n - 1]->setEnabled(ok && count > n - 1);
}

// A part with a factor of 0 or less, or without a readable one, does not count, so its highest
// score and title cannot be entered. Their stored values are not touched.
void TfrmBewertungsbogenverwaltung::enablePartRows()
{
    for (const PartRow& p : partRows) {
        const bool on = typedNumber(m_numbers.value(name(p.faktor))->text()) > 0;
        m_numbers.value(name(p.max))->setEnabled(on);
        edit(name(p.titel))->setEnabled(on);
    }
}

// Works with read-only and not with disabled, so locked texts can still be selected and the
// enabled state stays with enableMemos and enablePartRows.
void TfrmBewertungsbogenverwaltung::applyLock()
{
    RecordSet* q = qry();
    const int id = q->value(QStringLiteral("ID")).toInt();
    const bool locked = q->recNo() >= 0 && SheetRules::IsLocked(id);
    // The titles and the difficulty description follow a rule of their own: on some locked sheets
    // they stay editable. Without a row they count as editable, since nothing is locked.
    const bool memos =
        q->recNo() < 0 || SheetRules::MemosEditable(id, q->value(QStringLiteral("NAME")).toString());
    m_lblGesperrt->setVisible(locked);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->objectName().startsWith(QStringLiteral("dbed")) && !m_pflicht.contains(e) &&
            e->objectName() != QStringLiteral("dbedKUERAUSF_FAKTOR") &&
            e->objectName() != QStringLiteral("dbedKUEREND_FAKTOR") &&
            e->objectName() != QStringLiteral("dbedKUERSCHW_FAKTOR"))
            e->setReadOnly(locked);
    for (QLineEdit* e : std::as_const(m_pflicht))
        e->setReadOnly(!memos);
    m_schwInfo->setReadOnly(!memos);
    // The catalogue combo box is missing here because showCatalogue sets it, depending on both the
    // lock and the chosen option.
    for (QWidget* w : {static_cast<QWidget*>(m_rbKein), static_cast<QWidget*>(m_rbBestehend),
                       static_cast<QWidget*>(m_btnNeuerKatalog)})
        w->setEnabled(!locked);
}

void TfrmBewertungsbogenverwaltung::updateSuggestions()
{
    RecordSet* q = qry();
    if (!q->isOpen() || q->recNo() < 0) {
        m_vorschlagEnd->clear();
        m_vorschlagPflicht->clear();
        return;
    }
    const auto vorschlag = [](const QVariant& v) {
        return QStringLiteral("(Vorschlag: ") + Field::formatNumber(v.toDouble(), QStringLiteral("0.0")) +
               QLatin1Char(')');
    };
    m_vorschlagEnd->setText(vorschlag(q->value(QStringLiteral("EndFaktorCalc"))));
    m_vorschlagPflicht->setText(vorschlag(q->value(QStringLiteral("PflichtAnteilCalc"))));
}

// Fills the new row either from the pattern chosen in beforeInsert or with the defaults for the
// page. All values are gathered in one map first, so later entries replace earlier ones before
// anything reaches the record set.
void TfrmBewertungsbogenverwaltung::qryAfterInsert()
{
    TfrmBasisDialogData::qryAfterInsert();
    RecordSet* q = qry();
    QVariantMap values;
    if (m_pattern.isValid()) {
        // A copy: everything but the key, read as it is stored now.
        const QueryResult r = FBTransaction()->select(SqlVorlage, {{QStringLiteral("ID"), m_pattern}});
        if (!r.rows.isEmpty())
            for (int i = 0; i < r.columns.size(); ++i)
                if (SheetRules::IsCopiedColumn(r.columns[i].name))
                    values.insert(r.columns[i].name.toUpper(), r.rows.first().value(i));
        // A copy starts without a name. NAME is a required field, so the user has to enter one
        // before saving.
        values.insert(QStringLiteral("NAME"), QString());
    }
    else {
        values = SheetRules::NewSheetValues(Art());
    }
    // Applied last and for both ways, so these values win over the copied ones. This works only
    // because the copied column names were turned to upper case, as map keys are case-sensitive.
    const QVariantMap resets = SheetRules::CopyResets();
    for (auto it = resets.begin(); it != resets.end(); ++it)
        values.insert(it.key(), it.value());
    for (auto it = values.begin(); it != values.end(); ++it)
        if (q->hasField(it.key()) && !q->field(it.key()).isCalculated())
            q->setValue(it.key(), it.value());
    showRow();
    // Must follow showRow, whose applyLock call sets the visibility of the notice.
    m_lblGesperrt->hide();
    edit(QStringLiteral("NAME"))->setFocus();
}

// Completes and checks the row before it is stored. Each AbortOperation leaves the save undone
// after the user has seen a message.
void TfrmBewertungsbogenverwaltung::qryBeforePost()
{
    TfrmBasisDialogData::qryBeforePost();
    // Text typed into the focused editor belongs to this save.
    if (auto* typing = qobject_cast<QLineEdit*>(focusWidget()))
        emit typing->editingFinished();
    RecordSet* q = qry();
    const int count = q->value(QStringLiteral("ANZ_UEB_PFLICHT")).toInt();
    // With a count of 3, titles 1 to 3 become required and 4 to 8 optional. The loop also resets
    // the higher ones, because the definitions outlive the row and an earlier sheet may have had a
    // larger count.
    for (int n = 1; n <= 8; ++n)
        q->fieldDef(QStringLiteral("PFLICHT%1").arg(n)).setRequired(n <= count);
    if (!CheckRequiredFields(*q))
        throw AbortOperation();
    // A missing divisor reads as 0 too, and so does text that typedNumber could not read, so this
    // one test covers all three cases.
    if (q->value(QStringLiteral("END_FAKTOR")).toDouble() == 0) {
        ShowError(MsgTeilerNull);
        throw AbortOperation();
    }
    // A locked sheet keeps its stored templates and number of vaulters even when its titles are
    // being saved.
    if (!SheetRules::IsLocked(q->value(QStringLiteral("ID")).toInt())) {
        const int art = Art();
        const auto [vordruck, bewe] = SheetRules::BasisTemplates(art);
        if (art != 1)
            q->setValue(QStringLiteral("DEFAULT_VOLTIS"), 1);
        q->setValue(QStringLiteral("VORDRUCK"), vordruck);
        q->setValue(QStringLiteral("BEWE"), bewe);
    }
}

// Stores the catalogue choice. With existing set but an empty list, 0 is stored.
void TfrmBewertungsbogenverwaltung::setCatalogue(bool existing)
{
    if (m_showing)
        return;
    UserAction([this, existing] {
        RecordSet* q = qry();
        q->edit();
        q->setValue(QStringLiteral("KATALOG_ID"),
                    existing && m_katalog->count() > 0 ? m_katalog->currentData() : 0);
    });
    // Runs after a refused edit as well. The clicked radio button has already changed by then, and
    // this sets it back to what the row holds.
    showCatalogue();
}

void TfrmBewertungsbogenverwaltung::neuerKatalog()
{
    const int id = NeuerKatalogDialog ? NeuerKatalogDialog() : 0;
    if (id <= 0)
        return;
    UserAction([this, id] {
        // The list has to be reloaded first, or findData would not know the new catalogue and
        // would clear the selection.
        fillCatalogueList();
        m_katalog->setCurrentIndex(m_katalog->findData(id));
        RecordSet* q = qry();
        q->edit();
        q->setValue(QStringLiteral("KATALOG_ID"), id);
    });
    showCatalogue();
}

// Builds the complete preview without showing it. A pending edit is saved first because the data
// is read from the database again; that save may throw AbortOperation, and missing sheets or
// templates throw ReportTemplateError. The caller owns the result.
std::unique_ptr<Report> TfrmBewertungsbogenverwaltung::VorschauReport()
{
    RecordSet* q = qry();
    if (q->isEditing())
        q->post();
    if (q->recNo() < 0)
        throw ReportTemplateError("Es ist kein Bewertungsbogen ausgewählt.");
    const int id = q->value(QStringLiteral("ID")).toInt();
    QueryResult druck = FBTransaction()->select(
        SqlVorschau, {{QStringLiteral("ID"), id}, {QStringLiteral("ART"), SheetRules::PreviewArt(id)}});
    ReportData plDruck = toReportData(druck);
    plDruck.fields << QStringLiteral("CalcFaktorAbzug");
    // Adds the cell for the field appended above to every row, so names and cells stay aligned.
    for (QStringList& row : plDruck.rows)
        row << SheetRules::CalcFaktorAbzug(q->value(QStringLiteral("PFLICHT_ANTEIL")).toDouble(),
                                           q->value(QStringLiteral("END_FAKTOR")).toDouble());
    const int katalogId = q->value(QStringLiteral("KATALOG_ID")).toInt();
    const ReportData plKatalog =
        katalogId >= 1
            ? toReportData(FBTransaction()->select(SqlKatalog, {{QStringLiteral("ID"), katalogId}}))
            : ReportData{{QStringLiteral("POS"), QStringLiteral("TITEL")}, {}};
    // An empty catalogue source above still declares its two fields, so the template finds its
    // columns with no rows in them.
    const QString vordruck = q->value(QStringLiteral("VORDRUCK")).toString();
    const QString file = ReportTemplate::resolveName(AppPath() + QStringLiteral("Templates"), vordruck);
    if (file.isEmpty())
        throw ReportTemplateError(
            QStringLiteral("Die Vorlage \"%1\" des Bewertungsbogens wurde nicht gefunden.")
                .arg(vordruck)
                .toStdString());
    auto report = std::make_unique<Report>();
    report->loadTemplate(file);
    if (report->hasObject(QString::fromLatin1(Report::FooterObjectName)))
        report->setObjectText(QString::fromLatin1(Report::FooterObjectName), Report::FooterLine());
    report->setDocumentName(q->value(QStringLiteral("NAME")).toString());
    // Without a sample set-up there are no judges to make pages for, so the template is returned
    // with its data sources and not rendered page by page.
    if (druck.rows.isEmpty()) {
        report->setDataSource(QStringLiteral("plDruck"), plDruck);
        report->setDataSource(QStringLiteral("plKatalog"), plKatalog);
        return report;
    }

    // One page per judge of the sample set-up, each with what that judge writes, as the
    // pre-printed sheets of a competition come; the entry's own columns stay empty.
    // The sheet's print query names only the parts its kind has; a part it lacks prints empty.
    const auto spalte = [&druck](const QString& name) {
        const int c = druck.findColumn(name);
        return c < 0 ? QVariant() : druck.rows.first().value(c);
    };
    // FEI takes precedence: a sheet with both flags gets "2", one with only LPO gets "1", and one
    // with neither gets "0".
    const QString regelwerk =
        spalte(QStringLiteral("FEI")).toString() == QLatin1String("1")   ? QStringLiteral("2")
        : spalte(QStringLiteral("LPO")).toString() == QLatin1String("1") ? QStringLiteral("1")
                                                                         : QStringLiteral("0");
    // The set-up has judge columns A to F, so the number is held between 1 and 6. A missing or
    // zero value still gives one page, and 8 would give six.
    const int richter = qBound(1, spalte(QStringLiteral("RICHTER")).toInt(), 6);
    // Answers the column requests of VordruckSeite. Names that exist only for a real entry are
    // supplied from the sheet, and all others are looked up in the query result.
    const auto werte = [&](const QString& c) -> QVariant {
        if (c == QLatin1String("BEWERTUNGSBOGEN_ID"))
            return id;
        if (c == QLatin1String("ISTLPO"))
            return regelwerk;
        if (c == QLatin1String("RICHTERANZAHL"))
            return richter;
        // The size test admits exactly one character after RICHTER. In PFERDERICHTERA the word
        // starts at 6, and 6 + 8 = 14 is the length, so V_PFERDERICHTERA is read; PFERDERICHTER
        // with length 13 is looked up unchanged.
        if ((c.startsWith(QLatin1String("PFERDERICHTER")) ||
             c.startsWith(QLatin1String("ARTISTICRICHTER"))) &&
            c.size() == c.indexOf(QLatin1String("RICHTER")) + 8)
            return spalte(QStringLiteral("V_") + c);
        return spalte(c);
    };
    QStringList pages;
    for (int r = 1; r <= richter; ++r) {
        const VordruckSeite seite(werte, r, q->value(QStringLiteral("PRUEFUNGSART_ID")).toInt());
        // A fresh copy per judge, so fields added for one page do not turn up on the next.
        ReportData d = plDruck;
        // Adds a field only if the data does not have it yet, so the first value stands. The order
        // of the calls below is therefore significant: query columns come before the blank entry
        // fields, and those before the extra fields.
        const auto feld = [&d](const QString& name, const QString& wert) {
            if (d.fields.contains(name))
                return;
            d.fields << name;
            d.rows.first() << wert;
        };
        feld(QStringLiteral("RICHTER"), QString::number(r));
        // Judge 1 sits at table A and judge 3 at C, since 'A' + 3 - 1 is 'C'.
        feld(QStringLiteral("RICHTERTISCH"), QString(QChar(u'A' + r - 1)));
        for (const QString& f : VordruckSeite::Eintragsfelder())
            feld(f, {});
        for (const auto& [name, wert] : seite.Zusatzfelder())
            feld(name, wert);
        d.flags = VordruckSeite::Zusatzflags();
        // Drops the sources of the previous judge, which could otherwise show through where this
        // judge's page supplies none. The catalogue has to be set again for the same reason.
        report->clearData();
        report->setDataSource(QStringLiteral("plDruck"), d);
        report->setDataSource(QStringLiteral("plKatalog"), plKatalog);
        for (const auto& [quelle, tabelle] : seite.Datenquellen())
            report->setDataSource(quelle, ReportData{tabelle.felder, tabelle.zeilen, tabelle.flags});
        pages << report->renderHtml();
    }
    // The pages were rendered one at a time from changing data, so the finished HTML is handed
    // over in place of a template still to be filled.
    report->setPages(pages);
    return report;
}

void TfrmBewertungsbogenverwaltung::vorschau()
{
    try {
        const std::unique_ptr<Report> report = VorschauReport();
        report->show(Report::Device::Screen, this);
    }
    catch (const AbortOperation&) {
        // The save before the preview stopped with its own message.
    }
    catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    // Also runs after a failure, because the save may already have changed the row and ended the
    // edit.
    showRow();
}
