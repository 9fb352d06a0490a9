/*
 * Lets the user pick the competitions for a start list, and asks for the length of a pause or
 * prize-giving in minutes. The selection dialog reads the competitions of one entry kind through a
 * transaction it owns and shows them in a grid; each change of the grid's selection decides
 * whether OK is enabled. Switching the filter stores the choice and reads again. The two duration
 * dialogs share one implementation and differ in their texts and in the remembered value they work
 * on.
 */
#include "windows/administration/TfrmStartfolgenVorauswahl.h"

#include "administration/Startfolgen.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/SharedStyles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Both strings are the key of a stored setting, so renaming either one loses the user's saved
// filter choice.
const QString settingsKey = QStringLiteral("TfrmStartfolgenVorauswahl");
const QString settingNurUngeplant = QStringLiteral("NurNochNichtGeplante");

// Competitions without entries are drawn in the shared inactive style.
class InaktivDelegate : public QStyledItemDelegate {
public:
    // The grid is the Qt parent and deletes the delegate; grid and record set are only borrowed
    // and must stay alive while cells are painted.
    InaktivDelegate(DataGrid* grid, RecordSet* set) : QStyledItemDelegate(grid), m_grid(grid), m_set(set) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call comes first because it fills font and palette from the model; the inactive
        // style set afterwards therefore wins.
        QStyledItemDelegate::initStyleOption(option, index);
        // The index counts rows of the view while valueAt() counts rows of the record set, so the
        // row must be translated; a negative result has no record to look up.
        const int row = m_grid->sourceRowOf(index.row());
        if (row < 0)
            return;
        // A null count also converts to 0, so such a competition is drawn as inactive too.
        if (m_set->valueAt(row, m_set->fieldIndex(QStringLiteral("ANZ_TEILNEHMER"))).toInt() == 0) {
            option->font = SharedStyles::instance().cxStyleInaktiv;
            option->palette.setColor(QPalette::Text, SharedStyles::instance().cxStyleInaktivText);
        }
    }

private:
    DataGrid* m_grid;
    RecordSet* m_set;
};
} // namespace

// Takes over the given transaction, or gets a new one from the host. The record set is built on
// m_transaction.get(), so m_transaction must be declared before m_qry in the class.
TfrmStartfolgenVorauswahl::TfrmStartfolgenVorauswahl(QWidget* owner, int par_nPruefungsart,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialog(owner), nPruefungsart(par_nPruefungsart),
      m_transaction(transaction ? std::move(transaction) : FormsHost::current().NewTransaction()),
      m_qry(new RecordSet(m_transaction.get(), this)), m_cbDatum(new QComboBox),
      m_cbAnfangsbuchstabe(new QComboBox), m_rbAlle(new QRadioButton(QStringLiteral("A&lle"))),
      m_rbNurUngeplant(new QRadioButton(QStringLiteral("&Nur noch nicht geplante Prüfungen")))
{
    setObjectName(QStringLiteral("frmStartfolgenVorauswahl"));
    setWindowTitle(QStringLiteral("Bitte wählen Sie die Prüfungen für die Starterliste"));
    m_qry->setObjectName(QStringLiteral("qry"));
    m_qry->setAutoEdit(false);
    m_qry->fieldDef(QStringLiteral("NUMMER"), QMetaType::Int).setDisplayLabel(QStringLiteral("Prüfungsnr."));
    m_qry->fieldDef(QStringLiteral("DURCHGANG"), QMetaType::Int).setDisplayLabel(QStringLiteral("Durchgang"));
    m_qry->fieldDef(QStringLiteral("TITEL")).setDisplayLabel(QStringLiteral("Titel"));
    m_qry->fieldDef(QStringLiteral("DATUM"), QMetaType::QDate).setDisplayLabel(QStringLiteral("Datum"));
    m_qry->fieldDef(QStringLiteral("ANZ_TEILNEHMER"), QMetaType::Int)
        .setDisplayLabel(QStringLiteral("Anz. Teiln."));
    // Set at each open, so that both filter variants of the statement run for the same entry kind.
    m_qry->events.beforeOpen = [this] { m_qry->setParam(QStringLiteral("Art_ID"), nPruefungsart); };
    m_qry->events.afterOpen = [this] {
        if (!m_qry->isEmpty())
            m_qry->first();
        viewSelectionChanged();
    };

    m_cbDatum->setObjectName(QStringLiteral("cbDatum"));
    m_cbAnfangsbuchstabe->setObjectName(QStringLiteral("cbAnfangsbuchstabe"));
    for (char c = 'A'; c <= 'Z'; ++c)
        m_cbAnfangsbuchstabe->addItem(QString(QLatin1Char(c)));
    m_grid = new DataGrid(m_qry, QStringLiteral("view"), Body());
    m_grid->setColumns({QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG"), QStringLiteral("TITEL"),
                        QStringLiteral("DATUM"), QStringLiteral("ANZ_TEILNEHMER")});
    m_grid->setLayoutStored(false);
    QTableView* view = m_grid->view();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setItemDelegate(new InaktivDelegate(m_grid, m_qry));
    // 3 is the zero-based position of DATUM in the setColumns() list above; reordering that list
    // means changing this index as well.
    view->setColumnHidden(3, true);

    auto* rg = new QGroupBox(QStringLiteral("Angezeigte Prüfungen"));
    rg->setObjectName(QStringLiteral("rgAngezeigtePruefungen"));
    auto* rgl = new QHBoxLayout(rg);
    rgl->addWidget(m_rbAlle);
    rgl->addWidget(m_rbNurUngeplant);
    // Without a stored value the filter starts switched on. The button is checked before its
    // signal is connected, so restoring the choice neither writes the setting nor opens the query.
    const bool nurUngeplant =
        SettingsStore::value(RegistryPath(settingsKey), settingNurUngeplant, true).toBool();
    (nurUngeplant ? m_rbNurUngeplant : m_rbAlle)->setChecked(true);

    auto* top = new QHBoxLayout;
    auto* lblDatum = new QLabel(QStringLiteral("&Datum"));
    lblDatum->setBuddy(m_cbDatum);
    top->addWidget(lblDatum);
    top->addWidget(m_cbDatum, 1);
    auto* bottom = new QHBoxLayout;
    auto* lblStart = new QLabel(QStringLiteral("&Startfolge"));
    lblStart->setBuddy(m_cbAnfangsbuchstabe);
    bottom->addWidget(lblStart);
    bottom->addWidget(m_cbAnfangsbuchstabe);
    bottom->addWidget(rg, 1);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(620, 460);

    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { viewSelectionChanged(); });
    // One connection serves both buttons, since radio buttons in the same group box exclude each
    // other: clicking "Alle" unchecks this one, which stores false and reads the full list.
    connect(m_rbNurUngeplant, &QRadioButton::toggled, this, [this] {
        SettingsStore::setValue(RegistryPath(settingsKey), settingNurUngeplant,
                                m_rbNurUngeplant->isChecked());
        UserAction([this] { qryOeffnen(); });
    });
    UserAction([this] { qryOeffnen(); });
    view->setFocus();
}

TfrmStartfolgenVorauswahl::~TfrmStartfolgenVorauswahl()
{
    // Handlers are removed first so that closing calls none of them on a dialog being destroyed.
    // The record set is a child object and is deleted only after m_transaction, so it has to be
    // closed here, before the rollback.
    m_qry->events = {};
    if (m_qry->isOpen())
        m_qry->close();
    if (m_transaction->inTransaction())
        m_transaction->rollback();
}

// Each reading gets its own transaction: the set is closed, the previous transaction ended and a
// new one started before the statement for the current filter is set and opened.
void TfrmStartfolgenVorauswahl::qryOeffnen()
{
    if (m_qry->isOpen())
        m_qry->close();
    if (m_transaction->inTransaction())
        m_transaction->commit();
    m_transaction->startTransaction();
    m_qry->setSql(Startfolgen::SqlVorauswahl(m_rbNurUngeplant->isChecked()));
    m_qry->open();
    viewSelectionChanged();
}

void TfrmStartfolgenVorauswahl::viewSelectionChanged()
{
    btnOK()->setEnabled(!Auswahl().isEmpty());
}

// Returns the IDs of the selected competitions in the order the selection model delivers them,
// which Qt does not promise to be the order on screen. Empty while the query is closed, which also
// covers selection changes during a reopen.
QList<int> TfrmStartfolgenVorauswahl::Auswahl() const
{
    QList<int> ids;
    const QItemSelectionModel* sel = m_grid->view()->selectionModel();
    if (!sel || !m_qry->isOpen())
        return ids;
    const int idField = m_qry->fieldIndex(QStringLiteral("ID"));
    for (const QModelIndex& index : sel->selectedRows()) {
        const int row = m_grid->sourceRowOf(index.row());
        if (row >= 0)
            ids << m_qry->valueAt(row, idField).toInt();
    }
    return ids;
}

void TfrmStartfolgenVorauswahl::btnOKClick()
{
    const QList<int> ids = Auswahl();
    if (ids.isEmpty())
        return;
    // Exactly MaxPruefungen competitions are still accepted; with more, the dialog stays open
    // after the warning so that the selection can be reduced.
    if (ids.size() > Startfolgen::MaxPruefungen) {
        ShowWarning(Startfolgen::HinweisZuVielePruefungen);
        return;
    }
    accept();
}

// --- Durations ---

TfrmStartfolgenPause::TfrmStartfolgenPause(QWidget* parent) : TfrmStartfolgenPause(parent, s_letztePause) {}

// Keeps a reference to letzteDauer, which must outlive the dialog. Pause and prize-giving pass
// different variables, so accepting 5 minutes for a pause proposes 5 for the next pause and leaves
// the prize-giving's proposal alone.
TfrmStartfolgenPause::TfrmStartfolgenPause(QWidget* parent, int& letzteDauer)
    : TfrmBasisDialog(parent),
      m_lblFrage(new QLabel(QStringLiteral("Bitte wählen Sie die Dauer der Pause:"))),
      m_spedDauer(new QSpinBox), m_letzteDauer(letzteDauer)
{
    setObjectName(QStringLiteral("frmStartfolgenPause"));
    setWindowTitle(QStringLiteral("Pause einfügen"));
    m_spedDauer->setObjectName(QStringLiteral("spedDauer"));
    // The range is set before the value because a spin box clamps to its current range, by default
    // 0 to 99. A duration of 0 is allowed.
    m_spedDauer->setRange(0, Startfolgen::MaxPausenMinuten);
    m_spedDauer->setValue(m_letzteDauer);
    m_lblFrage->setBuddy(m_spedDauer);
    auto* layout = new QVBoxLayout(Body());
    layout->addWidget(m_lblFrage);
    auto* row = new QHBoxLayout;
    row->addWidget(m_spedDauer);
    row->addWidget(new QLabel(QStringLiteral("Minuten")));
    row->addStretch(1);
    layout->addLayout(row);
    m_spedDauer->setFocus();
    // With the proposed value selected, typing replaces it at once.
    m_spedDauer->selectAll();
}

int TfrmStartfolgenPause::Dauer() const
{
    return m_spedDauer->value();
}

void TfrmStartfolgenPause::btnOKClick()
{
    // Takes over text still being typed before the value is read. The duration is remembered only
    // here, so cancelling keeps the earlier proposal.
    m_spedDauer->interpretText();
    m_letzteDauer = m_spedDauer->value();
    accept();
}

// The base constructor has already set the pause's name and texts, so they are replaced here;
// range, input and OK handling stay those of the pause.
TfrmStartfolgenEhrung::TfrmStartfolgenEhrung(QWidget* parent) : TfrmStartfolgenPause(parent, s_letzteEhrung)
{
    setObjectName(QStringLiteral("frmStartfolgenEhrung"));
    setWindowTitle(QStringLiteral("Siegerehrung einfügen"));
    m_lblFrage->setText(QStringLiteral("Bitte wählen Sie die Dauer der Siegerehrung:"));
}
