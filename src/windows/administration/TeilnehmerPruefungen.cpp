/*
 * Shows a participant's competition entries: each of the three pages has a tab per competition and
 * a panel of fields for the entry in the selected one. Bauen makes a page's widgets and links, and
 * the pages share the horse and lunger lists, the competitions and the bound state. A change of
 * row or tab looks up the entry in the detail rows and ends in AktivAnzeigen, which binds or
 * unbinds the fields and enables the controls. Activating and deactivating work on the window's
 * transaction, while carrying a new horse or lunger over to other entries uses a separate one.
 * VorDemBearbeiten has to run before an edit, because PferdLongeUebernehmen compares with the ids
 * it stored.
 */
#include "windows/administration/TeilnehmerPruefungen.h"

#include "common/CommonRoutines.h"
#include "data/Transaction.h"
#include "forms/DataFieldLink.h"
#include "forms/FbQuerySource.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/administration/AuswahlListe.h"
#include "windows/administration/IdFeldLink.h"
#include "windows/administration/MarkierteTabBar.h"
#include "windows/administration/TeilnehmerAufstellung.h"
#include "windows/administration/TeilnehmerFelder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using TeilnehmerFelder::labelled;

namespace {
const QString fID = QStringLiteral("ID");
const QString fPR_ID = QStringLiteral("PR_ID");
const QString fPruefungId = QStringLiteral("PRUEFUNG_ID");
const QString fPferdeId = QStringLiteral("PFERDE_ID");
const QString fLongeId = QStringLiteral("LONGENFUEHRER_ID");
// The column order is fixed: pferdZeile and the cache m_pferde read the row by position, 0 being
// the ID and 9 ERSATZ. A new column belongs at the end, or all those indexes shift.
const QString kSqlPferde = QStringLiteral("select ID, KOPFNUMMER, NAME, FN_NUMMER, VEREIN, BESITZER, AGE, "
                                          "GESCHL, FARBE, ERSATZ from PFERDE order by NAME, ID");
// longeZeile reads these columns by position as well.
const QString kSqlLonge =
    QStringLiteral("select ID, NAME, FN_NUMMER, VEREIN, ERSATZ from LONGENFUEHRER order by NAME, ID");
// The same columns in the same order as kSqlPferde, because a single row goes through the same
// code as the whole list.
const QString kSqlEinPferd = QStringLiteral("select ID, KOPFNUMMER, NAME, FN_NUMMER, VEREIN, BESITZER, AGE, "
                                            "GESCHL, FARBE, ERSATZ from PFERDE where ID = :ID");
const QString kSqlEineLonge =
    QStringLiteral("select ID, NAME, FN_NUMMER, VEREIN, ERSATZ from LONGENFUEHRER where ID = :ID");
const QString kSqlStatus = QStringLiteral("select ID, BESCHREIBUNG from STATUS order by ID");
const QString kHinweisPferd = QStringLiteral(
    "Ein neues Pferd können Sie mit Strg+Einfg hinzufügen.\nOder Sie klicken rechts auf das Pluszeichen.");
const QString kHinweisLonge =
    QStringLiteral("Eine(n) neue(n) Longenführer(in) können Sie mit Strg+Einfg hinzufügen.\nOder Sie klicken "
                   "rechts auf das Pluszeichen.");

// A wait cursor for the duration of a block.
struct WarteCursor {
    WarteCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WarteCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take one off Qt's stack that another block
    // had set.
    WarteCursor(const WarteCursor&) = delete;
    WarteCursor& operator=(const WarteCursor&) = delete;
};

// Null becomes 0, so "no horse" and "no lunger" can be compared and tested as plain numbers.
qint64 idOderNull(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

// The drop-down grid of horses or lungers. Its columns fit their contents when it opens, not
// each time the lists are read: measuring every row of a long list takes a while, and the
// window reads the lists for all three pages when it is made.
class AuswahlTabelle : public QTableView {
public:
    using QTableView::QTableView;
    // Marks the widths as stale. They are measured at once if the list is open, otherwise in the
    // next showEvent.
    void spaltenAnpassen()
    {
        m_anpassen = true;
        if (isVisible())
            anpassen();
    }

protected:
    // The columns are measured before the base class shows the grid, so it appears with its final
    // widths.
    void showEvent(QShowEvent* event) override
    {
        anpassen();
        QTableView::showEvent(event);
    }

private:
    void anpassen()
    {
        if (!m_anpassen)
            return;
        m_anpassen = false;
        resizeColumnsToContents();
    }
    // Starts as true so that the first opening measures even if spaltenAnpassen was never called.
    bool m_anpassen = true;
};

QString alsText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The text "1" counts as yes; null and every other value give "Nein".
QString jaNein(const QVariant& v)
{
    return v.toString() == QLatin1String("1") ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// A row of the horse list as the drop-down shows it (the columns of kSqlPferde).
QStringList pferdZeile(const QVariantList& row)
{
    // The head number is padded to three digits: 7 becomes "007", while 1234 stays as it is. Null
    // stays empty and does not become "000".
    const QString kopf = row.value(1).isNull()
                             ? QString()
                             : QStringLiteral("%1").arg(row.value(1).toInt(), 3, 10, QLatin1Char('0'));
    // The cells follow the headings set in the constructor; the ID at index 0 is left out. The row
    // may be shorter than the query's: value() gives an invalid QVariant past the end, so those
    // cells stay empty and the last one reads "Nein".
    return {kopf,
            alsText(row.value(2)),
            alsText(row.value(3)),
            alsText(row.value(4)),
            alsText(row.value(5)),
            alsText(row.value(6)),
            alsText(row.value(7)),
            alsText(row.value(8)),
            jaNein(row.value(9))};
}

// A row of the lunger list (the columns of kSqlLonge).
QStringList longeZeile(const QVariantList& row)
{
    // As with the horses, a row holding just id and name is allowed and leaves the other cells
    // empty.
    return {alsText(row.value(1)), alsText(row.value(2)), alsText(row.value(3)), jaNein(row.value(4))};
}

} // namespace

// The window is the QObject parent and so deletes this object; the pages, the detail rows and the
// line-up are held as references or pointers and must outlive its use of them. The two list models
// are made here because Bauen attaches them to the boxes of each page.
TeilnehmerPruefungen::TeilnehmerPruefungen(TfrmTeilnehmer& fenster,
                                           std::array<TfrmTeilnehmer::Seite, 3>& seiten, RecordSet* qryDetail,
                                           TeilnehmerAufstellung& aufstellung)
    : QObject(&fenster), m_fenster(fenster), m_seiten(seiten), m_qryDetail(qryDetail),
      m_aufstellung(aufstellung)
{
    m_pferdeListe =
        new AuswahlListe({QStringLiteral("Kopfnr."), QStringLiteral("Name"), QStringLiteral("Eintragungsnr."),
                          QStringLiteral("Verein"), QStringLiteral("Besitzer"), QStringLiteral("Alter"),
                          QStringLiteral("Geschl."), QStringLiteral("Farbe"), QStringLiteral("Ersatz")},
                         1, this);
    m_longenListe = new AuswahlListe({QStringLiteral("Name"), QStringLiteral("Personennr."),
                                      QStringLiteral("Verein"), QStringLiteral("Ersatz?")},
                                     0, this);
}

// Replaces m_pruefungen, so a pointer obtained from MitId before this call is no longer valid.
// Pages that are not made yet are skipped by TabsFuellen.
void TeilnehmerPruefungen::Einlesen()
{
    m_pruefungen = Eintraege::PruefungenLesen(*m_fenster.FBTransaction());
    for (int art = 1; art <= 3; ++art)
        TabsFuellen(art);
}

// Links created by Bauen or StatusFuellen after the last AktivAnzeigen have not received its
// state; this passes the remembered one to all of them.
void TeilnehmerPruefungen::LinksAngleichen()
{
    for (DataFieldLink* link : std::as_const(m_eintragLinks))
        link->setBound(m_eintragGebunden);
    for (IdFeldLink* link : std::as_const(m_eintragIdLinks))
        link->setBound(m_eintragGebunden);
}

// Follows the list row to its entry. A row with a null PR_ID has no entry: nothing is looked up
// and the panel is shown as inactive.
void TeilnehmerPruefungen::ZeileAnzeigen(bool zeilen)
{
    TfrmTeilnehmer::Seite& s = aktuell();
    RecordSet* q = m_fenster.qry();
    if (m_qryDetail->isOpen() && !m_qryDetail->isEditing() && zeilen && !m_qryDetail->isEmpty()) {
        // The entry of the list row, and its competition's tab.
        const QVariant pr = q->value(fPR_ID);
        const bool found = !pr.isNull() && m_qryDetail->locate(fPruefungId, pr);
        if (found) {
            // Without the blocker, setting the tab would start TabWechsel, which saves and moves
            // the rows again. For the same reason letzterTab is updated by hand here: TabWechsel
            // returns to it when saving fails.
            const QSignalBlocker block(s.tcPruefungen);
            const int index = s.tcPruefungen->indexOfId(pr.toInt());
            if (index >= 0) {
                s.tcPruefungen->setCurrentIndex(index);
                s.letzterTab = index;
            }
        }
        // Finding the entry is not enough: if its competition has no tab on this page, the bar
        // still stands on another one, and the fields must not show the entry under that tab.
        AktivAnzeigen(found && s.tcPruefungen->currentId() == pr.toInt());
    }
    else
        AktivAnzeigen(false);
    AktiveFinden();
}

// Refreshes the panel without moving a row or a tab. It is active if the detail row belongs to the
// list row and the selected tab is that row's competition.
void TeilnehmerPruefungen::EintragAnzeigen()
{
    const TfrmTeilnehmer::Seite& s = aktuell();
    AktivAnzeigen(m_fenster.EintragAktuell() &&
                  s.tcPruefungen->currentId() == m_fenster.qry()->value(fPR_ID).toInt());
}

// Delays reading the full horse and lunger lists until a box is used. Until then each box knows
// just the rows that AuswahlZeileLesen has added.
bool TeilnehmerPruefungen::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // Whoever uses a drop-down gets the whole list.
        if (!m_stammdatenGelesen && qobject_cast<QComboBox*>(watched)) {
            for (const TfrmTeilnehmer::Seite& s : m_seiten) {
                if (watched == s.cbPferd || watched == s.cbLonge)
                    UserAction([this] { StammdatenSicherstellen(); });
            }
        }
        break;
    default:
        break;
    }
    // The event is passed on after the lists are read, so the click or key that caused the reading
    // still reaches the box, now with the complete list.
    return QObject::eventFilter(watched, event);
}

// Builds the sheet for art 1 to 3 and has to run once per page, after tsPruefungen exists. The
// tabs are filled by TabsFuellen and the states by StatusFuellen.
void TeilnehmerPruefungen::Bauen(int art)
{
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    static const char* const tcNamen[] = {"tcGruppe", "tcEinzel", "tcDoppel"};
    auto* h = new QHBoxLayout(s.tsPruefungen);
    h->setContentsMargins(2, 2, 2, 2);
    s.tcPruefungen = new MarkierteTabBar(s.tsPruefungen);
    s.tcPruefungen->setObjectName(QLatin1String(tcNamen[art - 1]));
    s.tcPruefungen->setShape(QTabBar::RoundedWest);
    s.tcPruefungen->setExpanding(false);
    s.tcPruefungen->setUsesScrollButtons(true);
    s.tcPruefungen->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The kind is captured with the signal so that TabWechsel can ignore a bar whose page is not
    // the current one.
    connect(s.tcPruefungen, &QTabBar::currentChanged, this,
            [this, art](int index) { UserAction([this, art, index] { TabWechsel(art, index); }); });
    h->addWidget(s.tcPruefungen);

    s.pnlEintrag = new QWidget(s.tsPruefungen);
    s.pnlEintrag->setObjectName(QStringLiteral("pnlEintrag_%1").arg(art));
    auto* v = new QVBoxLayout(s.pnlEintrag);
    v->setContentsMargins(4, 0, 0, 0);
    h->addWidget(s.pnlEintrag, 1);

    auto* knoepfe = new QHBoxLayout;
    s.btnAktivieren = new QPushButton(QStringLiteral("Prüfung aktivieren"), s.pnlEintrag);
    s.btnAktivieren->setObjectName(QStringLiteral("btnAktivieren_%1").arg(art));
    s.btnDeaktivieren = new QPushButton(QStringLiteral("Prüfung deaktivieren"), s.pnlEintrag);
    s.btnDeaktivieren->setObjectName(QStringLiteral("btnDeaktivieren_%1").arg(art));
    connect(s.btnAktivieren, &QPushButton::clicked, this, [this] { UserAction([this] { Aktivieren(); }); });
    connect(s.btnDeaktivieren, &QPushButton::clicked, this,
            [this] { UserAction([this] { Deaktivieren(); }); });
    knoepfe->addWidget(s.btnAktivieren);
    knoepfe->addWidget(s.btnDeaktivieren);
    knoepfe->addStretch();
    v->addLayout(knoepfe);

    auto* grid = new QGridLayout;
    v->addLayout(grid);
    int row = 0;
    // The lunger and the horse: drop-down lists over the program's lists, "+" adds one.
    s.cbLonge = new QComboBox(s.pnlEintrag);
    s.cbLonge->setObjectName(QStringLiteral("dbcbLONGE_%1").arg(art));
    s.cbLonge->setToolTip(kHinweisLonge);
    s.btnNeueLonge = new QToolButton(s.pnlEintrag);
    s.btnNeueLonge->setObjectName(QStringLiteral("btnNeueLonge_%1").arg(art));
    s.btnNeueLonge->setText(QStringLiteral("+"));
    connect(s.btnNeueLonge, &QToolButton::clicked, this, [this] { UserAction([this] { NeueLonge(); }); });
    labelled(grid, row++,
             art == TeilnehmerDaten::Gruppe ? QStringLiteral("Longe") : QStringLiteral("Longe (Vor. Name)"),
             s.cbLonge, s.btnNeueLonge);

    s.cbPferd = new QComboBox(s.pnlEintrag);
    s.cbPferd->setObjectName(QStringLiteral("dbcbPFERD_%1").arg(art));
    s.cbPferd->setToolTip(kHinweisPferd);
    s.lblKopfnr = new QLabel(s.pnlEintrag);
    s.lblKopfnr->setObjectName(QStringLiteral("lblKopfnr_%1").arg(art));
    s.lblKopfnr->setMinimumWidth(30);
    s.btnNeuesPferd = new QToolButton(s.pnlEintrag);
    s.btnNeuesPferd->setObjectName(QStringLiteral("btnNeuesPferd_%1").arg(art));
    s.btnNeuesPferd->setText(QStringLiteral("+"));
    connect(s.btnNeuesPferd, &QToolButton::clicked, this, [this] { UserAction([this] { NeuesPferd(); }); });
    {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(s.cbPferd, 1);
        box->addWidget(s.lblKopfnr);
        box->addWidget(s.btnNeuesPferd);
        grid->addWidget(new QLabel(QStringLiteral("Pferd (Kopfnr)")), row, 0);
        grid->addLayout(box, row++, 1);
    }
    for (QComboBox* cb : {s.cbLonge, s.cbPferd}) {
        // A sizable grid as the drop-down list, searchable by typing.
        auto* view = new AuswahlTabelle(cb);
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->setVisible(false);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setMinimumWidth(420);
        // The boxes of the three pages share these two models, so one reading serves them all. The
        // model is set before the view because setView passes the box's model on to it; the box
        // then owns the view.
        cb->setModel(cb == s.cbPferd ? m_pferdeListe : m_longenListe);
        cb->setView(view);
        // The field shows the name.
        cb->setModelColumn(cb == s.cbPferd ? 1 : 0);
        // The width comes from a fixed number of characters, not from the contents, so Qt need not
        // measure a long list for the size hint.
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(16);
        // Whoever uses the drop-down gets the whole list (eventFilter).
        cb->installEventFilter(this);
    }
    // The "+" buttons depend on the environment's Auswaehlen callback; where it is not set they
    // stay hidden, and StammdatenAuswahl returns at once.
    const bool auswahl = static_cast<bool>(m_fenster.umgebung().Auswaehlen);
    s.btnNeueLonge->setVisible(auswahl);
    s.btnNeuesPferd->setVisible(auswahl);
    auto* longe = new IdFeldLink(m_qryDetail, fLongeId, s.cbLonge);
    auto* pferd = new IdFeldLink(m_qryDetail, fPferdeId, s.cbPferd);
    // The hook adds the row for an id that the short list lacks, so the box can find it. It is set
    // before the first showValue below, otherwise the first entry's name could be missing.
    longe->setVorAnzeige([this](const QVariant& id) { AuswahlZeileLesen(false, id); });
    pferd->setVorAnzeige([this](const QVariant& id) { AuswahlZeileLesen(true, id); });
    longe->showValue();
    pferd->showValue();
    m_eintragIdLinks << longe << pferd;

    // With a start number per competition the entry carries it.
    s.edStartnr = new QLineEdit(s.pnlEintrag);
    s.edStartnr->setObjectName(QStringLiteral("dbedSTARTNR_E%1").arg(art));
    s.lblStartnr = new QLabel(QStringLiteral("Startnr."), s.pnlEintrag);
    grid->addWidget(s.lblStartnr, row, 0);
    grid->addWidget(s.edStartnr, row++, 1);
    // The field exists on each page, but it is shown and linked just for Einzel and Doppel, and
    // there if the option is set. Without a link it never touches STARTNR.
    const bool startnr = art != TeilnehmerDaten::Gruppe && m_fenster.optionen().StartnummerProPruefung;
    s.edStartnr->setVisible(startnr);
    s.lblStartnr->setVisible(startnr);
    if (startnr) {
        auto* link = new DataFieldLink(m_qryDetail, QStringLiteral("STARTNR"), s.edStartnr);
        // AktivAnzeigen enables and disables the whole panel; a link doing the same for its own
        // field would work against it.
        link->setManagesEnabled(false);
        m_eintragLinks << link;
    }

    s.lbStatus = new QListWidget(s.pnlEintrag);
    s.lbStatus->setObjectName(QStringLiteral("lbStatus_%1").arg(art));
    s.lbStatus->setFrameShape(QFrame::StyledPanel);
    // Room for seven lines of text plus 8 pixels: with a font height of 16 that is 7 * 16 + 8 =
    // 120.
    s.lbStatus->setFixedHeight(7 * s.lbStatus->fontMetrics().height() + 8);
    s.lbStatus->setMaximumWidth(220);
    grid->addWidget(new QLabel(QStringLiteral("Status")), row, 0, Qt::AlignTop);
    grid->addWidget(s.lbStatus, row++, 1);

    s.chbGemeldet = new QCheckBox(QStringLiteral("Gemeldet"), s.pnlEintrag);
    s.chbGemeldet->setObjectName(QStringLiteral("dbchbGEMELDET_%1").arg(art));
    auto* gemeldet = new DataFieldLink(m_qryDetail, QStringLiteral("GEMELDET"), s.chbGemeldet);
    gemeldet->setManagesEnabled(false);
    m_eintragLinks << gemeldet;
    // spVoltis is created on the Gruppe page alone and stays null on the others, so code that runs
    // for any page has to test it first.
    if (art == TeilnehmerDaten::Gruppe) {
        s.spVoltis = new QSpinBox(s.pnlEintrag);
        s.spVoltis->setObjectName(QStringLiteral("dbspVOLTIS"));
        s.spVoltis->setRange(1, GruppenAufstellung::AnzahlPositionen);
        m_eintragIdLinks << new IdFeldLink(m_qryDetail, QStringLiteral("VOLTIS"), s.spVoltis);
        auto* box = new QHBoxLayout;
        box->addWidget(new QLabel(QStringLiteral("Anzahl d. Voltigierer")));
        box->addWidget(s.spVoltis);
        box->addSpacing(12);
        box->addWidget(s.chbGemeldet);
        box->addStretch();
        grid->addLayout(box, row++, 0, 1, 2);
    }
    else
        grid->addWidget(s.chbGemeldet, row++, 1);

    if (art == TeilnehmerDaten::Gruppe) {
        m_aufstellung.Bauen(s.pnlEintrag);
        // The line-up takes the room below the fields.
        v->setStretch(v->count() - 1, 1);
        // The line-up creates its own links as direct children of its fields. Collecting them here
        // makes them bind and unbind together with the other fields of the entry; a field without
        // a link is passed over.
        for (QLineEdit* ed : m_aufstellung.Felder()) {
            if (auto* link = ed->findChild<DataFieldLink*>(QString(), Qt::FindDirectChildrenOnly)) {
                link->setManagesEnabled(false);
                m_eintragLinks << link;
            }
        }
    }
    else
        v->addStretch(1);
}

// Both queries run before a member is changed: if one throws, the old lists and the flag stay as
// they were. The order afterwards matters too: fill the models, then show the stored ids, then the
// head number.
void TeilnehmerPruefungen::StammdatenEinlesen()
{
    // The horse and lunger lists, read on the window's transaction.
    const QueryResult pferde = m_fenster.FBTransaction()->select(kSqlPferde, {});
    const QueryResult longen = m_fenster.FBTransaction()->select(kSqlLonge, {});
    m_stammdatenGelesen = true;
    m_pferde.clear();
    QList<QStringList> zeilen;
    QList<qint64> ids;
    zeilen.reserve(pferde.rows.size());
    ids.reserve(pferde.rows.size());
    for (const QVariantList& row : pferde.rows) {
        // Name, registration number and head number are kept by id for PferdeWarnung and
        // KopfnummerAnzeigen. The head number stays unformatted so that null can still be told
        // from a number.
        m_pferde.insert(row.value(0).toLongLong(),
                        {alsText(row.value(2)), alsText(row.value(3)), row.value(1)});
        zeilen << pferdZeile(row);
        ids << row.value(0).toLongLong();
    }
    QList<QStringList> longenZeilen;
    QList<qint64> longenIds;
    for (const QVariantList& row : longen.rows) {
        longenZeilen << longeZeile(row);
        longenIds << row.value(0).toLongLong();
    }
    {
        // The lists change under the fields; the stored ids are shown again below.
        std::vector<std::unique_ptr<QSignalBlocker>> blocks;
        // New contents can change a box's current index. The blockers last until the end of this
        // block, so no such change is reported as if the user had chosen something. Boxes of pages
        // not made yet are null.
        for (TfrmTeilnehmer::Seite& s : m_seiten) {
            for (QComboBox* cb : {s.cbPferd, s.cbLonge}) {
                if (cb)
                    blocks.push_back(std::make_unique<QSignalBlocker>(cb));
            }
        }
        // Rows and ids run in parallel: the id at position n belongs to the row at position n.
        m_pferdeListe->setzen(std::move(zeilen), std::move(ids));
        m_longenListe->setzen(std::move(longenZeilen), std::move(longenIds));
    }
    for (TfrmTeilnehmer::Seite& s : m_seiten) {
        for (QComboBox* cb : {s.cbPferd, s.cbLonge}) {
            // AuswahlTabelle has no Q_OBJECT macro, so qobject_cast cannot be used here. A null
            // box gives a null view and is skipped.
            if (auto* view = cb ? dynamic_cast<AuswahlTabelle*>(cb->view()) : nullptr)
                view->spaltenAnpassen();
        }
    }
    for (IdFeldLink* link : std::as_const(m_eintragIdLinks))
        link->showValue();
    KopfnummerAnzeigen();
}

// Reads the lists at most once. Where records may have changed in the meantime, StammdatenEinlesen
// is called directly.
void TeilnehmerPruefungen::StammdatenSicherstellen()
{
    if (!m_stammdatenGelesen)
        StammdatenEinlesen();
}

// Adds the one horse or lunger that a field is about to show, so that stepping through entries
// does not need the full lists. Once those are read it does nothing, even for an id they do not
// contain.
void TeilnehmerPruefungen::AuswahlZeileLesen(bool pferd, const QVariant& id)
{
    AuswahlListe* liste = pferd ? m_pferdeListe : m_longenListe;
    if (m_stammdatenGelesen || id.isNull() || liste->enthaelt(id.toLongLong()))
        return;
    QVariantList row;
    RecordSet* q = m_fenster.qry();
    // The list row already holds the name, which saves a query. The horse row built from it has
    // three values and thus no registration number, so m_pferde is incomplete in this state and
    // PferdeWarnung has the full list read first.
    if (q->isOpen() && q->recNo() >= 0 &&
        q->value(pferd ? fPferdeId : fLongeId).toLongLong() == id.toLongLong()) {
        // The list row names the horse or lunger of its entry: the field shows no more.
        row = pferd ? QVariantList{id, q->value(QStringLiteral("KOPFNUMMER")),
                                   q->value(QStringLiteral("PFERD"))}
                    : QVariantList{id, q->value(QStringLiteral("LONGE"))};
    }
    else {
        const QueryResult r =
            m_fenster.FBTransaction()->select(pferd ? kSqlEinPferd : kSqlEineLonge, {{fID, id}});
        // An id without a record adds nothing.
        if (r.rows.isEmpty())
            return;
        row = r.rows.first();
    }
    // The cache gets the horse too, because KopfnummerAnzeigen looks there and not in the model.
    if (pferd)
        m_pferde.insert(row.value(0).toLongLong(),
                        {alsText(row.value(2)), alsText(row.value(3)), row.value(1)});
    // The row goes to the end, outside the order by name; the next full reading replaces the whole
    // list.
    liste->anhaengen(pferd ? pferdZeile(row) : longeZeile(row), row.value(0).toLongLong());
}

// To be called once for each page after its list box is made, since a second call would add the
// states and the link again.
void TeilnehmerPruefungen::StatusFuellen(TfrmTeilnehmer::Seite& s)
{
    // The start states, read once for the pages.
    if (!m_status)
        m_status = m_fenster.FBTransaction()->select(kSqlStatus, {}).rows;
    {
        const QSignalBlocker block(s.lbStatus);
        for (const QVariantList& r : std::as_const(*m_status)) {
            auto* item = new QListWidgetItem(alsText(r.value(1)), s.lbStatus);
            // The id is stored with the item, as the text alone does not identify the state.
            item->setData(Qt::UserRole, r.value(0).toInt());
        }
    }
    // The link is made after the items, so the entry's state can be matched with one of them.
    m_eintragIdLinks << new IdFeldLink(m_qryDetail, QStringLiteral("STATUS_ID"), s.lbStatus);
}

// The head number is not a linked field, so whatever changes the horse or the bound state has to
// call this. It shows nothing without a bound entry, without a horse, or if the horse has no
// number.
void TeilnehmerPruefungen::KopfnummerAnzeigen()
{
    // The first link speaks for all, because AktivAnzeigen and LinksAngleichen give them the same
    // state.
    const bool gebunden = !m_eintragIdLinks.isEmpty() && m_eintragIdLinks.first()->isBound();
    const bool zeile = gebunden && m_qryDetail->isOpen() && m_qryDetail->recNo() >= 0;
    const QVariant pferd = zeile ? m_qryDetail->value(fPferdeId) : QVariant();
    // The lookup below finds a horse in the short list only if its row was added first.
    AuswahlZeileLesen(true, pferd);
    const auto it = pferd.isNull() ? m_pferde.cend() : m_pferde.constFind(pferd.toLongLong());
    QString text;
    if (it != m_pferde.cend() && !it->kopfnummer.isNull())
        text = QStringLiteral("%1").arg(it->kopfnummer.toInt(), 3, 10, QLatin1Char('0'));
    for (TfrmTeilnehmer::Seite& s : m_seiten) {
        if (s.lblKopfnr)
            s.lblKopfnr->setText(text);
    }
}

// Returns a pointer into m_pruefungen, valid until the next Einlesen, or null if no competition
// has this id.
const Eintraege::Pruefung* TeilnehmerPruefungen::MitId(int id) const
{
    for (const Eintraege::Pruefung& p : m_pruefungen) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

void TeilnehmerPruefungen::TabsFuellen(int art)
{
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    if (!s.tcPruefungen)
        return; // filled when the page is made
    s.tcPruefungen->Fuellen(m_pruefungen, art);
    // Indexes from before the filling mean nothing now, so the tab to return to is set anew.
    s.letzterTab = s.tcPruefungen->currentIndex();
    s.tcPruefungen->setMinimumWidth(s.tcPruefungen->sizeHint().width());
}

// Goes through all entries of the participant by row number, which leaves the current detail row
// where it is. If the competition of an entry is found at tab 3, then 3 is added to the marked
// set. Needs the current page to be made.
void TeilnehmerPruefungen::AktiveFinden()
{
    const int art = m_fenster.Art();
    MarkierteTabBar* tc = m_seiten[art - 1].tcPruefungen;
    QSet<int> markiert;
    // The empty set removes the marks of the participant shown before.
    if (!m_qryDetail->isOpen() || m_qryDetail->isEmpty()) {
        tc->setMarkierungen(markiert);
        return;
    }
    const int prIndex = m_qryDetail->fieldIndex(fPruefungId);
    const int nrIndex = m_qryDetail->fieldIndex(QStringLiteral("NUMMER"));
    const int dgIndex = m_qryDetail->fieldIndex(QStringLiteral("DURCHGANG"));
    for (int row = 0; row < m_qryDetail->rowCount(); ++row) {
        const int index = tc->indexOfId(m_qryDetail->valueAt(row, prIndex).toInt());
        if (index >= 0) {
            markiert.insert(index);
            continue;
        }
        // An entry in a competition of another kind: the office should remove it.
        ShowWarning(
            ExpandLineBreaks(Eintraege::ArtWarnung(m_qryDetail->valueAt(row, nrIndex).toString(),
                                                   m_qryDetail->valueAt(row, dgIndex).toString(), art)));
    }
    tc->setMarkierungen(markiert);
}

// The one place that switches the panel. blAktiv means that the detail row is the entry for the
// selected tab; callers must have moved rows and tab before. With Ansage an entry is still shown
// but can neither be changed nor deactivated.
void TeilnehmerPruefungen::AktivAnzeigen(bool blAktiv)
{
    const int art = m_fenster.Art();
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    const bool ansage = m_fenster.Ansage();
    const bool zeilen = m_fenster.qry()->isOpen() && !m_fenster.qry()->isEmpty();
    // Activating is offered when a participant is there, the selected tab has no entry and the
    // kind has competitions.
    const bool aktivieren =
        !blAktiv && zeilen && m_fenster.ArtHatPruefungen(art) && s.tcPruefungen->count() > 0 && !ansage;
    s.btnAktivieren->setEnabled(aktivieren);
    m_fenster.miPruefungAktivieren()->setEnabled(aktivieren);
    s.btnDeaktivieren->setEnabled(blAktiv && !ansage);
    // Remembered for links that are made later (LinksAngleichen).
    m_eintragGebunden = blAktiv;
    for (DataFieldLink* link : std::as_const(m_eintragLinks))
        link->setBound(blAktiv);
    for (IdFeldLink* link : std::as_const(m_eintragIdLinks))
        link->setBound(blAktiv);
    // Has to follow the binding above, because it asks the first link whether it is bound.
    KopfnummerAnzeigen();
    const bool bearbeitbar = blAktiv && !ansage;
    // The two buttons keep the state set above. Windows such as the boxes' pop-up lists and the
    // inner parts of item views are left out; the latter follow their view.
    for (QWidget* w : s.pnlEintrag->findChildren<QWidget*>()) {
        if (w != s.btnAktivieren && w != s.btnDeaktivieren && w->isWidgetType() && !w->isWindow() &&
            !qobject_cast<QAbstractItemView*>(w->parentWidget()) && w->parentWidget() != nullptr)
            w->setEnabled(bearbeitbar);
    }
    // Corrects what the loop has just set: the number can be changed only if ANZ_VOLTI_VARIABEL is
    // 1. A null or empty value fails the conversion and leaves the box disabled.
    if (s.spVoltis) {
        bool ok = false;
        const int variabel =
            m_fenster.qry()->value(QStringLiteral("ANZ_VOLTI_VARIABEL")).toString().toInt(&ok);
        s.spVoltis->setEnabled(bearbeitbar && ok && variabel == 1);
    }
    // Comes after the loop, which has already treated the line-up's fields like any other widget
    // of the panel.
    if (art == TeilnehmerDaten::Gruppe)
        m_aufstellung.FormularFreigeben(blAktiv);
}

// Runs after the bar has already switched, so a refused change means setting the old tab again.
void TeilnehmerPruefungen::TabWechsel(int art, int index)
{
    if (art != m_fenster.Art())
        return;
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    // The competition is remembered by id, since the same one may have another index once saving
    // is done, say 4 instead of 3.
    const int prId = s.tcPruefungen->idAt(index);
    // Pending changes of the entry shown so far are saved first; when that fails the tab stays.
    bool gespeichert = false;
    {
        // Setting the tab below must not start this method again.
        const QSignalBlocker block(s.tcPruefungen);
        gespeichert = UserAction([this] { m_fenster.SpeichernPruefen(false); });
        const int wieder = gespeichert ? s.tcPruefungen->indexOfId(prId) : s.letzterTab;
        s.tcPruefungen->setCurrentIndex(wieder);
        s.letzterTab = wieder;
    }
    if (!gespeichert || !m_fenster.qry()->isOpen() || !m_qryDetail->isOpen())
        return;
    // The row sets are moved by code here, so the window's scroll handling is off meanwhile. Each
    // way out from here has to attach it again, the one through the exception included.
    m_fenster.DetachScrollEvents();
    bool found = false;
    try {
        if (!m_fenster.qry()->isEmpty()) {
            const QString id = m_fenster.qry()->value(fID).toString();
            // A list row's key is the participant's ID, a dot and the competition: 57 and 12 give
            // "57.12". The move is skipped if the list already stands there.
            if (m_fenster.qry()->value(fPR_ID).toInt() != prId)
                m_fenster.qry()->locateRowKey(id + QLatin1Char('.') + QString::number(prId));
            // This lookup alone decides whether the participant has an entry, and so whether the
            // panel offers activating or deactivating.
            found = !m_qryDetail->isEmpty() && m_qryDetail->locate(fPruefungId, prId);
        }
    }
    catch (const std::exception&) {
        // The panel keeps its state when the competition's row cannot be found.
        m_fenster.AttachScrollEvents();
        return;
    }
    m_fenster.AttachScrollEvents();
    m_aufstellung.PositionenZuruecksetzen();
    AktivAnzeigen(found);
}

// Enters the participant in the selected competition. Does nothing with Ansage, without a
// participant or without a selected tab.
void TeilnehmerPruefungen::Aktivieren()
{
    if (m_fenster.Ansage() || !m_fenster.qry()->isOpen() || m_fenster.qry()->isEmpty())
        return;
    TfrmTeilnehmer::Seite& s = m_seiten[m_fenster.Art() - 1];
    const int prId = s.tcPruefungen->currentId();
    if (prId <= 0)
        return;
    m_fenster.SpeichernPruefen(true);
    // Still editing means that the pending changes were not saved; creating an entry now would mix
    // with them.
    if (m_fenster.qry()->isEditing())
        return;
    WarteCursor warten;
    const qint64 id = m_fenster.qry()->value(fID).toLongLong();
    try {
        Eintraege::Aktivieren(*m_fenster.FBTransaction(), id, prId);
    }
    catch (const DatabaseError& e) {
        // Like every database error: the message, and back to the last commit.
        FormsHost::current().FBFehlerBehandlung(e, true);
        // The changes since the last commit are dropped but the transaction stays open, so the
        // refresh below can read on it. It asks for the row that was current before.
        m_fenster.FBTransaction()->rollbackRetaining();
        m_fenster.CommitAndRefresh(true, false, m_fenster.qry()->rowKey(), false, false);
        return;
    }
    // The key names the new entry, for example "57.12", so the list can stand on it after the
    // refresh.
    m_fenster.CommitAndRefresh(true, true, QStringLiteral("%1.%2").arg(id).arg(prId), false, false);
    // In an active window the focus also reaches eventFilter, which then reads the full lists for
    // the choice of lunger.
    s.cbLonge->setFocus();
}

// Removes the entry shown, and therefore needs the detail row to match the list row.
void TeilnehmerPruefungen::Deaktivieren()
{
    if (m_fenster.Ansage() || !m_fenster.EintragAktuell())
        return;
    if (AskWarningYesNo(ExpandLineBreaks(Eintraege::FrageDeaktivieren)) != mrYes)
        return;
    WarteCursor warten;
    // Both ids are taken before saving, so they still name the entry the user confirmed even if
    // saving moves a row.
    const qint64 id = m_fenster.qry()->value(fID).toLongLong();
    const int prId = m_qryDetail->value(fPruefungId).toInt();
    m_fenster.SpeichernPruefen(false);
    // A second, separate question: answering no does not cancel the removal, it just passes false
    // for the fee.
    const bool mitNenngeld = AskYesNo(Eintraege::FrageNenngeld) == mrYes;
    try {
        Eintraege::Deaktivieren(*m_fenster.FBTransaction(), id, prId, mitNenngeld);
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        m_fenster.FBTransaction()->rollbackRetaining();
        return;
    }
    // The entry is gone, so the key has nothing after the dot, for example "57.".
    m_fenster.CommitAndRefresh(true, true, QStringLiteral("%1.").arg(id), false, false);
}

// Has to be called while the row still holds the stored values; a later call would take the new
// ids for the old ones and no change would be noticed.
void TeilnehmerPruefungen::VorDemBearbeiten()
{
    PferdeIDAlt = idOderNull(m_qryDetail->value(fPferdeId));
    LFIDAlt = idOderNull(m_qryDetail->value(fLongeId));
}

void TeilnehmerPruefungen::PferdeWarnung()
{
    const qint64 pferd = idOderNull(m_qryDetail->value(fPferdeId));
    if (pferd <= 0)
        return;
    // A horse added from the list row has no registration number in m_pferde and would be warned
    // about wrongly.
    StammdatenSicherstellen();
    const auto it = m_pferde.constFind(pferd);
    const Eintraege::Pruefung* p = MitId(m_qryDetail->value(fPruefungId).toInt());
    // No message if the horse or the competition is unknown, if the competition's lpo flag is not
    // set, or if the number passes the check.
    if (it == m_pferde.cend() || !p || !p->lpo || !Eintraege::OhneEintragungsnummer(it->fnNummer))
        return;
    // The entry stays saved; the office is only reminded.
    ShowWarning(ExpandLineBreaks(Eintraege::EintragungsWarnung(it->name)));
}

// Offers to take a changed horse or lunger to the participant's other entries. With 10 and 4
// stored and 15 and 4 now in the row, pferdNeu is true and longeNeu false, so the horse alone is
// handed on. Removing the horse counts as a change as well, since null compares as 0.
void TeilnehmerPruefungen::PferdLongeUebernehmen()
{
    const QVariant pferd = m_qryDetail->value(fPferdeId);
    const QVariant longe = m_qryDetail->value(fLongeId);
    const bool pferdNeu = idOderNull(pferd) != PferdeIDAlt.toLongLong();
    const bool longeNeu = idOderNull(longe) != LFIDAlt.toLongLong();
    // Asked once per edit.
    PferdeIDAlt = idOderNull(pferd);
    LFIDAlt = idOderNull(longe);
    // A participant without another entry has nothing to take the change to.
    if (m_qryDetail->rowCount() < 2)
        return;
    const QString frage = Eintraege::FrageUebernehmen(pferdNeu, longeNeu);
    if (frage.isEmpty() || AskYesNo(ExpandLineBreaks(frage)) != mrYes)
        return;
    // A transaction apart from the window's: it is committed or rolled back here without touching
    // what is pending there. Without one the offer ends silently.
    Transaction* exec = m_fenster.umgebung().Ausfuehrung();
    if (!exec)
        return;
    FbQuerySource tx(*exec);
    if (!tx.inTransaction())
        tx.startTransaction();
    try {
        // nullopt means "leave unchanged", whereas an optional holding a null value means that the
        // horse or lunger was removed. The two must not be merged.
        Eintraege::Uebernehmen(tx, m_qryDetail->value(QStringLiteral("DATEN_ID")).toLongLong(),
                               m_qryDetail->value(fPruefungId).toInt(),
                               pferdNeu ? std::optional<QVariant>(pferd) : std::nullopt,
                               longeNeu ? std::optional<QVariant>(longe) : std::nullopt);
        tx.commit();
    }
    catch (const DatabaseError& e) {
        // Rolled back before the message, so the transaction is not held open while the user reads
        // it.
        tx.rollback();
        FormsHost::current().FBFehlerBehandlung(e, true);
        return;
    }
    // Set after a successful commit only; the early returns leave the flag as it was.
    m_fenster.DoRefresh = true;
}

void TeilnehmerPruefungen::NeuesPferd()
{
    StammdatenAuswahl(true);
}

void TeilnehmerPruefungen::NeueLonge()
{
    StammdatenAuswahl(false);
}

// Lets the user pick or add a horse or lunger and puts the choice into the current entry. The
// value is set in the edited row but not saved here.
void TeilnehmerPruefungen::StammdatenAuswahl(bool pferd)
{
    if (!m_fenster.umgebung().Auswaehlen || m_fenster.Ansage() || !m_fenster.EintragAktuell())
        return;
    const QString feld = pferd ? fPferdeId : fLongeId;
    const qint64 aktuell = idOderNull(m_qryDetail->value(feld));
    const std::optional<qint64> gewaehlt = m_fenster.umgebung().Auswaehlen(
        pferd, aktuell, m_fenster.qry()->value(QStringLiteral("VEREIN")).toString());
    // Read again even if nothing was chosen, as records may have been changed during the
    // selection. It also has to precede setValue, so that the box knows the id of a newly added
    // record.
    StammdatenEinlesen();
    if (!gewaehlt)
        return;
    // An edit already under way is continued, so its other changes are kept.
    if (!m_qryDetail->isEditing())
        m_qryDetail->edit();
    m_qryDetail->setValue(feld, *gewaehlt);
    KopfnummerAnzeigen();
}
