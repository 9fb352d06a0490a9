/*
 * Shows the championships as tabs on each participant page and lets the user enter or withdraw the
 * current participant. Einlesen loads one list for the three pages; the participant's own entries
 * come from m_qryMDetail. A change of row or tab ends in AktivAnzeigen, which sets buttons, edits
 * and the binding of the links according to whether the participant is entered in the championship
 * of the current tab. The two commands change the database first, then the tab marks and panel,
 * and commit last.
 */
#include "windows/administration/TeilnehmerMeisterschaften.h"

#include "common/CommonRoutines.h"
#include "forms/DataFieldLink.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/administration/MarkierteTabBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString fID = QStringLiteral("ID");
const QString fMeisterschaftId = QStringLiteral("MEISTERSCHAFTEN_ID");
} // namespace

TeilnehmerMeisterschaften::TeilnehmerMeisterschaften(TfrmTeilnehmer& fenster,
                                                     std::array<TfrmTeilnehmer::Seite, 3>& seiten,
                                                     RecordSet* qryMDetail)
    : QObject(&fenster), m_fenster(fenster), m_seiten(seiten), m_qryMDetail(qryMDetail)
{
}

// Needs the page's tsMeisterschaften and pgcPruefungen to exist already. The tabs themselves are
// not filled here but in TabsFuellen, which passes over pages whose tab bar has not been made.
void TeilnehmerMeisterschaften::Bauen(int art)
{
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    static const char* const tcNamen[] = {"tcGruppeMeisterschaften", "tcEinzelMeisterschaften",
                                          "tcDoppelMeisterschaften"};
    auto* v = new QVBoxLayout(s.tsMeisterschaften);
    s.tcMeisterschaften = new MarkierteTabBar(s.tsMeisterschaften);
    s.tcMeisterschaften->setObjectName(QLatin1String(tcNamen[art - 1]));
    s.tcMeisterschaften->setExpanding(false);
    connect(s.tcMeisterschaften, &QTabBar::currentChanged, this,
            [this, art] { UserAction([this, art] { TabWechsel(art); }); });
    v->addWidget(s.tcMeisterschaften);
    s.pnlMeisterschaft = new QWidget(s.tsMeisterschaften);
    auto* grid = new QGridLayout(s.pnlMeisterschaft);
    s.btnMAktivieren = new QPushButton(QStringLiteral("Meisterschaft aktivieren"), s.pnlMeisterschaft);
    s.btnMAktivieren->setObjectName(QStringLiteral("btnMAktivieren_%1").arg(art));
    s.btnMDeaktivieren = new QPushButton(QStringLiteral("deaktivieren"), s.pnlMeisterschaft);
    s.btnMDeaktivieren->setObjectName(QStringLiteral("btnMDeaktivieren_%1").arg(art));
    connect(s.btnMAktivieren, &QPushButton::clicked, this, [this] { UserAction([this] { Aktivieren(); }); });
    connect(s.btnMDeaktivieren, &QPushButton::clicked, this,
            [this] { UserAction([this] { Deaktivieren(); }); });
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(s.btnMAktivieren);
    knoepfe->addWidget(s.btnMDeaktivieren);
    knoepfe->addStretch();
    grid->addLayout(knoepfe, 0, 0, 1, 2);
    s.lblTitel = new QLabel(s.pnlMeisterschaft);
    s.lblTitel->setObjectName(QStringLiteral("lblTitel_%1").arg(art));
    QFont bold = s.lblTitel->font();
    bold.setBold(true);
    s.lblTitel->setFont(bold);
    grid->addWidget(s.lblTitel, 1, 0, 1, 2);
    s.lblVornote1 = new QLabel(QStringLiteral("1. Vornote"), s.pnlMeisterschaft);
    s.lblVornote2 = new QLabel(QStringLiteral("2. Vornote"), s.pnlMeisterschaft);
    s.edVornote1 = new QLineEdit(s.pnlMeisterschaft);
    s.edVornote1->setObjectName(QStringLiteral("dbedVORNOTE1_%1").arg(art));
    s.edVornote2 = new QLineEdit(s.pnlMeisterschaft);
    s.edVornote2->setObjectName(QStringLiteral("dbedVORNOTE2_%1").arg(art));
    grid->addWidget(s.lblVornote1, 2, 0);
    grid->addWidget(s.edVornote1, 2, 1);
    grid->addWidget(s.lblVornote2, 3, 0);
    grid->addWidget(s.edVornote2, 3, 1);
    grid->setColumnStretch(2, 1);
    for (QLineEdit* ed : {s.edVornote1, s.edVornote2}) {
        ed->setMaximumWidth(100);
        auto* link = new DataFieldLink(
            m_qryMDetail, ed == s.edVornote1 ? QStringLiteral("VORNOTE1") : QStringLiteral("VORNOTE2"), ed);
        // AktivAnzeigen decides when these edits are enabled. If the link did so too, the two
        // would override each other.
        link->setManagesEnabled(false);
        m_links << link;
    }
    v->addWidget(s.pnlMeisterschaft);
    v->addStretch(1);
    // Turning to the second sheet refreshes the panel as a change of tab does, since the
    // participant's entries may have changed while it was hidden.
    connect(s.pgcPruefungen, &QTabWidget::currentChanged, this, [this, art](int index) {
        if (index == 1)
            UserAction([this, art] { TabWechsel(art); });
    });
}

// Replaces the list as a whole, so pointers obtained from MitId before this call are no longer
// valid.
void TeilnehmerMeisterschaften::Einlesen()
{
    m_liste = Eintraege::MeisterschaftenLesen(*m_fenster.FBTransaction());
    for (int art = 1; art <= 3; ++art)
        TabsFuellen(art);
}

void TeilnehmerMeisterschaften::TabsFuellen(int art)
{
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    if (!s.tcMeisterschaften)
        return; // filled when the page is made
    s.tcMeisterschaften->Fuellen(m_liste, art);
    // A kind without championships has no sheet for them.
    const int sheet = s.pgcPruefungen->indexOf(s.tsMeisterschaften);
    s.pgcPruefungen->setTabVisible(sheet, s.tcMeisterschaften->count() > 0);
}

// The links of the three pages hang on the same record set, so they are bound or released together
// and not just those of the current page.
void TeilnehmerMeisterschaften::LinksAngleichen()
{
    for (DataFieldLink* link : std::as_const(m_links))
        link->setBound(m_gebunden);
}

// Brings the tab bar in line with the participant's current entry. With no entry to show, or while
// one is being edited, the tab stays where it is and the panel turns inactive before AktiveFinden
// has its turn.
void TeilnehmerMeisterschaften::ZeileAnzeigen(bool zeilen)
{
    if (m_liste.isEmpty())
        return;
    TfrmTeilnehmer::Seite& s = aktuell();
    if (m_qryMDetail->isOpen() && !m_qryMDetail->isEditing() && zeilen && !m_qryMDetail->isEmpty()) {
        const int id = m_qryMDetail->value(fMeisterschaftId).toInt();
        // Moving the tab from code would otherwise emit currentChanged and run TabWechsel as if
        // the user had clicked. An ID without a tab gives a negative index and leaves the tab
        // alone.
        const QSignalBlocker block(s.tcMeisterschaften);
        const int index = s.tcMeisterschaften->indexOfId(id);
        if (index >= 0)
            s.tcMeisterschaften->setCurrentIndex(index);
        AktivAnzeigen(true);
    }
    else
        AktivAnzeigen(false);
    AktiveFinden();
}

// Marks the tabs of the championships the participant is entered in. Without entries the marks are
// cleared and the panel is left alone; otherwise TabWechsel settles its state, without the save
// check, as nobody has clicked.
void TeilnehmerMeisterschaften::AktiveFinden()
{
    const int art = m_fenster.Art();
    MarkierteTabBar* tc = m_seiten[art - 1].tcMeisterschaften;
    QSet<int> markiert;
    if (!m_qryMDetail->isOpen() || m_qryMDetail->isEmpty()) {
        tc->setMarkierungen(markiert);
        return;
    }
    const int idIndex = m_qryMDetail->fieldIndex(fMeisterschaftId);
    for (int row = 0; row < m_qryMDetail->rowCount(); ++row)
        markiert.insert(tc->indexOfId(m_qryMDetail->valueAt(row, idIndex).toInt()));
    tc->setMarkierungen(markiert);
    TabWechsel(art, false);
}

// Returns a pointer into m_liste, or null for an ID not in it, such as when there is no current
// tab.
const Eintraege::Meisterschaft* TeilnehmerMeisterschaften::MitId(int id) const
{
    for (const Eintraege::Meisterschaft& m : m_liste) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// Shows the championship of the current tab and looks for the participant's entry in it. Signals
// from pages of another kind are ignored, because the detail rows belong to the current one.
void TeilnehmerMeisterschaften::TabWechsel(int art, bool speichern)
{
    if (art != m_fenster.Art())
        return;
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    const int mId = s.tcMeisterschaften->currentId();
    if (speichern) {
        // Saving can reload rows and so move the tab. The wanted ID was read beforehand and is set
        // again afterwards, with signals blocked so that this method is not entered a second time.
        const QSignalBlocker block(s.tcMeisterschaften);
        m_fenster.SpeichernPruefen(false);
        s.tcMeisterschaften->setCurrentIndex(s.tcMeisterschaften->indexOfId(mId));
    }
    const Eintraege::Meisterschaft* m = MitId(mId);
    // The number of preliminary scores decides which rows appear: 0 hides both, 1 shows the first,
    // 2 shows both. A championship that is not found counts as 0.
    const int vornoten = m ? m->anzVornoten : 0;
    s.lblTitel->setText(m ? m->titel : QString());
    s.lblVornote1->setVisible(vornoten >= 1);
    s.edVornote1->setVisible(vornoten >= 1);
    s.lblVornote2->setVisible(vornoten >= 2);
    s.edVornote2->setVisible(vornoten >= 2);
    bool found = false;
    try {
        // A successful locate also makes the entry the current row, which the bound edits then
        // show and change. The checks before it keep it from running on a closed or empty set.
        found = m && m_qryMDetail->isOpen() && !m_qryMDetail->isEmpty() &&
                m_qryMDetail->locate(fMeisterschaftId, mId);
    }
    catch (const std::exception&) {
        // The panel keeps its state when the row cannot be found.
        return;
    }
    AktivAnzeigen(found);
}

void TeilnehmerMeisterschaften::AktivAnzeigen(bool blAktiv)
{
    TfrmTeilnehmer::Seite& s = aktuell();
    const bool ansage = m_fenster.Ansage();
    RecordSet* q = m_fenster.qry();
    const bool zeilen = q->isOpen() && !q->isEmpty();
    s.btnMAktivieren->setEnabled(!blAktiv && zeilen && s.tcMeisterschaften->count() > 0 && !ansage);
    s.btnMDeaktivieren->setEnabled(blAktiv && !ansage);
    // Set before the call below, which reads it. Unbinding keeps the edits from showing or
    // changing the entry of another championship.
    m_gebunden = blAktiv;
    LinksAngleichen();
    for (QWidget* w : {static_cast<QWidget*>(s.lblTitel), static_cast<QWidget*>(s.lblVornote1),
                       static_cast<QWidget*>(s.lblVornote2), static_cast<QWidget*>(s.edVornote1),
                       static_cast<QWidget*>(s.edVornote2)})
        w->setEnabled(blAktiv && !ansage);
}

// Enters the participant in the championship of the current tab. Pending changes are saved first,
// and a record still in edit mode afterwards means that did not succeed, so nothing is entered.
void TeilnehmerMeisterschaften::Aktivieren()
{
    RecordSet* q = m_fenster.qry();
    if (m_fenster.Ansage() || !q->isOpen() || q->isEmpty())
        return;
    TfrmTeilnehmer::Seite& s = aktuell();
    const int mId = s.tcMeisterschaften->currentId();
    if (!MitId(mId))
        return;
    m_fenster.SpeichernPruefen(true);
    if (q->isEditing())
        return;
    const qint64 id = q->value(fID).toLongLong();
    // On a database error the changes are rolled back while the transaction stays usable, and
    // marks and panel keep their old state.
    try {
        Eintraege::MeisterschaftAktivieren(*m_fenster.FBTransaction(), id, mId);
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        m_fenster.FBTransaction()->rollbackRetaining();
        return;
    }
    // The new entry must be loaded and made current before AktivAnzeigen binds the edits, or they
    // would point at another row.
    m_qryMDetail->refresh();
    m_qryMDetail->locate(fMeisterschaftId, mId);
    s.tcMeisterschaften->setMarkiert(s.tcMeisterschaften->currentIndex(), true);
    AktivAnzeigen(true);
    // The edit is hidden for championships without preliminary scores, and the focus then stays
    // where it is.
    if (s.edVornote1->isVisible())
        s.edVornote1->setFocus();
    m_fenster.CommitAndRefresh(false, true, QString(), false, false);
}

void TeilnehmerMeisterschaften::Deaktivieren()
{
    TfrmTeilnehmer::Seite& s = aktuell();
    const int mId = s.tcMeisterschaften->currentId();
    // The current detail row has to belong to the championship on the tab. Otherwise the command
    // would withdraw an entry other than the one shown.
    if (m_fenster.Ansage() || !m_qryMDetail->isOpen() || m_qryMDetail->isEmpty() ||
        m_qryMDetail->value(fMeisterschaftId).toInt() != mId)
        return;
    if (AskWarningYesNo(ExpandLineBreaks(Eintraege::FrageMeisterschaftDeaktivieren)) != mrYes)
        return;
    // Unsaved scores of the entry are dropped before it is withdrawn, so that they are not written
    // later. This comes after the question, so a no leaves them in place.
    if (m_qryMDetail->isEditing())
        m_qryMDetail->cancel();
    try {
        Eintraege::MeisterschaftDeaktivieren(*m_fenster.FBTransaction(),
                                             m_fenster.qry()->value(fID).toLongLong(), mId);
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        m_fenster.FBTransaction()->rollbackRetaining();
        return;
    }
    s.tcMeisterschaften->setMarkiert(s.tcMeisterschaften->currentIndex(), false);
    AktivAnzeigen(false);
    m_fenster.CommitAndRefresh(true, true, QString(), false, false);
}
