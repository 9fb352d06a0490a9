/*
 * Edits the championships in a list with a form below it: title, counts of pre-scores and rounds,
 * weights, and the competitions of each round. Field links tie the line edits to the row; the spin
 * and choice boxes are filled by showRow and write back through countChanged and choiceMade. The
 * choice boxes share one model, which ChoicesFor must fill for the row's kind before showRow looks
 * up stored ids. m_showing marks changes made by the program, so that handlers ignore them; m_neu
 * marks an inserted row until it is saved or cancelled.
 */
#include "windows/scoring/TfrmMeisterschaftenDef.h"

#include "common/CommonRoutines.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "scoring/ChampionshipDefinition.h"
#include "windows/scoring/TfrmMeisterschaftVorauswahl.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace ChampionshipDefinition;

const QString TfrmMeisterschaftenDef::SqlMeisterschaften = QStringLiteral("SELECT * FROM MEISTERSCHAFTEN");
// ChoicesFor reads the result by position: 0 ID, 1 NUMMER, 2 DURCHGANG, 3 TITEL, 4 DATUM. A
// changed column order here has to be followed there.
const QString TfrmMeisterschaftenDef::SqlPruefungenDerArt =
    QStringLiteral("SELECT ID, NUMMER, DURCHGANG, TITEL, DATUM FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = :ART "
                   "ORDER BY NUMMER, DURCHGANG");
// Covers every kind, since the grid lists championships of different kinds at once. readLists also
// reads these columns by position.
const QString TfrmMeisterschaftenDef::SqlAllePruefungen =
    QStringLiteral("SELECT ID, NUMMER, DURCHGANG FROM PRUEFUNGEN ORDER BY NUMMER, DURCHGANG");
const QString TfrmMeisterschaftenDef::SqlArten =
    QStringLiteral("SELECT ID, PRUEFUNGSART FROM PRUEFUNGSARTEN");
// Run by qryAfterPost after the first save of a new championship, when the user answers
// FrageAktivieren with yes.
const QString TfrmMeisterschaftenDef::SqlAktivieren =
    QStringLiteral("EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(:ID)");
const QString TfrmMeisterschaftenDef::FrageAktivieren =
    QStringLiteral("Sollen alle Teilnehmer für die Meisterschaft aktiviert werden, die in einer ausgewählten "
                   "Prüfung aktiviert sind?");

namespace {
const QString fldArt = QStringLiteral("PRUEFUNGSART_ID");
const QString fldVornoten = QStringLiteral("ANZ_VORNOTEN");
const QString fldUmlaeufe = QStringLiteral("ANZ_UMLAEUFE");

// Maps the 1-based round and choice to a 0-based slot of m_pruefung, round by round. With three
// choices per round, round 2, choice 3 gives (2 - 1) * 3 + (3 - 1) = 5. Neither argument is
// checked, so both must lie within 1..MaxUmlaeufe and 1..Alternativen.
size_t choiceIndex(int round, int choice)
{
    return static_cast<size_t>((round - 1) * Alternativen + (choice - 1));
}

// Names the calculated field that shows a chosen competition as text, such as "Umlauf2_Pr3_Text"
// for round 2, choice 3. The field definition and the grid's column list both take the name from
// here, so they cannot drift apart.
QString choiceText(int round, int choice)
{
    return QStringLiteral("Umlauf%1_Pr%2_Text").arg(round).arg(choice);
}
} // namespace

// The order matters: fields and grid columns are defined first, then the editors are built on
// them, and only then are the row signals connected, because showRow touches every editor. The
// closing showRow fills the form for the row that is current after FormCreate.
TfrmMeisterschaftenDef::TfrmMeisterschaftenDef(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, JobMeisterschaften, std::move(transaction)),
      m_choices(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmMeisterschaftenDef"));
    setWindowTitle(QStringLiteral("Meisterschaften"));
    setSizeGripEnabled(true);
    RecordSet* q = qry();
    q->setSql(SqlMeisterschaften);
    q->setUpdatingTable(QStringLiteral("MEISTERSCHAFTEN"));
    q->setKeyFields(QStringLiteral("ID"));
    q->setKeyGenerator(QStringLiteral("GEN_MEISTERSCHAFTID"));
    q->setIndexFieldNames(QStringLiteral("ID"));
    q->fieldDef(QStringLiteral("ID"), QMetaType::Int);
    q->fieldDef(fldArt, QMetaType::Int)
        .setRequired(true)
        .setDisplayLabel(QStringLiteral("Meisterschaftsart"));
    q->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel")).setSize(100);
    q->fieldDef(fldVornoten, QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Anz. Vornoten"))
        .setRange(0, MaxVornoten);
    q->fieldDef(fldUmlaeufe, QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Anz. Umläufe"))
        .setRange(0, MaxUmlaeufe);
    for (int n = 1; n <= MaxVornoten; ++n)
        q->fieldDef(VornoteFaktor(n), QMetaType::Double)
            .setDisplayLabel(QStringLiteral("Faktor (Vornote %1)").arg(n))
            .setDisplayFormat(QStringLiteral("0.0"))
            .setEditFormat(QStringLiteral("0.0"));
    // The two pre-score weights are listed by hand, unlike the loops that run to MaxVornoten; a
    // further pre-score would need its column added here.
    QStringList columns{QStringLiteral("Meisterschaftsart"),
                        QStringLiteral("TITEL"),
                        fldVornoten,
                        VornoteFaktor(1),
                        VornoteFaktor(2),
                        fldUmlaeufe};
    // Looks the kind's name up each time the field is calculated, so m_artText has to be filled
    // before rows are read; qryBeforeOpen sees to that. An unknown id gives an empty text.
    q->addCalculatedField(
        QStringLiteral("Meisterschaftsart"), QMetaType::QString,
        [this](const RecordSet& s) { return QVariant(m_artText.value(s.value(fldArt).toInt())); });
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        for (int c = 1; c <= Alternativen; ++c) {
            const QString field = UmlaufPruefung(r, c);
            q->fieldDef(field, QMetaType::Int);
            // The field name is captured by value because it is local to this loop pass and the
            // function outlives it. An empty choice stays null instead of being looked up as id 0.
            q->addCalculatedField(choiceText(r, c), QMetaType::QString, [this, field](const RecordSet& s) {
                 const QVariant id = s.value(field);
                 return id.isNull() ? QVariant() : QVariant(m_pruefungText.value(id.toInt()));
             }).setDisplayLabel(QStringLiteral("Prüfung %1 (Umlauf %2)").arg(c).arg(r));
            columns << choiceText(r, c);
        }
        q->fieldDef(UmlaufFaktor(r), QMetaType::Double)
            .setDisplayLabel(QStringLiteral("Faktor (Umlauf %1)").arg(r))
            .setDisplayFormat(QStringLiteral("0.000"))
            .setEditFormat(QStringLiteral("0.000"));
        columns << UmlaufFaktor(r);
    }
    // These two have neither a grid column nor an editor here; qryAfterInsert sets both to "1" in
    // a new row.
    q->fieldDef(QStringLiteral("ONLINE"));
    q->fieldDef(QStringLiteral("ANONYM"));
    grd()->setColumns(columns);
    // The list is for choosing a row; values are changed in the form below it, where the count and
    // choice handlers keep dependent fields in step.
    grd()->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    setTips({QStringLiteral(
                 "Wenn Sie die Meisterschaften erst erstellen, nachdem Sie die Teilnehmer in den jeweiligen "
                 "Prüfungen aktiviert haben, können Sie die Teilnehmer in der Meisterschaft automatisch "
                 "aktivieren lassen."),
             QStringLiteral(
                 "Wenn Sie versehentlich eine Prüfung für einen Umlauf ausgewählt haben, die Sie gar nicht "
                 "auswählen wollten, können Sie die Auswahl mit der Rücktaste (Backspace) wieder "
                 "zurücksetzen."),
             QStringLiteral(
                 "Sie können pro Umlauf bis zu 3 alternative Prüfunen auswählen. Wenn also z.B. in einer "
                 "Meisterschaft A- und B-Gruppen starten, die aber für jeden Umlauf jeweils eine eigene "
                 "Prüfung haben (A: 1. Umlauf = Prüfung 1, B: 1. Umlauf = Prüfung 2, A: 2. Umlauf = "
                 "Prüfung 3, B: 2. Umlauf = Prüfung 4), dann wählen Sie für den ersten Umlauf die beiden "
                 "Prüfungen der A- und B-Gruppen aus, also 1 und 2 und für den zweiten Umlauf die beiden "
                 "anderen Prüfungen, also 3 und 4."),
             QStringLiteral(
                 "Mit den Faktoren können Sie einen Umlauf oder eine Prüfung stärker gewichten, z.B. kann "
                 "die Vornote doppelt gewertet werden etc."),
             QStringLiteral(
                 "Die Vornoten für die Teilnehmer der Meisterschaft geben Sie bei den Teilnehmerdaten ein. "
                 "Dort wählen Sie statt \"Prüfungen\" mittig die Reiterkarte \"Meisterschaften\". Diese "
                 "ist nur sichtbar, wenn es eine Meisterschaft gibt.")});

    buildControls();
    // A change to another row leaves the form alone, since the form shows the current row.
    connect(q, &RecordSet::rowChanged, this, [this](int row) {
        if (row == qry()->recNo())
            showRow();
    });
    connect(q, &RecordSet::currentChanged, this, [this] { showRow(); });

    cxPropStore().add(this, "size");
    resize(1100, 720);
    FormCreate();
    grd()->view()->resizeColumnsToContents();
    showRow();
}

TfrmMeisterschaftenDef::~TfrmMeisterschaftenDef()
{
    // The editors follow the query while it closes; they are still there now.
    qry()->events = {};
    qry()->close();
}

void TfrmMeisterschaftenDef::buildControls()
{
    RecordSet* q = qry();
    auto* edit = new QWidget;
    auto* grid = new QGridLayout(edit);
    const auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    const auto lineEdit = [q](const QString& field, const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        new DataFieldLink(q, field, e);
        return e;
    };

    m_titel = lineEdit(QStringLiteral("TITEL"), QStringLiteral("dbedTitel"));
    // Same limit as the size of the TITEL field, so the editor takes no more than the field holds.
    m_titel->setMaxLength(100);
    grid->addWidget(label(QStringLiteral("&Titel"), m_titel), 0, 0);
    grid->addWidget(m_titel, 0, 1, 1, 4);

    m_art = new QComboBox;
    m_art->setObjectName(QStringLiteral("dbcbArt"));
    // Display only: the kind is chosen once, in qryAfterInsert, and decides which competitions the
    // rounds offer. Changing it later would leave chosen competitions of the former kind in the
    // row.
    m_art->setEnabled(false);
    grid->addWidget(label(QStringLiteral("Meisterschaftsart"), m_art), 1, 0);
    grid->addWidget(m_art, 1, 1);

    m_vornoten = new QSpinBox;
    m_vornoten->setObjectName(QStringLiteral("spedVornoten"));
    m_vornoten->setRange(0, MaxVornoten);
    grid->addWidget(label(QStringLiteral("&Vornoten"), m_vornoten), 2, 0);
    grid->addWidget(m_vornoten, 2, 1);
    for (int n = 1; n <= MaxVornoten; ++n) {
        QLineEdit* f = lineEdit(VornoteFaktor(n), QStringLiteral("dbedVornote%1Faktor").arg(n));
        m_vornoteFaktor[static_cast<size_t>(n - 1)] = f;
        // Each pre-score takes two grid columns, label and editor: the first uses 2 and 3, the
        // second 4 and 5. Together with columns 0 and 1 this makes the six columns the rounds'
        // layout spans below.
        grid->addWidget(label(QStringLiteral("Faktor (Vornote &%1)").arg(n), f), 2, 2 * n);
        grid->addWidget(f, 2, 2 * n + 1);
    }

    m_umlaeufe = new QSpinBox;
    m_umlaeufe->setObjectName(QStringLiteral("spedUmlaeufe"));
    m_umlaeufe->setRange(0, MaxUmlaeufe);
    grid->addWidget(label(QStringLiteral("&Umläufe"), m_umlaeufe), 3, 0);
    grid->addWidget(m_umlaeufe, 3, 1);

    auto* rounds = new QGridLayout;
    rounds->addWidget(new QLabel(QStringLiteral("Prüfung")), 0, 1);
    rounds->addWidget(new QLabel(QStringLiteral("Alternative Prüfung 1")), 0, 2);
    rounds->addWidget(new QLabel(QStringLiteral("Alternative Prüfung 2")), 0, 3);
    rounds->addWidget(new QLabel(QStringLiteral("Faktor")), 0, 4);
    // Setting the headers also gives the still empty model its four columns, which the views need
    // before a column can be hidden or sized.
    m_choices->setHorizontalHeaderLabels(
        {QStringLiteral("Nr."), QStringLiteral("Dg."), QStringLiteral("Titel"), QStringLiteral("Datum")});
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        QLabel* caption = nullptr;
        for (int c = 1; c <= Alternativen; ++c) {
            auto* box = new QComboBox;
            box->setObjectName(QStringLiteral("dbcbUmlauf%1Pr%2").arg(r).arg(c));
            auto* view = new QTableView;
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->verticalHeader()->hide();
            view->horizontalHeader()->setStretchLastSection(true);
            view->setMinimumWidth(520);
            box->setView(view);
            // One model serves all boxes, so refilling it affects the selection in each of them.
            // It is set before the calls on the view's columns below, because those need columns
            // to act on.
            box->setModel(m_choices);
            box->setModelColumn(2); // the title of the chosen competition
            // The round is listed in the first choice of a round only.
            if (c != 1)
                view->hideColumn(1);
            view->setColumnWidth(2, 300);
            box->setMinimumContentsLength(18);
            // Lets eventFilter see Backspace in the box, which clears the choice.
            box->installEventFilter(this);
            // activated is sent for the user's choice and not for setCurrentIndex, so filling the
            // boxes in showRow does not write to the row.
            connect(box, &QComboBox::activated, this, [this, r, c] { choiceMade(r, c); });
            m_pruefung[choiceIndex(r, c)] = box;
            if (c == 1) {
                // The label belongs to the first choice, so Alt with the round's digit moves the
                // focus there.
                caption = label(QStringLiteral("&%1. Umlauf").arg(r), box);
                rounds->addWidget(caption, r, 0);
            }
            rounds->addWidget(box, r, c);
        }
        QLineEdit* f = lineEdit(UmlaufFaktor(r), QStringLiteral("dbedUmlauf%1Faktor").arg(r));
        f->setMaximumWidth(90);
        m_umlaufFaktor[static_cast<size_t>(r - 1)] = f;
        rounds->addWidget(f, r, 4);
    }
    grid->addLayout(rounds, 4, 0, 1, 6);
    grid->setRowStretch(5, 1);

    // Unlike activated, valueChanged is also sent when showRow sets the value; countChanged
    // therefore checks m_showing. Connecting after setRange keeps the setup itself from reaching
    // the handler.
    connect(m_vornoten, &QSpinBox::valueChanged, this, [this](int v) { countChanged(fldVornoten, v); });
    connect(m_umlaeufe, &QSpinBox::valueChanged, this, [this](int v) { countChanged(fldUmlaeufe, v); });

    // The list on top, the championship below it.
    auto* body = qobject_cast<QVBoxLayout*>(Body()->layout());
    // The base class has already placed the grid in the body; it is taken out of that layout
    // before the splitter becomes its parent.
    body->removeWidget(grd());
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(grd());
    split->addWidget(edit);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    body->addWidget(split, 1);
}

QComboBox* TfrmMeisterschaftenDef::cbPruefung(int round, int choice) const
{
    return m_pruefung[choiceIndex(round, choice)];
}

// Returns the ids in the order the boxes list them, so a position in the result is also a box
// index. The ids sit under Qt::UserRole in the first column, behind the visible number.
QList<int> TfrmMeisterschaftenDef::ChoiceIds() const
{
    QList<int> ids;
    for (int row = 0; row < m_choices->rowCount(); ++row)
        ids << m_choices->item(row, 0)->data(Qt::UserRole).toInt();
    return ids;
}

// The lists must be read before the rows, because the calculated fields turn ids into texts from
// them.
void TfrmMeisterschaftenDef::qryBeforeOpen()
{
    TfrmBasisDialogData::qryBeforeOpen();
    readLists();
}

// Reads the texts afresh at each opening, while the kind box is filled once and then kept. A
// competition's text joins number and DURCHGANG, for example "12 / 2".
void TfrmMeisterschaftenDef::readLists()
{
    m_artText.clear();
    for (const QVariantList& row : FBTransaction()->select(SqlArten, {}).rows)
        m_artText.insert(row.value(0).toInt(), row.value(1).toString());
    if (m_art->count() == 0)
        for (auto it = m_artText.cbegin(); it != m_artText.cend(); ++it)
            m_art->addItem(it.value(), it.key());
    m_pruefungText.clear();
    for (const QVariantList& row : FBTransaction()->select(SqlAllePruefungen, {}).rows)
        m_pruefungText.insert(row.value(0).toInt(),
                              row.value(1).toString() + QStringLiteral(" / ") + row.value(2).toString());
    // No kind is cached any more, so the next ChoicesFor queries again even for the kind it loaded
    // last.
    m_choiceArt = -1;
}

// Fills the shared model with the competitions of one kind and does nothing when that kind is
// already loaded, which keeps scrolling among championships of one kind free of queries. The
// refill disturbs the boxes' selections, so the insert, scroll and cancel hooks call showRow
// afterwards.
void TfrmMeisterschaftenDef::ChoicesFor(int art)
{
    if (art == m_choiceArt)
        return;
    // While this is set, showRow and the handlers return at once and cannot act on a half-filled
    // list.
    m_showing = true;
    // Removes the rows only; clear() would drop the column headers as well.
    m_choices->removeRows(0, m_choices->rowCount());
    const QueryResult r = FBTransaction()->select(SqlPruefungenDerArt, {{QStringLiteral("ART"), art}});
    for (const QVariantList& row : r.rows) {
        QList<QStandardItem*> items;
        auto* nr = new QStandardItem(row.value(1).toString());
        nr->setData(row.value(0), Qt::UserRole);
        items << nr << new QStandardItem(row.value(2).toString())
              << new QStandardItem(row.value(3).toString())
              << new QStandardItem(row.value(4).toDate().toString(QStringLiteral("dd.MM.yyyy")));
        for (QStandardItem* i : items)
            i->setEditable(false);
        m_choices->appendRow(items);
    }
    m_choiceArt = art;
    m_showing = false;
}

// Returns the stored number, or -1 when the query is closed, no row is current, or the field is
// null or not a number. Callers that need a count turn -1 into 0; applyCounts uses it directly, as
// -1 enables nothing.
int TfrmMeisterschaftenDef::count(const QString& field) const
{
    const RecordSet* q = qry();
    if (!q->isOpen() || q->recNo() < 0 || q->isNull(field))
        return -1;
    bool ok = false;
    const int n = q->value(field).toInt(&ok);
    return ok ? n : -1;
}

// Copies the current row into the controls that have no field link, then enables what the counts
// allow. Without a row the counts show 0 and the boxes are empty. The flag also stops a nested
// call while the controls are being set.
void TfrmMeisterschaftenDef::showRow()
{
    RecordSet* q = qry();
    if (!q->isOpen() || m_showing)
        return;
    m_showing = true;
    const bool hasRow = q->recNo() >= 0;
    m_vornoten->setValue(std::max(0, count(fldVornoten)));
    m_umlaeufe->setValue(std::max(0, count(fldUmlaeufe)));
    m_art->setCurrentIndex(hasRow ? m_art->findData(q->value(fldArt).toInt()) : -1);
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        for (int c = 1; c <= Alternativen; ++c) {
            const QVariant id = hasRow ? q->value(UmlaufPruefung(r, c)) : QVariant();
            int index = -1;
            // A null id skips the search, and an id that is not among the loaded competitions
            // finds nothing; both leave -1, an empty box. The model must therefore already hold
            // the row's kind.
            for (int row = 0; !id.isNull() && row < m_choices->rowCount(); ++row)
                if (m_choices->item(row, 0)->data(Qt::UserRole).toInt() == id.toInt())
                    index = row;
            cbPruefung(r, c)->setCurrentIndex(index);
        }
    }
    m_showing = false;
    applyCounts();
}

// Enables the slots up to the stored count: with 2 rounds, the boxes and weights of rounds 1 and 2
// are open and the later ones locked.
void TfrmMeisterschaftenDef::applyCounts()
{
    const int vornoten = count(fldVornoten);
    const int umlaeufe = count(fldUmlaeufe);
    for (int n = 1; n <= MaxVornoten; ++n)
        edVornoteFaktor(n)->setEnabled(vornoten >= n);
    for (int r = 1; r <= MaxUmlaeufe; ++r) {
        for (int c = 1; c <= Alternativen; ++c)
            cbPruefung(r, c)->setEnabled(umlaeufe >= r);
        edUmlaufFaktor(r)->setEnabled(umlaeufe >= r);
    }
}

// Stores a new count and adjusts the slots it drops or adds. From 3 rounds to 1, rounds 2 and 3
// lose their competitions; from 1 to 3, the weights of rounds 2 and 3 are taken up again.
// Pre-scores go the same way but have no competitions to lose.
void TfrmMeisterschaftenDef::countChanged(const QString& field, int value)
{
    if (m_showing)
        return;
    UserAction([&] {
        RecordSet* q = qry();
        if (q->recNo() < 0)
            return;
        // Has to be read before setValue, as count() returns the new number afterwards and no slot
        // would be recognised as added.
        const int before = std::max(0, count(field));
        if (before == value)
            return;
        q->setValue(field, value);
        const bool rounds = field == fldUmlaeufe;
        const int slotCount = rounds ? MaxUmlaeufe : MaxVornoten;
        for (int s = 1; s <= slotCount; ++s) {
            const QString weight = rounds ? UmlaufFaktor(s) : VornoteFaktor(s);
            if (s > value) {
                // A round that is no longer counted loses its competitions; its weight stays
                // until the save.
                for (int c = 1; rounds && c <= Alternativen; ++c)
                    if (!q->isNull(UmlaufPruefung(s, c)))
                        q->setValue(UmlaufPruefung(s, c), QVariant());
            }
            else if (s > before) {
                // A null weight enters as 0. The result is written only if the field is null or
                // differs, so an unchanged weight is not touched.
                const double w = GewichtWiederAufgenommen(q->value(weight).toDouble());
                if (q->isNull(weight) || q->value(weight).toDouble() != w)
                    q->setValue(weight, w);
            }
        }
    });
    // Runs even when the action above ended early or failed, so the spin box returns to what the
    // row really holds; without a row that is 0.
    showRow();
}

// Stores the id behind the line the user picked. If the action does not succeed, showRow puts the
// box back to the stored competition.
void TfrmMeisterschaftenDef::choiceMade(int round, int choice)
{
    if (m_showing)
        return;
    QComboBox* box = cbPruefung(round, choice);
    const int index = box->currentIndex();
    const QVariant id = index < 0 ? QVariant() : m_choices->item(index, 0)->data(Qt::UserRole);
    if (!UserAction([&] { qry()->setValue(UmlaufPruefung(round, choice), id); }))
        showRow();
}

// Backspace in a choice box sets that round's competition to null, and the box is emptied only
// once the row has accepted it. The key counts as handled either way; all other events go on to
// the base class.
bool TfrmMeisterschaftenDef::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        for (int r = 1; r <= MaxUmlaeufe; ++r) {
            for (int c = 1; c <= Alternativen; ++c) {
                if (watched != cbPruefung(r, c))
                    continue;
                if (UserAction([&] { qry()->setValue(UmlaufPruefung(r, c), QVariant()); }))
                    cbPruefung(r, c)->setCurrentIndex(-1);
                return true;
            }
        }
    }
    return TfrmBasisDialogData::eventFilter(watched, event);
}

// Asks for the kind in a modal dialog. 0 means the user cancelled, so it cannot stand for a kind.
int TfrmMeisterschaftenDef::ArtWaehlen()
{
    TfrmMeisterschaftVorauswahl dlg(this);
    return dlg.exec() == QDialog::Accepted ? dlg.Art() : 0;
}

void TfrmMeisterschaftenDef::qryAfterScroll()
{
    TfrmBasisDialogData::qryAfterScroll();
    // An inserted row is skipped because qryAfterInsert loads its choices itself.
    if (!m_neu && qry()->recNo() >= 0)
        ChoicesFor(qry()->value(fldArt).toInt());
    // Comes after ChoicesFor, since the stored ids are looked up in the list loaded there.
    showRow();
}

// Gives the new row its defaults, then asks for the kind; without one, the insert is cancelled.
// The weights start at 1 although both counts are 0; qryBeforePost settles the weights of
// uncounted slots when the row is saved.
void TfrmMeisterschaftenDef::qryAfterInsert()
{
    TfrmBasisDialogData::qryAfterInsert();
    RecordSet* q = qry();
    q->setValue(fldVornoten, 0);
    q->setValue(fldUmlaeufe, 0);
    for (int n = 1; n <= MaxVornoten; ++n)
        q->setValue(VornoteFaktor(n), 1.0);
    for (int r = 1; r <= MaxUmlaeufe; ++r)
        q->setValue(UmlaufFaktor(r), 1.0);
    q->setValue(QStringLiteral("ONLINE"), QStringLiteral("1"));
    q->setValue(QStringLiteral("ANONYM"), QStringLiteral("1"));
    const int art = ArtWaehlen();
    if (art == 0) {
        q->cancel();
        return;
    }
    q->setValue(fldArt, art);
    // The choices offer the new kind's competitions before the row is saved.
    ChoicesFor(art);
    // Set only once a kind is chosen, so an insert cancelled in the kind dialog never counts as
    // new. qryAfterPost relies on it to ask its question.
    m_neu = true;
    showRow();
    // Back from the kind choice, the typing goes on in this dialog.
    activateWindow();
    m_titel->setFocus();
}

void TfrmMeisterschaftenDef::qryBeforePost()
{
    TfrmBasisDialogData::qryBeforePost();
    // Text typed into the focused editor belongs to this save.
    if (auto* typing = qobject_cast<QLineEdit*>(focusWidget()))
        emit typing->editingFinished();
    // Pre-scores and rounds the championship does not count weigh nothing.
    RecordSet* q = qry();
    // Counts and weights are read after the focused editor has handed over its text, so a weight
    // typed just before saving is included.
    const int vornoten = std::max(0, count(fldVornoten));
    const int umlaeufe = std::max(0, count(fldUmlaeufe));
    // The null test is needed besides the comparison: a null weight reads as 0 and would otherwise
    // stay null where 0 is to be stored.
    const auto store = [q](const QString& weight, int slot, int counted) {
        const double w = GespeichertesGewicht(slot, counted, q->value(weight).toDouble());
        if (q->isNull(weight) || q->value(weight).toDouble() != w)
            q->setValue(weight, w);
    };
    for (int n = 1; n <= MaxVornoten; ++n)
        store(VornoteFaktor(n), n, vornoten);
    for (int r = 1; r <= MaxUmlaeufe; ++r)
        store(UmlaufFaktor(r), r, umlaeufe);
}

void TfrmMeisterschaftenDef::qryAfterPost()
{
    TfrmBasisDialogData::qryAfterPost();
    // Kept in a local because the flag is cleared before the question is asked; from here on the
    // row counts as an ordinary one, and later saves do not ask again.
    const bool neu = m_neu;
    m_neu = false;
    RecordSet* q = qry();
    ChoicesFor(q->value(fldArt).toInt());
    // The procedure needs the ID of the saved row, so this cannot move to before the post.
    if (neu && AskYesNo(FrageAktivieren) == mrYes)
        FBTransaction()->execute(SqlAktivieren, {{QStringLiteral("ID"), q->value(QStringLiteral("ID"))}});
}

// Ends the insert, if there was one, and loads the choices for the row that is current now, which
// may be of another kind than the abandoned one. With no row left, the list stays as it is and
// showRow empties the form.
void TfrmMeisterschaftenDef::qryAfterCancel()
{
    TfrmBasisDialogData::qryAfterCancel();
    m_neu = false;
    if (qry()->recNo() >= 0)
        ChoicesFor(qry()->value(fldArt).toInt());
    showRow();
}
