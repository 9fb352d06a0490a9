/*
 * Switches a data window between three entry kinds and keeps the selected tab in step with the
 * rows shown. A menu entry or shortcut only moves the tab through ArtWaehlen; the tab's
 * currentChanged signal then leads to KindChanged, which runs the variant's switch under
 * UserAction and goes back to the old tab on failure. The switch saves pending edits, reads the
 * rows again with the new Art_ID and adapts the window by ArtAnwenden. m_shown keeps the last
 * index whose switch succeeded.
 */
#include "forms/TfrmBasisFensterData3.h"

#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {
const QString artParam = QStringLiteral("Art_ID");
}

TfrmBasisFensterData3::TfrmBasisFensterData3(QWidget* parent, int job, WindowKind kind,
                                             std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData(parent, job, kind, std::move(transaction)), m_ppm(new QMenu(this))
{
    m_ppm->setObjectName(QStringLiteral("ppm"));
    m_miGruppe = m_ppm->addAction(QStringLiteral("Gruppen"));
    m_miEinzel = m_ppm->addAction(QStringLiteral("Einzelvoltigierer"));
    m_miDoppel = m_ppm->addAction(QStringLiteral("Doppelvoltigierer"));
    m_miGruppe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_miEinzel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_miDoppel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Each handler captures its own copy of the counter, so the order of this list fixes the
    // numbers: Gruppen 1, Einzel 2, Doppel 3.
    int art = 1;
    for (QAction* a : {m_miGruppe, m_miEinzel, m_miDoppel}) {
        // The shortcut works only while the focus is inside this window, which needs the action
        // added to the window itself and not just to the popup menu.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, art] { UserAction([this, art] { ArtWaehlen(art); }); });
        ++art;
    }
    // The popup menu is the window's own.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_ppm->exec(mapToGlobal(pos)); });
}

void TfrmBasisFensterData3::FormCreate()
{
    TfrmBasisFensterData::FormCreate();
    // The first ArtAnwenden runs with the display locked, after the base has set up the window.
    AnzeigeSperren();
    ArtAnwenden();
    AnzeigeFreigeben(true);
}

void TfrmBasisFensterData3::qryAfterPost()
{
    TfrmBasisFensterData::qryAfterPost();
    // The first and last arguments are false: the commit comes without a refresh or reopening of
    // the rows.
    CommitAndRefresh(false, true, QString(), true, false);
}

void TfrmBasisFensterData3::qryAfterDelete()
{
    CommitAndRefresh(false, true, QString(), true, false);
}

void TfrmBasisFensterData3::KindChanged(int index, const std::function<void()>& change,
                                        const std::function<void(int)>& select)
{
    if (m_changing)
        return;
    if (UserAction(change)) {
        m_shown = index;
        return;
    }
    // The save failed: back to the kind still shown.
    m_changing = true;
    // Moving the tab back emits currentChanged again, and m_changing makes that nested call return
    // at once. After a failed change from index 0 to 2, m_shown is still 0, so select(0) runs
    // without a second switch.
    select(m_shown);
    m_changing = false;
}

// --- Page control ---

TfrmBasisFensterData3PageControl::TfrmBasisFensterData3PageControl(QWidget* parent, int job, WindowKind kind,
                                                                   std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3(parent, job, kind, std::move(transaction)), m_pgc(new QTabWidget(this)),
      m_tsGruppe(new QWidget), m_tsEinzel(new QWidget), m_tsDoppel(new QWidget)
{
    m_pgc->setObjectName(QStringLiteral("pgc"));
    m_tsGruppe->setObjectName(QStringLiteral("tsGruppe"));
    m_tsEinzel->setObjectName(QStringLiteral("tsEinzel"));
    m_tsDoppel->setObjectName(QStringLiteral("tsDoppel"));
    // Art reads this tag while ArtWaehlen goes by position, so tags and page order must agree: tag
    // 3 belongs at index 2.
    m_tsGruppe->setProperty("tag", 1);
    m_tsEinzel->setProperty("tag", 2);
    m_tsDoppel->setProperty("tag", 3);
    m_pgc->addTab(m_tsGruppe, QStringLiteral("Gruppen (Strg+G)"));
    m_pgc->addTab(m_tsEinzel, QStringLiteral("Einzelvoltigierer (Strg+E)"));
    m_pgc->addTab(m_tsDoppel, QStringLiteral("Doppelvoltigierer (Strg+D)"));
    m_pgc->setCurrentIndex(0);
    miGruppe()->setText(QStringLiteral("&Gruppen"));
    miEinzel()->setText(QStringLiteral("&Einzelvoltigierer"));
    miDoppel()->setText(QStringLiteral("&Doppelvoltigierer"));
    // Connected only after the pages are added, since the first addTab already emits
    // currentChanged and would start a switch during construction.
    connect(m_pgc, &QTabWidget::currentChanged, this, [this](int index) {
        KindChanged(
            index, [this] { pgcChange(); }, [this](int i) { m_pgc->setCurrentIndex(i); });
    });
}

int TfrmBasisFensterData3PageControl::Art() const
{
    const QWidget* page = m_pgc->currentWidget();
    return page ? page->property("tag").toInt() : 1;
}

void TfrmBasisFensterData3PageControl::qryBeforeOpen()
{
    qry()->setParam(artParam, Art());
    TfrmBasisFensterData3::qryBeforeOpen();
}

void TfrmBasisFensterData3PageControl::ArtWaehlen(int art)
{
    // Art 3 gives index 2. If that page is already current, no signal comes and nothing is
    // switched.
    m_pgc->setCurrentIndex(art - 1);
}

void TfrmBasisFensterData3PageControl::pgcChange()
{
    NoAfterScroll = true;
    // The page has already changed here, so the query opens with the new kind's Art_ID.
    CommitAndRefresh(true, false, QStringLiteral("-"), true, true);
    AnzeigeSperren();
    ArtAnwenden();
    AnzeigeFreigeben(true);
    NoAfterScroll = false;
    qryAfterScroll();
}

// --- Tab control ---

TfrmBasisFensterData3TabControl::TfrmBasisFensterData3TabControl(QWidget* parent, int job, WindowKind kind,
                                                                 std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3(parent, job, kind, std::move(transaction)), m_tc(new QTabBar(this))
{
    m_tc->setObjectName(QStringLiteral("tc"));
    m_tc->addTab(QStringLiteral("Gruppen (Strg+G)"));
    m_tc->addTab(QStringLiteral("Einzelvoltigierer (Strg+E)"));
    m_tc->addTab(QStringLiteral("Doppelvoltigierer (Strg+D)"));
    m_tc->setCurrentIndex(0);
    connect(m_tc, &QTabBar::currentChanged, this, [this](int index) {
        KindChanged(
            index, [this] { tcChange(); }, [this](int i) { m_tc->setCurrentIndex(i); });
    });
}

int TfrmBasisFensterData3TabControl::Art() const
{
    return m_tc->currentIndex() + 1;
}

void TfrmBasisFensterData3TabControl::qryBeforeOpen()
{
    qry()->setParam(artParam, Art());
    TfrmBasisFensterData3::qryBeforeOpen();
}

void TfrmBasisFensterData3TabControl::ArtWaehlen(int art)
{
    m_tc->setCurrentIndex(art - 1);
}

void TfrmBasisFensterData3TabControl::tcChange()
{
    SpeichernPruefen(false);
    // A new Art_ID takes effect only when the query opens, so it is closed and opened again. The
    // detail list changes in between, while the main query is closed.
    qry()->close();
    for (RecordSet* q : FGruppenQueries) {
        if (m_tc->currentIndex() == 0)
            RegisterQuery(q, FDetailQueries);
        else
            UnRegisterQuery(q, FDetailQueries);
    }
    ArtAnwenden();
    qry()->open();
}
