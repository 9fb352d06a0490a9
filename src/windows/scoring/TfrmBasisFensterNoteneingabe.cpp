/*
 * Runs the score-entry window: a list of entries drives six judge record sets, one per position,
 * and the shown judge's row fills the panel. A Bindung ties an input or label to its column;
 * ZeigeWerte writes the values out and EingabeSpeichern takes typed text in. Starting an edit
 * locks the judge row in the database, and tab and participant changes save through
 * SpeichernPruefen before they go on. Scores are calculated on demand and cached per judge. Tabs
 * react only after NoteneingabeErstellen has run, and blKeineLayoutAnpassungen keeps layout
 * updates from nesting.
 */
#include "windows/scoring/TfrmBasisFensterNoteneingabe.h"

#include "forms/ReportTemplate.h"
#include "windows/scoring/TNotenProtokoll.h"

#include "common/CommonRoutines.h"
#include "data/RefreshRegistry.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/SpinEdit.h"
#include "scoring/NotenEingabe.h"
#include "scoring/NoteneingabeLayout.h"
#include "scoring/NoteneingabeRechnung.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

const QString TfrmBasisFensterNoteneingabe::msgDatensatzGeloescht =
    QStringLiteral("Der Datensatz wurde von einem anderen Anwender gelöscht.");

// The edit lock of a judge row: written in the window's transaction and left uncommitted until
// the row is saved, so every other transaction that tries the same row fails at once.
const QString TfrmBasisFensterNoteneingabe::SqlLock =
    QStringLiteral("update notenrichter set sperre = 1 where daten_id = :id and pruefung_id = :pruefung_id "
                   "and richter = :richter");

namespace {

// Selects the row of one judge for one entry in one competition. ID and PRUEFUNG_ID follow the
// entry list through setMaster, while RICHTER is set once per record set and stays.
const QString SqlRichter = QStringLiteral("SELECT * FROM NOTENRICHTER WHERE DATEN_ID = :ID AND PRUEFUNG_ID = "
                                          ":PRUEFUNG_ID AND RICHTER = :RICHTER");

// The entries of one kind with competition, sheet, horse, lunger and start state. The sheet's
// columns come by name; its ID, NAME and TITEL would collide with the participant's.
QString SqlEintraege(bool fei)
{
    // Each pass adds one triplet such as N.N3, N.V3, N.J3; arg replaces all occurrences of %1 at
    // once, so a single number fills all three names.
    QStringList n;
    for (int i = 1; i <= 12; ++i)
        n << QStringLiteral("N.N%1, N.V%1, N.J%1").arg(i);
    // The plain joins drop an entry without competition, sheet or status, while a missing horse or
    // lunger leaves those columns null. A null ISTLPO matches neither of the two branches at the
    // end, because a comparison with null is not true in SQL.
    return QStringLiteral("SELECT D.ID, D.ART_ID, D.VEREIN, D.VEREIN2, D.GRUPPE, D.NAME, D.NAME2, D.VORNAME, "
                          "D.VORNAME2, "
                          "D.GEBJAHR, D.GESCHLECHT, D.STARTNR, D.STARTNR2, D.LK, D.ANSPRECHPARTNER, "
                          "D.ZUZAHLEN, D.GEZAHLT, "
                          "N.PRUEFUNG_ID, N.PFERDE_ID, N.STARTPLATZ, N.STARTZEIT, N.VOLTIS, ") +
           n.join(QStringLiteral(", ")) +
           QStringLiteral(
               ", N.GEMELDET, N.STATUS_ID, N.GEDRUCKT, N.PFERDENOTE1, N.PFERDENOTE2, N.PFERDENOTE3, "
               "P.NAME AS PFERD, P.KOPFNUMMER, LF.NAME AS LONGE, LF.FN_NUMMER AS FN_NUMMER_LF, "
               "Pr.NUMMER AS PRUEFUNG, Pr.RICHTERANZAHL, Pr.PFERDERICHTER, Pr.PFERDERICHTERA, "
               "Pr.PFERDERICHTERB, "
               "Pr.PFERDERICHTERC, Pr.PFERDERICHTERD, Pr.PFERDERICHTERE, Pr.PFERDERICHTERF, "
               "Pr.ARTISTICRICHTER, "
               "Pr.ARTISTICRICHTERA, Pr.ARTISTICRICHTERB, Pr.ARTISTICRICHTERC, Pr.ARTISTICRICHTERD, "
               "Pr.ARTISTICRICHTERE, Pr.ARTISTICRICHTERF, Pr.VERANSTALTER, Pr.DATUM, Pr.DURCHGANG, "
               "Pr.RICHTERA AS RICHTER1, Pr.RICHTERB AS RICHTER2, Pr.RICHTERC AS RICHTER3, Pr.RICHTERD AS "
               "RICHTER4, "
               "Pr.RICHTERE AS RICHTER5, Pr.RICHTERF AS RICHTER6, Pr.BEWERTUNGSBOGEN_ID, Pr.STREICHUNG_ID, "
               "Pr.TESTNR, Pr.ISTLPO, B.NAME AS BOGENNAME, B.TITEL AS BOGENTITEL, B.ANZ_UEB_PFLICHT, "
               "B.PFLICHT1, B.PFLICHT2, B.PFLICHT3, B.PFLICHT4, B.PFLICHT5, B.PFLICHT6, B.PFLICHT7, "
               "B.PFLICHT8, "
               "B.PFLICHT9, B.PFLICHT_FAKTOR, B.BLOCK, B.SCHW_FAKTOR, B.GEST_FAKTOR, B.AUSF_FAKTOR, "
               "B.EIND_FAKTOR, "
               "B.ZUSATZNOTE_FAKTOR, B.ZUSATZNOTE2_FAKTOR, B.PFERDENOTE_FAKTOR, B.SCHW_TITEL, B.GEST_TITEL, "
               "B.AUSF_TITEL, B.EIND_TITEL, B.ZUSATZNOTE_TITEL, B.ZUSATZNOTE2_TITEL, B.PFERDENOTE_TITEL, "
               "B.END_FAKTOR, B.PFLICHT_ANTEIL, B.MITABZUG, B.EXTRAPFERDENOTE, B.ART1_FAKTOR, B.ART2_FAKTOR, "
               "B.ART3_FAKTOR, B.ART4_FAKTOR, B.ART5_FAKTOR, B.KUERAUSF_FAKTOR, B.KUEREND_FAKTOR, "
               "B.KUERSCHW_FAKTOR, B.KUERGEST_FAKTOR, B.KUERPFERDENOTE_FAKTOR, B.SCHWHS, B.SCHWS, B.SCHWM, "
               "B.SCHWL, B.SCHWNOTEN, B.SCHWP, B.SCHWPNOTEN, B.KATALOG_ID, B.BEWE, B.LPO, B.FEI, "
               "S.BESCHREIBUNG2 AS STATUS "
               "FROM DATEN D JOIN NOTEN N ON N.DATEN_ID = D.ID "
               "LEFT OUTER JOIN PFERDE P ON P.ID = N.PFERDE_ID "
               "LEFT OUTER JOIN LONGENFUEHRER LF ON LF.ID = N.LONGENFUEHRER_ID "
               "JOIN PRUEFUNGEN Pr ON Pr.ID = N.PRUEFUNG_ID "
               "JOIN BEWERTUNGSBOEGEN B ON B.ID = Pr.BEWERTUNGSBOGEN_ID "
               "JOIN STATUS S ON S.ID = N.STATUS_ID "
               "WHERE D.ART_ID = :ART_ID AND Pr.RICHTERANZAHL >= :Richteranzahl AND ") +
           (fei ? QStringLiteral("Pr.ISTLPO = '2'") : QStringLiteral("Pr.ISTLPO <> '2'")) +
           QStringLiteral(" ORDER BY Pr.NUMMER, Pr.DURCHGANG, N.STARTPLATZ");
}

// Evaluated while the base class is being initialised, so an entry kind outside 1 to 3 ends the
// constructor before any widget or query exists.
int JobFuer(int art)
{
    switch (art) {
    case 1:
        return DataJob::NotenGruppen;
    case 2:
        return DataJob::NotenEinzel;
    case 3:
        return DataJob::NotenPdD;
    }
    throw std::invalid_argument("score entry: entry kind must be 1, 2 or 3");
}

// The scores of a judge row (one decimal, maximum MaxNote; AUSF and AUSFKUER without range).
QStringList NotenFelder()
{
    QStringList f;
    // The exercise is a single digit and the vaulter has one or two, so the joined names stay
    // unique without a separator: exercise 1 with vaulter 12 is NOTE112.
    for (int e = 1; e <= 9; ++e)
        for (int v = 1; v <= 12; ++v)
            f << QStringLiteral("NOTE%1%2").arg(e).arg(v);
    f << QStringLiteral("SCHW") << QStringLiteral("GEST") << QStringLiteral("AUSF") << QStringLiteral("EIND")
      << QStringLiteral("PFERDENOTE") << QStringLiteral("ZUSATZNOTE") << QStringLiteral("ZUSATZNOTE2")
      << QStringLiteral("ABZUG") << QStringLiteral("SCHWKUER") << QStringLiteral("GESTKUER")
      << QStringLiteral("AUSFKUER") << QStringLiteral("PFERDENOTEKUER") << QStringLiteral("ABZUGKUER");
    return f;
}

// The calculated fields of a judge row with their display formats.
const QList<QPair<QString, QString>>& BerechneteFelder()
{
    // Built at the first call and shared by the six judge record sets. The format also decides the
    // type: RichterQueryAnlegen turns a field with "0" into an integer and the others into
    // doubles, and IstGanzzahligAngezeigt recognises whole numbers by the same format.
    static const QList<QPair<QString, QString>> felder = [] {
        QList<QPair<QString, QString>> f;
        const QString z = QStringLiteral("0.0"), d = QStringLiteral("0.000"), g = QStringLiteral("0");
        for (int i = 1; i <= 9; ++i) {
            f << qMakePair(QStringLiteral("Summe%1").arg(i), z);
            f << qMakePair(QStringLiteral("Div%1").arg(i), d);
        }
        for (int i = 1; i <= 12; ++i) {
            f << qMakePair(QStringLiteral("SummePflicht%1").arg(i), z);
            f << qMakePair(QStringLiteral("DivPflicht%1").arg(i), d);
        }
        for (const char* n :
             {"CalcSchw", "CalcGest", "CalcAusf", "CalcEind", "CalcPferdenote", "CalcZusatznote",
              "CalcZusatznote2", "CalcSchwKuer", "CalcGestKuer", "CalcAusfKuer", "CalcPferdenoteKuer",
              "SummeKuer", "MultiHS", "MultiS", "MultiM", "MultiL"})
            f << qMakePair(QString::fromLatin1(n), z);
        for (const char* n :
             {"SummePflicht", "CalcAbzug",  "SummeGesamt", "Endnote",          "Ergebnis",
              "SummeTechnik", "Technik",    "Kuer",        "SummePflichtKuer", "VorlEnd",
              "VorlEndKuer",  "Pflicht",    "Pflicht75",   "Pferdenote25",     "EndnotePflicht",
              "Artistik",     "Artistik25", "Technik50",   "KuerPferd",        "EndnotePferd"})
            f << qMakePair(QString::fromLatin1(n), d);
        for (int i = 1; i <= 5; ++i)
            f << qMakePair(QStringLiteral("CalcA%1").arg(i), d);
        for (int i = 1; i <= 11; ++i)
            f << qMakePair(QStringLiteral("CalcK%1").arg(i), d);
        for (const char* n : {"PrintSummeKuer", "PrintSummeSonstiges", "MaxAnzahlHS", "MaxAnzahlS",
                              "MaxAnzahlM", "MaxAnzahlL", "Elements"})
            f << qMakePair(QString::fromLatin1(n), g);
        return f;
    }();
    return felder;
}

QVariant SpalteVon(const RecordSet* set, const QString& name)
{
    // Missing set, closed query, no current row and unknown column all give a null value, so the
    // calculation can ask for a column without checking first.
    if (!set || !set->isOpen() || set->recNo() < 0 || !set->hasField(name))
        return {};
    return set->value(name);
}

bool IstEingabe(QObject* o)
{
    return qobject_cast<QLineEdit*>(o) != nullptr || qobject_cast<SpinEdit*>(o) != nullptr;
}

// The text of an input selected, so that what is typed next replaces it.
void Markieren(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->selectAll();
}

} // namespace

// Builds the window in order of dependence: the widgets, then the output side and the protocol,
// which are given this window, then the entry query and last the judge record sets that follow it.
// Throws std::invalid_argument for an unknown entry kind or a missing environment function.
// NoteneingabeErstellen has to be called afterwards to open and show the data.
TfrmBasisFensterNoteneingabe::TfrmBasisFensterNoteneingabe(QWidget* parent, int art, bool fei, int maxVoltis,
                                                           int maxUebungen, NoteneingabeUmgebung umgebung,
                                                           std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData(parent, JobFuer(art), WindowKind::ScoreEntry, std::move(transaction)), iArtID(art),
      IstFEI(fei), MaxVoltis(maxVoltis), MaxUebungen(maxUebungen == 0 ? 8 : maxUebungen),
      m_umgebung(std::move(umgebung))
{
    // These four functions are called later without a test. The functions in m_umgebung.Ausgabe
    // may be missing, because the output side tests each one before it calls it.
    if (!m_umgebung.Optionen || !m_umgebung.RichterTisch || !m_umgebung.IstAnsage ||
        !m_umgebung.StatusPruefung)
        throw std::invalid_argument("score entry: every part of the environment is required");
    // The Std pair belongs to the cells dbedStdN, the other pair to the cells dbedN. Both start at
    // the maximum, as if the whole grid were shown, so the first smaller count of an entry makes
    // the setters hide the surplus cells.
    FLayoutAnzVoltis = FLayoutStdAnzVoltis = MaxVoltis;
    FLayoutAnzUebungen = FLayoutStdAnzUebungen = MaxUebungen;
    BaueFenster();
    m_ausgabe = new TNoteneingabeAusgabe(this, m_umgebung.Ausgabe);
    setProtokoll(std::make_unique<TNotenProtokoll>(this));

    RecordSet* q = qry();
    q->setSql(SqlEintraege(fei));
    // A participant appears once per competition entered, so ID alone is not unique and
    // PRUEFUNG_ID belongs to the key.
    q->setKeyFields(QStringLiteral("ID;PRUEFUNG_ID"));
    // The list is not edited itself: marks are typed into the judge record sets, which have their
    // own lock.
    q->setAutoEdit(false);
    q->setLockMode(RecordSet::LockMode::None);
    // Joins both key columns into one text: ID 17 in competition 4 becomes 17.4.
    q->addCalculatedField(QStringLiteral("RowID"), QMetaType::QString, [](const RecordSet& s) {
        return QVariant(s.value(QStringLiteral("ID")).toString() + QLatin1Char('.') +
                        s.value(QStringLiteral("PRUEFUNG_ID")).toString());
    });
    q->fieldDef(QStringLiteral("PRUEFUNG"), QMetaType::Int).setDisplayLabel(QStringLiteral("Pr."));
    q->fieldDef(QStringLiteral("DURCHGANG"), QMetaType::Int).setDisplayLabel(QStringLiteral("Dg."));
    q->fieldDef(QStringLiteral("LK")).setDisplayLabel(QStringLiteral("Kl."));
    q->fieldDef(QStringLiteral("STARTPLATZ"), QMetaType::Int).setDisplayLabel(QStringLiteral("Startplatz"));
    q->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein"));
    q->fieldDef(QStringLiteral("LONGE")).setDisplayLabel(QStringLiteral("Longe"));
    q->fieldDef(QStringLiteral("PFERD")).setDisplayLabel(QStringLiteral("Pferd"));
    q->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int).setDisplayLabel(QStringLiteral("Kopfnr."));
    q->fieldDef(QStringLiteral("STATUS")).setDisplayLabel(QStringLiteral("Status"));
    // The factor as a whole percentage, 0.25 as 25. Rounding matters because a product such as
    // 0.29 * 100 lies slightly below 29 in binary and would be cut to 28.
    q->addCalculatedField(QStringLiteral("PAusfFaktor"), QMetaType::Int, [](const RecordSet& s) {
        return QVariant(qRound(s.value(QStringLiteral("AUSF_FAKTOR")).toDouble() * 100));
    });
    q->addCalculatedField(QStringLiteral("PSchwFaktor"), QMetaType::Int, [](const RecordSet& s) {
        return QVariant(qRound(s.value(QStringLiteral("SCHW_FAKTOR")).toDouble() * 100));
    });
    q->addCalculatedField(QStringLiteral("CalcFaktorAbzug"), QMetaType::QString, [](const RecordSet& s) {
        const double anteil = s.value(QStringLiteral("PFLICHT_ANTEIL")).toDouble();
        const double ende = s.value(QStringLiteral("END_FAKTOR")).toDouble();
        // Null when the share is 0 or equals the final factor, since there is nothing to convert
        // then. Otherwise a German text with up to three significant digits: share 3 and final
        // factor 4 give "x 3 : 4 =".
        if (anteil == 0 || anteil == ende)
            return QVariant();
        const QLocale de(QLocale::German);
        return QVariant(QStringLiteral("x ") + de.toString(anteil, 'g', 3) + QStringLiteral(" : ") +
                        de.toString(ende, 'g', 3) + QStringLiteral(" ="));
    });
    if (art == 1) {
        for (int i = 1; i <= 12; ++i)
            q->addCalculatedField(
                QStringLiteral("Volti%1").arg(i), QMetaType::QString, [i](const RecordSet& s) {
                    // Positions above VOLTIS stay null: a group of six has text in Volti1 to
                    // Volti6 at most. i is captured by value, so each field keeps its own number.
                    if (i > s.value(QStringLiteral("VOLTIS")).toInt())
                        return QVariant();
                    return QVariant((s.value(QStringLiteral("V%1").arg(i)).toString() + QLatin1Char(' ') +
                                     s.value(QStringLiteral("N%1").arg(i)).toString())
                                        .trimmed());
                });
    }
    else if (art == 2) {
        q->addCalculatedField(QStringLiteral("Druckname"), QMetaType::QString, [](const RecordSet& s) {
            return QVariant(s.value(QStringLiteral("VORNAME")).toString() + QLatin1Char(' ') +
                            s.value(QStringLiteral("NAME")).toString());
        });
    }
    else {
        // A pair needs three names: Druckname with both surnames, as in "A / B", and Druckname1
        // and Druckname2 with the full name of each partner, which the judging sheet's document
        // name joins.
        q->addCalculatedField(QStringLiteral("Druckname"), QMetaType::QString, [](const RecordSet& s) {
            return QVariant(s.value(QStringLiteral("NAME")).toString() + QStringLiteral(" / ") +
                            s.value(QStringLiteral("NAME2")).toString());
        });
        q->addCalculatedField(QStringLiteral("Druckname1"), QMetaType::QString, [](const RecordSet& s) {
            return QVariant(s.value(QStringLiteral("VORNAME")).toString() + QLatin1Char(' ') +
                            s.value(QStringLiteral("NAME")).toString());
        });
        q->addCalculatedField(QStringLiteral("Druckname2"), QMetaType::QString, [](const RecordSet& s) {
            return QVariant(s.value(QStringLiteral("VORNAME2")).toString() + QLatin1Char(' ') +
                            s.value(QStringLiteral("NAME2")).toString());
        });
    }

    // Comes last because each judge record set takes qry() as its master, and by now that has its
    // SQL and key.
    for (int position = 1; position <= 6; ++position)
        RichterQueryAnlegen(position);
}

TfrmBasisFensterNoteneingabe::~TfrmBasisFensterNoteneingabe()
{
    // The record sets are children of this window and are deleted after this body has run. Until
    // then neither a layout update nor a display connection nor an edit or post hook may call back
    // into the window that is being taken down.
    blKeineLayoutAnpassungen = true;
    for (const auto& c : m_dsConnections)
        disconnect(c);
    for (RecordSet* t : m_tblRichter)
        t->events = {};
}

void TfrmBasisFensterNoteneingabe::BaueFenster()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    m_grd = new DataGrid(qry(), QStringLiteral("view"), splitter);
    m_grd->setObjectName(QStringLiteral("grd"));
    m_grd->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grd->setFooterVisible(true);
    m_grd->view()->installEventFilter(this);
    connect(m_grd, &DataGrid::cellDoubleClicked, this, [this](int, const QString&) { RichterWaehlen(); });

    auto* unten = new QWidget(splitter);
    auto* ul = new QVBoxLayout(unten);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setSpacing(2);
    m_tcRichter = new QTabBar(unten);
    m_tcRichter->setObjectName(QStringLiteral("tcRichter"));
    m_tcRichter->addTab(QStringLiteral("A")); // the design caption; the first layout update replaces it
    // A click on a tab does not take the focus from the input, so the typed mark is not ended by a
    // loss of focus. tcChange stores it through SpeichernPruefen.
    m_tcRichter->setFocusPolicy(Qt::NoFocus);
    // Setting the index in code emits this signal too. m_tabWechselLaeuft marks those changes so
    // that they do not start another tcChange. The first tab was added before this connection and
    // triggers nothing.
    connect(m_tcRichter, &QTabBar::currentChanged, this, [this](int) {
        if (!m_tabWechselLaeuft)
            UserAction([this] { tcChange(); });
    });
    ul->addWidget(m_tcRichter);

    m_scroll = new QScrollArea(unten);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_pnlPanels = new QWidget(m_scroll);
    m_pnlPanels->setObjectName(QStringLiteral("pnlPanels"));
    m_panelLayout = new QVBoxLayout(m_pnlPanels);
    m_panelLayout->setContentsMargins(4, 4, 4, 4);
    // This stretch stays the last item. NeuesPanel and PanelsZeigen insert at count() - 1,
    // directly before it, which keeps the panels together at the top.
    m_panelLayout->addStretch(1);
    m_scroll->setWidget(m_pnlPanels);
    ul->addWidget(m_scroll, 1);

    m_pnlErgebnis = new QLabel(unten);
    m_pnlErgebnis->setObjectName(QStringLiteral("pnlErgebnis"));
    QFont f = m_pnlErgebnis->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_pnlErgebnis->setFont(f);
    m_pnlErgebnis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ul->addWidget(m_pnlErgebnis);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    m_ppm = new QMenu(this);
    m_ppm->setObjectName(QStringLiteral("ppm"));
    m_miNext = m_ppm->addAction(QStringLiteral("Nächster Teilnehmer"));
    m_miNext->setObjectName(QStringLiteral("miNext"));
    m_miNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(m_miNext, &QAction::triggered, this, [this] { UserAction([this] { Naechster(); }); });
    m_miPrior = m_ppm->addAction(QStringLiteral("Vorheriger Teilnehmer"));
    m_miPrior->setObjectName(QStringLiteral("miPrior"));
    m_miPrior->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    connect(m_miPrior, &QAction::triggered, this, [this] { UserAction([this] { Vorheriger(); }); });
    m_ppm->addSeparator();
    for (int i = 0; i < 6; ++i) {
        const QChar letter(QLatin1Char(static_cast<char>('A' + i)));
        QAction* a = m_ppm->addAction(QStringLiteral("Richter bei ") + letter);
        a->setObjectName(QStringLiteral("miRichter%1").arg(i + 1));
        // Key_A + i gives Ctrl+A to Ctrl+F. The actions start disabled, and LayoutAktualisieren
        // enables those whose tab can be chosen.
        a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + i)));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, i] {
            // Goes through the tab bar, so the shortcut passes the same checks and the same saving
            // in tcChange as a click on the tab.
            if (i < m_tcRichter->count() && m_tcRichter->isTabEnabled(i))
                m_tcRichter->setCurrentIndex(i);
        });
        m_miRichter[static_cast<std::size_t>(i)] = a;
    }
    for (QAction* a : m_ppm->actions())
        if (!a->isSeparator()) {
            // Adding the actions to the window makes their shortcuts work while the menu is
            // closed. The context limits them to this window and its children, so that another
            // open window does not react to the same keys.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
    m_grd->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grd->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_ppm->popup(m_grd->view()->viewport()->mapToGlobal(p)); });
}

// Prepares the record set of one judge position (1 to 6): ranges and formats, the calculated
// fields, the hooks for locking and saving, and the link to the entry list. The position is kept
// in the property tag, from which tcChange and LayoutAktualisieren find the tab of the row shown.
void TfrmBasisFensterNoteneingabe::RichterQueryAnlegen(int position)
{
    auto* t = new RecordSet(FBTransaction(), this);
    t->setObjectName(QStringLiteral("tblRichter%1").arg(position));
    t->setProperty("tag", position);
    t->setSql(SqlRichter);
    t->setParam(QStringLiteral("RICHTER"), position);
    t->setUpdatingTable(QStringLiteral("NOTENRICHTER"));
    t->setKeyFields(QStringLiteral("DATEN_ID;PRUEFUNG_ID;RICHTER"));
    t->setLockMode(RecordSet::LockMode::None); // the lock is the window's own update (beforeEdit)
    // The row is locked by this window while it is typed and no trigger writes into it, so after
    // saving it holds exactly what was written; reading it again would only delay the save.
    t->setRefreshAfterPost(false);
    // Taken from the options when the window is built. A maximum of 0 or less falls back to 10
    // further down, so the scores do have an upper limit.
    const int maxNote = m_umgebung.Optionen().MaxNote;
    for (const QString& f : NotenFelder()) {
        Field& fd = t->fieldDef(f, QMetaType::Double)
                        .setDisplayFormat(QStringLiteral("0.0"))
                        .setEditFormat(QStringLiteral("0.0"));
        if (f != QLatin1String("AUSF") && f != QLatin1String("AUSFKUER"))
            fd.setRange(0, maxNote > 0 ? maxNote : 10);
    }
    for (const char* f : {"ANZAHLHS", "ANZAHLS", "ANZAHLM", "ANZAHLL", "ANZAHLX"})
        t->fieldDef(QString::fromLatin1(f), QMetaType::Int).setRange(0, 999);
    for (const auto& [name, format] : BerechneteFelder()) {
        const QMetaType::Type type = format == QLatin1String("0") ? QMetaType::Int : QMetaType::Double;
        // The value is not stored in the row but asked from Berechnet when needed. name = name
        // copies the structured binding, which a lambda cannot capture directly before C++20.
        t->addCalculatedField(name, type, [this, position, name = name](const RecordSet&) {
             return Berechnet(position, name);
         }).setDisplayFormat(format);
    }
    t->events.beforeEdit = [this, position] { RichterSperren(position); };
    t->events.beforePost = [this, position] { RichterVorPost(position); };
    t->events.afterPost = [this, position] { RichterNachPost(position); };
    t->events.onError = [](const DatabaseError& e, RecordSet::Operation op) {
        FormsHost::current().FBFehlerBehandlung(e, op == RecordSet::Operation::Edit);
        return RecordSet::ErrorAction::Abort;
    };
    // The ID and PRUEFUNG_ID of the current entry fill the parameters of the same name in
    // SqlRichter, so all six judge rows follow when the list moves.
    t->setMaster(qry(), {{QStringLiteral("ID"), QStringLiteral("ID")},
                         {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PRUEFUNG_ID")}});
    // A new row or a changed value drops the cached calculation of this judge alone. The next
    // Gerechnet calculates it again, while the combined result is not cached at all.
    auto invalid = [this, position] { m_rechnung[static_cast<std::size_t>(position - 1)].gueltig = false; };
    connect(t, &RecordSet::reset, this, invalid);
    connect(t, &RecordSet::currentChanged, this, invalid);
    connect(t, &RecordSet::rowChanged, this, invalid);
    m_tblRichter[static_cast<std::size_t>(position - 1)] = t;
}

// --- Creation ---

void TfrmBasisFensterNoteneingabe::NoteneingabeErstellen()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each way out, also when the creation below throws.
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    // Holds the scroll handling back together with NoAfterScroll while the query is set up. Both
    // are cleared further down, before qryAfterScroll is called directly.
    KeepNoAfterScroll = true;
    MitDrucken = MitSeitenvorschau = IstNormalOderAnsage();
    const NoteneingabeOptionen o = Optionen();
    if (iArtID != 1 && o.StartnummerProPruefung) {
        // Start numbers given anew for every competition live with the entry.
        QString sql = qry()->sql();
        // \b leaves D.STARTNR2 alone, since there is no word boundary between R and 2; only the
        // plain start number moves to the table N.
        sql.replace(
            QRegularExpression(QStringLiteral("D\\.STARTNR\\b"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("N.STARTNR"));
        qry()->setSql(sql);
    }
    qry()->setParam(QStringLiteral("ART_ID"), iArtID);
    // A lower limit for the SQL: at judge table 4 the list has only competitions with four judges
    // or more, while the normal and the announcing workplace pass 1.
    qry()->setParam(QStringLiteral("Richteranzahl"), IstNormalOderAnsage() ? 1 : RichterTisch());
    for (RecordSet* t : m_tblRichter)
        RegisterQuery(t, FDetailQueries);
    // The head number is there to be shown by those who want it.
    for (int c = 0; c < m_grd->model()->columnCount(); ++c)
        if (m_grd->model()->fieldName(c) == QLatin1String("KOPFNUMMER"))
            m_grd->view()->setColumnHidden(c, true);
    FormCreate();
    if (IstNormalOderAnsage())
        TabOrderSetzen();
    NoDisable = true;
    MyGrid = m_grd;
    // Until this point tcChange returns at once, so tab changes during the creation neither save
    // nor switch a judge row.
    m_erstellt = true;
    if (!qry()->isEmpty())
        qry()->first();
    // The grid's focused-row event: after the judge rows followed the entry.
    connect(qry(), &RecordSet::currentChanged, this, [this] {
        if (NoAfterScroll && KeepNoAfterScroll)
            return;
        // The layout picks the panels and the judge record set first; ZeigeWerte afterwards fills
        // what has become visible.
        LayoutAktualisieren();
        m_umgebung.StatusPruefung(Eintrag(QStringLiteral("PRUEFUNG")).toString(),
                                  Eintrag(QStringLiteral("DURCHGANG")).toString());
        ZeigeWerte();
    });
    connect(qry(), &RecordSet::reset, this, [this] {
        LayoutAktualisieren();
        ZeigeWerte();
    });
    KeepNoAfterScroll = false;
    NoAfterScroll = false;
    // The move to the first entry happened before the connections above existed, so scroll
    // handling, layout and values are run here once by hand.
    qryAfterScroll();
    LayoutAktualisieren();
    m_pnlErgebnis->setVisible(IstNormalOderAnsage());
    ZeigeWerte();
}

int TfrmBasisFensterNoteneingabe::RichterTisch() const
{
    return m_umgebung.RichterTisch();
}

NoteneingabeOptionen TfrmBasisFensterNoteneingabe::Optionen() const
{
    return m_umgebung.Optionen();
}

void TfrmBasisFensterNoteneingabe::setProtokoll(std::unique_ptr<NotenProtokoll> protokoll)
{
    // The previous protocol is destroyed here. The callers test m_protokoll before use, so a null
    // pointer switches the protocol checks off.
    m_protokoll = std::move(protokoll);
}

// --- Building the panels ---

QWidget* TfrmBasisFensterNoteneingabe::NeuesPanel(const QString& name)
{
    auto* p = new QFrame(m_pnlPanels);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    // A new panel stays hidden until PanelsZeigen names it. The name is its key in m_panels and
    // the one under which Control finds it.
    p->setVisible(false);
    m_panelLayout->insertWidget(m_panelLayout->count() - 1, p);
    m_panels.insert(name, p);
    m_panelReihenfolge << name;
    return p;
}

QLineEdit* TfrmBasisFensterNoteneingabe::NotenEdit(const QString& objectName, const QString& field,
                                                   QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setProperty("feld", field);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(60);
    e->installEventFilter(this);
    Bindung b;
    b.edit = e;
    b.field = field;
    b.art = Bindung::Note;
    m_bindungen.append(b);
    // The lambdas keep the index and not a reference: m_bindungen grows with each further input
    // and may move its elements, while an index stays right because bindings are only appended.
    const int index = m_bindungen.size() - 1;
    // textEdited comes from typing and not from setText, so ZeigeWerte can fill the input without
    // starting an edit or marking it as changed.
    connect(e, &QLineEdit::textEdited, this, [this, index] { EditierenBeiTaste(index); });
    connect(e, &QLineEdit::editingFinished, this, [this, index] { EingabeSpeichern(m_bindungen[index]); });
    return e;
}

SpinEdit* TfrmBasisFensterNoteneingabe::AnzahlEdit(const QString& objectName, const QString& field,
                                                   QWidget* parent)
{
    auto* s = new SpinEdit(parent);
    s->setObjectName(objectName);
    s->setProperty("feld", field);
    // The limit is taken from judge 1, whose fields are set up like those of the other five: the
    // ANZAHL columns give 0 to 999. A field without a range allows the largest int.
    const Field& fd = tblRichter(1)->fieldDef(field);
    s->setRange(0, fd.hasRange() ? static_cast<int>(fd.maxValue()) : std::numeric_limits<int>::max());
    s->setMaximumWidth(60);
    s->showEmpty();
    s->installEventFilter(this);
    Bindung b;
    // Two widgets belong to one binding: the inner line edit delivers the typed text, while the
    // spin edit itself has the focus and a place in the tab order. EingabeWidget therefore prefers
    // the spin edit.
    b.edit = s->editor();
    b.spin = s;
    b.field = field;
    b.art = Bindung::Note;
    m_bindungen.append(b);
    const int index = m_bindungen.size() - 1;
    connect(s->editor(), &QLineEdit::textEdited, this, [this, index] { EditierenBeiTaste(index); });
    // A step stores at once: the results beside the edit follow the value it shows.
    connect(s, &SpinEdit::stepped, this, [this, index] {
        // Locks the row and sets dirty first, because EingabeSpeichern returns at once for an
        // input that is not dirty.
        EditierenBeiTaste(index);
        EingabeSpeichern(m_bindungen[index]);
    });
    connect(s, &QAbstractSpinBox::editingFinished, this,
            [this, index] { EingabeSpeichern(m_bindungen[index]); });
    return s;
}

void TfrmBasisFensterNoteneingabe::EditierenBeiTaste(int index)
{
    // Only the first key stroke starts the edit. After that dirty stays set until EingabeSpeichern
    // has dealt with the text.
    if (m_bindungen[index].dirty)
        return;
    // Marked first: starting the edit shows the row again, which must not overwrite the key
    // stroke that started it.
    m_bindungen[index].dirty = true;
    if (!EditBeginnen(m_bindungen[index])) {
        // The edit could not start, for example because another transaction holds the row. With
        // the mark taken back, ZeigeWerte may write the stored value over the typed character.
        m_bindungen[index].dirty = false;
        ZeigeWerte();
    }
}

QWidget* TfrmBasisFensterNoteneingabe::EingabeWidget(const Bindung& b)
{
    if (b.spin)
        return b.spin.data();
    return b.edit.data();
}

QLineEdit* TfrmBasisFensterNoteneingabe::ProtokollEdit(const QString& objectName, const QString& field,
                                                       QWidget* parent)
{
    QLineEdit* e = NotenEdit(objectName, field, parent);
    // NotenEdit has just appended the binding of this input, so last() is the right one. As Text
    // the letters are stored as they are and not read as a number.
    m_bindungen.last().art = Bindung::Text;
    e->setMaxLength(2);
    e->setAlignment(Qt::AlignCenter);
    e->setMaximumWidth(28);
    return e;
}

QLabel* TfrmBasisFensterNoteneingabe::RichterWert(const QString& field, QWidget* parent,
                                                  const QString& objectName)
{
    auto* l = new QLabel(parent);
    // The default name is built from the column: SummePflicht3 gives lblSummePflicht3, the name by
    // which VoltisZeigen finds the label. A field shown in several panels needs an explicit name
    // to stay distinguishable.
    l->setObjectName(objectName.isEmpty() ? QStringLiteral("lbl") + field : objectName);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(50);
    Bindung b;
    b.label = l;
    b.field = field;
    b.art = Bindung::Richter;
    m_bindungen.append(b);
    return l;
}

QLabel* TfrmBasisFensterNoteneingabe::BogenWert(const QString& field, QWidget* parent,
                                                const QString& objectName)
{
    auto* l = new QLabel(parent);
    l->setObjectName(objectName.isEmpty() ? QStringLiteral("dblbl") + field : objectName);
    Bindung b;
    b.label = l;
    b.field = field;
    b.art = Bindung::Bogen;
    m_bindungen.append(b);
    return l;
}

QLabel* TfrmBasisFensterNoteneingabe::SpaltenKopfWert(const QString& field, QWidget* parent,
                                                      const QString& objectName)
{
    QLabel* l = BogenWert(field, parent, objectName);
    m_bindungen.last().art = Bindung::Kopf;
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

QLabel* TfrmBasisFensterNoteneingabe::FaktorWert(const QString& field, QWidget* parent,
                                                 const QString& objectName)
{
    QLabel* l = BogenWert(field, parent, objectName);
    m_bindungen.last().art = Bindung::Faktor;
    // A format already set by SetFaktorFormat is kept, so it may be set before or after the label
    // is built. The default shows 0.6 as "x 0,6 =". The formats are kept per column and thus
    // shared by all its labels.
    if (!m_faktorFormate.contains(field))
        m_faktorFormate.insert(field, FaktorFormat{QStringLiteral("x "), QStringLiteral(" ="), 1, false});
    return l;
}

void TfrmBasisFensterNoteneingabe::SetFaktorFormat(const QString& field, const QString& prefix, int decimals,
                                                   bool fixed, const QString& suffix)
{
    m_faktorFormate.insert(field, FaktorFormat{prefix, suffix, decimals, fixed});
}

QString TfrmBasisFensterNoteneingabe::FaktorText(const QString& field) const
{
    const QVariant v = Eintrag(field);
    if (v.isNull())
        return {};
    const FaktorFormat f = m_faktorFormate.value(field);
    const QLocale de(QLocale::German);
    // Written with the full number of decimals first, then shortened unless the format is fixed:
    // with two decimals 0.5 goes from 0,50 to 0,5 and 2 from 2,00 to 2. The test for the comma
    // protects the zeros of a whole number such as 10.
    QString zahl = de.toString(v.toDouble(), 'f', f.decimals);
    if (!f.fixed && zahl.contains(QLatin1Char(','))) {
        while (zahl.endsWith(QLatin1Char('0')))
            zahl.chop(1);
        if (zahl.endsWith(QLatin1Char(',')))
            zahl.chop(1);
    }
    return f.prefix + zahl + f.suffix;
}

QLabel* TfrmBasisFensterNoteneingabe::Beschriftung(const QString& text, QWidget* parent,
                                                   const QString& objectName)
{
    auto* l = new QLabel(text, parent);
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}

QWidget* TfrmBasisFensterNoteneingabe::Control(const QString& name) const
{
    // Panels come from the map, other widgets from a search by object name through all children.
    // The result is null for an unknown name, which the layout methods accept.
    if (QWidget* p = m_panels.value(name))
        return p;
    return findChild<QWidget*>(name);
}

void TfrmBasisFensterNoteneingabe::PanelsZeigen(const QStringList& names)
{
    // Stored before the tab order is set, because Eingaben walks this list. Names without a panel
    // are skipped below.
    m_sichtbar = names;
    // Top to bottom in the order asked for; the stretch stays last.
    for (QWidget* p : std::as_const(m_panels))
        if (p)
            p->setVisible(false);
    for (const QString& n : names) {
        QWidget* p = m_panels.value(n);
        if (!p)
            continue;
        m_panelLayout->removeWidget(p);
        m_panelLayout->insertWidget(m_panelLayout->count() - 1, p);
        p->setVisible(true);
    }
    TabOrderSetzen();
    ZeigeWerte();
}

QStringList TfrmBasisFensterNoteneingabe::SichtbarePanels() const
{
    return m_sichtbar;
}

QList<QWidget*> TfrmBasisFensterNoteneingabe::Eingaben() const
{
    // Works in two passes: first the usable inputs in the order of the panels and of their
    // creation, then the compulsory cells rearranged among the places they hold, while the other
    // inputs stay where they are.
    QList<QWidget*> result;
    for (const QString& n : m_sichtbar) {
        QWidget* p = m_panels.value(n);
        if (!p)
            continue;
        for (const Bindung& b : m_bindungen) {
            QWidget* e = EingabeWidget(b);
            // isHidden asks for the widget's own state, so inputs count even while the window
            // itself is not on the screen. Cells switched off by zelle drop out here.
            if (e && p->isAncestorOf(e) && e->isEnabled() && !e->isHidden() && !result.contains(e))
                result << e;
        }
    }
    // The compulsory grid in the tab order of the workplace and the options.
    const bool tisch = !IstNormalOderAnsage();
    const auto reihenfolge =
        NoteneingabeLayout::ReihenfolgeFuer(tisch, Optionen().NotenVertikal, PflichtFieldName);
    const int block = Eintrag(QStringLiteral("BLOCK")).toInt();
    QList<QWidget*> pflicht;
    for (const auto& [e, v] : NoteneingabeLayout::TabFolge(reihenfolge, MaxUebungen, MaxVoltis, block)) {
        // Cells are found by PflichtFieldName followed by exercise and vaulter, and only those
        // already accepted in the first pass are taken over.
        auto* edit = findChild<QLineEdit*>(PflichtFieldName + QString::number(e) + QString::number(v));
        if (edit && result.contains(edit))
            pflicht << edit;
    }
    if (pflicht.isEmpty())
        return result;
    QList<QWidget*> sortiert;
    int next = 0;
    // Each place of a compulsory cell gets the next cell of the wanted order: K, P1, P2, X with
    // the order P2, P1 becomes K, P2, P1, X. Each cell counted here is in pflicht, so next cannot
    // run past its end.
    for (QWidget* e : result) {
        if (pflicht.contains(e))
            sortiert << pflicht[next++];
        else
            sortiert << e;
    }
    return sortiert;
}

void TfrmBasisFensterNoteneingabe::TabOrderSetzen()
{
    const QList<QWidget*> folge = Eingaben();
    for (int i = 1; i < folge.size(); ++i)
        QWidget::setTabOrder(folge[i - 1], folge[i]);
}

// --- Rows of the panels ---

QLabel* TfrmBasisFensterNoteneingabe::Kopf(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void TfrmBasisFensterNoteneingabe::Teilzeile(QGridLayout* g, int row, QWidget* panel, const QString& titel,
                                             const QString& eingabe, const QString& editName,
                                             const QString& faktor, const QString& ergebnis)
{
    // A leading @ names a column of the sheet, so "@SCHW_TITEL" shows that column's text; anything
    // else is shown as it stands. Empty parameters leave their grid column free, so the rows of a
    // panel stay aligned.
    if (titel.startsWith(QLatin1Char('@')))
        g->addWidget(BogenWert(titel.mid(1), panel), row, 0);
    else
        g->addWidget(Beschriftung(titel, panel), row, 0);
    if (!eingabe.isEmpty())
        g->addWidget(NotenEdit(editName, eingabe, panel), row, 1);
    if (!faktor.isEmpty())
        g->addWidget(FaktorWert(faktor, panel), row, 2);
    if (!ergebnis.isEmpty())
        g->addWidget(RichterWert(ergebnis, panel), row, 3);
}

void TfrmBasisFensterNoteneingabe::Ergebniszeile(QGridLayout* g, int row, QWidget* panel,
                                                 const QString& titel, const QString& ergebnis,
                                                 const QString& faktor)
{
    g->addWidget(Kopf(titel, panel), row, 0);
    if (!faktor.isEmpty())
        g->addWidget(FaktorWert(faktor, panel), row, 2);
    // Column 3 is also where Teilzeile puts its results, so totals stand under the values they
    // belong to.
    g->addWidget(RichterWert(ergebnis, panel), row, 3);
}

void TfrmBasisFensterNoteneingabe::Anzahlzeile(QGridLayout* g, int row, QWidget* panel, const QString& titel,
                                               const QString& feld, const QString& max, const QString& punkte,
                                               const QString& multi, const QString& suffix)
{
    QLabel* l = Beschriftung(titel, panel);
    if (feld == QLatin1String("ANZAHLHS"))
        l->setObjectName(QStringLiteral("lblHSUebungen") + suffix);
    g->addWidget(l, row, 0);
    // The suffix keeps the object names apart when the same column is built into more than one
    // panel. The binding still uses the plain column name, so all such inputs show the same field.
    g->addWidget(AnzahlEdit(QStringLiteral("ed") + feld + suffix, feld, panel), row, 1);
    if (!max.isEmpty()) {
        QLabel* m = RichterWert(max, panel, QStringLiteral("lbl") + max + suffix);
        m->setToolTip(QStringLiteral("höchstens"));
        g->addWidget(m, row, 2);
    }
    if (!punkte.isEmpty())
        g->addWidget(FaktorWert(punkte, panel, QStringLiteral("dblbl") + punkte + suffix), row, 3);
    if (!multi.isEmpty())
        g->addWidget(RichterWert(multi, panel, QStringLiteral("lbl") + multi + suffix), row, 4);
}

QPushButton* TfrmBasisFensterNoteneingabe::AbzugButton(QWidget* panel)
{
    auto* b = new QPushButton(QStringLiteral("Abzüge überprüfen"), panel);
    b->setObjectName(QStringLiteral("btnCheckAbzug"));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this] {
        // The protocol is fetched at the click and not when the button is built, because
        // setProtokoll may have replaced it since.
        if (NotenProtokoll* p = Protokoll())
            p->AbzuegePruefen();
    });
    return b;
}

void TfrmBasisFensterNoteneingabe::BaueProtokoll(QWidget* panel, QGridLayout* grid, int row,
                                                 const QString& prefix)
{
    auto* box = new QWidget(panel);
    box->setObjectName(QStringLiteral("pnl") + prefix);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(1);
    constexpr int proZeile = 22;
    for (int i = 1; i <= Prot.MaxFields; ++i) {
        // The cell is named with its plain number, the column with three digits: cell 7 is prefix
        // + 7 and is bound to P007.
        QLineEdit* cell = ProtokollEdit(prefix + QString::number(i),
                                        QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), box);
        g->addWidget(cell, (i - 1) / proZeile, (i - 1) % proZeile);
    }
    grid->addWidget(box, row, 0, 1, 5);
}

// --- Values ---

QVariant TfrmBasisFensterNoteneingabe::Eintrag(const QString& field) const
{
    return SpalteVon(qry(), field);
}

CompetitionSheetRow TfrmBasisFensterNoteneingabe::AktuelleBewertung() const
{
    return NoteneingabeRechnung::Bewertung([this](const QString& n) { return Eintrag(n); });
}

JudgeRow TfrmBasisFensterNoteneingabe::AktuelleRichterZeile() const
{
    const RecordSet* set = m_dsRNoten;
    // Position 0 means that no judge is shown; SpalteVon then gives a null value for each column.
    const int position = set ? set->property("tag").toInt() : 0;
    return NoteneingabeRechnung::Richter([set](const QString& n) { return SpalteVon(set, n); }, position);
}

// Gives the cached calculation of one judge, position 1 to 6. gueltig is set before the checks, so
// "no result" is remembered as well and is not tried again until a signal of the record set clears
// it.
const TfrmBasisFensterNoteneingabe::Rechnung& TfrmBasisFensterNoteneingabe::Gerechnet(int position)
{
    Rechnung& r = m_rechnung[static_cast<std::size_t>(position - 1)];
    if (r.gueltig)
        return r;
    r = Rechnung{};
    r.gueltig = true;
    const RecordSet* set = tblRichter(position);
    // Only a row of the entry the list stands on: while the judge rows follow a new entry one
    // after the other, the others still hold the previous entry's row.
    if (!set->isOpen() || set->recNo() < 0 || !qry()->isOpen() || qry()->recNo() < 0 ||
        set->value(QStringLiteral("DATEN_ID")).toLongLong() != Eintrag(QStringLiteral("ID")).toLongLong() ||
        set->value(QStringLiteral("PRUEFUNG_ID")).toInt() != Eintrag(QStringLiteral("PRUEFUNG_ID")).toInt())
        return r;
    const JudgeRow judge =
        NoteneingabeRechnung::Richter([set](const QString& n) { return SpalteVon(set, n); }, position);
    // Without a result gerechnet stays false. RichterNote then reports 0.0, while Berechnet gives
    // a null value.
    if (auto n = NoteneingabeRechnung::RichterNoteRechnen(AktuelleBewertung(), judge, iArtID)) {
        r.gerechnet = true;
        r.endnote = n->endnote;
        r.werte = n->werte;
    }
    return r;
}

QVariant TfrmBasisFensterNoteneingabe::Berechnet(int position, const QString& field)
{
    // This one combines all judges and therefore passes by the cache of the single judge; it is
    // the same value in all six record sets.
    if (field == QLatin1String("Ergebnis"))
        return Ergebnis();
    const Rechnung& r = Gerechnet(position);
    if (!r.gerechnet)
        return {};
    if (field == QLatin1String("Endnote"))
        return r.endnote;
    if (r.werte.contains(field))
        return r.werte.value(field);
    return {};
}

double TfrmBasisFensterNoteneingabe::RichterNote(int position)
{
    const Rechnung& r = Gerechnet(position);
    return r.gerechnet ? r.endnote : 0.0;
}

double TfrmBasisFensterNoteneingabe::Ergebnis()
{
    if (!qry()->isOpen() || qry()->recNo() < 0)
        return 0;
    std::vector<JudgeRow> judges;
    for (int position = 1; position <= 6; ++position) {
        const RecordSet* set = tblRichter(position);
        // A judge without a row, or with a row that still belongs to the previous entry, is left
        // out of the list and not passed on as a zero score.
        if (!set->isOpen() || set->recNo() < 0 ||
            set->value(QStringLiteral("DATEN_ID")).toLongLong() !=
                Eintrag(QStringLiteral("ID")).toLongLong() ||
            set->value(QStringLiteral("PRUEFUNG_ID")).toInt() !=
                Eintrag(QStringLiteral("PRUEFUNG_ID")).toInt())
            continue;
        judges.push_back(
            NoteneingabeRechnung::Richter([set](const QString& n) { return SpalteVon(set, n); }, position));
    }
    return NoteneingabeRechnung::ErgebnisRechnen(AktuelleBewertung(), judges, iArtID);
}

void TfrmBasisFensterNoteneingabe::ZeigeWerte()
{
    // Writes the current values into the bound widgets that are visible and changes no row, so it
    // may be called after any step. Row signals, tab changes and ended inputs all lead here.
    RecordSet* set = m_dsRNoten;
    const bool aufZeile = set && set->isOpen() && set->recNo() >= 0;
    const bool lesend = m_umgebung.IstAnsage();
    for (Bindung& b : m_bindungen) {
        // Panels that are not shown are filled when they are (PanelsZeigen).
        QWidget* widget = b.edit ? EingabeWidget(b) : b.label.data();
        // isVisibleTo(this) asks whether the widget would be visible with the window shown, so the
        // values can be filled in before the window appears.
        if (!widget || !widget->isVisibleTo(this))
            continue;
        switch (b.art) {
        case Bindung::Note:
        case Bindung::Text:
            // An input still being typed in keeps its text. This is why dirty has to be cleared
            // before a stored value can show up.
            if (!b.edit || b.dirty)
                break;
            if (SpinEdit* s = b.spin.data()) {
                // Read-only for the announcing workplace and when the judge has no row for this
                // entry, since there would be nothing to write into.
                s->setReadOnly(lesend || !aufZeile);
                const QVariant v = aufZeile && set->hasField(b.field) ? set->value(b.field) : QVariant();
                // A null count is shown as an empty input, which keeps "nothing entered" apart
                // from an entered 0.
                if (v.isNull())
                    s->showEmpty();
                else
                    s->showValue(qRound(v.toDouble()));
                break;
            }
            b.edit->setReadOnly(lesend || !aufZeile);
            // Inputs use the field's edit format and labels its display format; without a row the
            // input is emptied, so no value of the previous entry stays behind.
            b.edit->setText(aufZeile && set->hasField(b.field)
                                ? set->field(b.field).editText(set->value(b.field))
                                : QString());
            break;
        case Bindung::Richter:
            if (b.label)
                b.label->setText(aufZeile && set->hasField(b.field) ? set->displayText(b.field) : QString());
            break;
        case Bindung::Bogen:
            if (b.label)
                b.label->setText(qry()->isOpen() && qry()->recNo() >= 0 && qry()->hasField(b.field)
                                     ? qry()->displayText(b.field)
                                     : QString());
            break;
        case Bindung::Kopf:
            if (QLabel* l = b.label.data()) {
                const QFontMetrics fm = l->fontMetrics();
                const QString text = qry()->isOpen() && qry()->recNo() >= 0 && qry()->hasField(b.field)
                                         ? qry()->displayText(b.field)
                                         : QString();
                // The fitting depends on the label's present width and font, which is why the text
                // is worked out at each call and not when the label is built.
                l->setText(NoteneingabeLayout::Spaltenkopf(
                    text, l->width(), [&fm](const QString& s) { return fm.horizontalAdvance(s); }));
            }
            break;
        case Bindung::Faktor:
            if (b.label)
                b.label->setText(FaktorText(b.field));
            break;
        }
    }
    m_pnlErgebnis->setText(QStringLiteral("Ergebnis: ") +
                           Field::formatNumber(Ergebnis(), QStringLiteral("0.000")));
}

bool TfrmBasisFensterNoteneingabe::IstGanzzahligAngezeigt(const QString& field) const
{
    // Without a shown judge the first record set answers, as all six have the same formats.
    const RecordSet* set = m_dsRNoten ? m_dsRNoten : tblRichter(1);
    return set->hasField(field) && set->field(field).displayFormat() == QLatin1String("0");
}

// --- Typing ---

bool TfrmBasisFensterNoteneingabe::EditBeginnen(Bindung& b)
{
    RecordSet* set = m_dsRNoten;
    // Refuses when there is no row to write into or the workplace only announces. The caller then
    // takes the typed character back.
    if (!set || !set->isOpen() || set->recNo() < 0 || m_umgebung.IstAnsage())
        return false;
    if (set->isEditing())
        return true;
    Q_UNUSED(b);
    // edit() runs RichterSperren through beforeEdit. The result tells whether the row was locked
    // and may be typed into.
    return UserAction([set] { set->edit(); });
}

// Moves the typed text of one input into the judge row without posting it; posting is left to
// SpeichernPruefen. True also means that there was nothing to store. False means that the value
// was refused or that another mark still waits for its answer. After a refusal the input shows the
// stored value again.
bool TfrmBasisFensterNoteneingabe::EingabeSpeichern(Bindung& b)
{
    if (!b.dirty || !b.edit)
        return true;
    // A question or an error box takes the focus from the input, which ends its editing a second
    // time, and may turn the window inactive: the mark is stored once, by the first end, with the
    // answer given, and the input that asked gets the focus back.
    if (m_eingabeInArbeit)
        return false;
    m_eingabeInArbeit = true;
    // A QPointer, because a message box runs its own event loop and the widget could be gone when
    // it returns.
    const QPointer<QWidget> edit = EingabeWidget(b);
    const bool hatteFokus = edit->hasFocus();
    const auto fertig = qScopeGuard([this, edit, hatteFokus] {
        m_eingabeInArbeit = false;
        if (hatteFokus && edit && !edit->hasFocus())
            edit->setFocus();
    });
    RecordSet* set = m_dsRNoten;
    // The edit has ended in the meantime, so there is no row open for the text; it is dropped and
    // the stored value is shown.
    if (!set || !set->isEditing()) {
        b.dirty = false;
        ZeigeWerte();
        return true;
    }
    const QString t = b.edit->text();
    bool ok = false;
    if (b.art == Bindung::Text) {
        // An emptied cell is stored as null and not as an empty text.
        ok = UserAction([&] { set->setValue(b.field, t.isEmpty() ? QVariant() : QVariant(t)); });
    }
    else {
        ok = UserAction([&] {
            using namespace NotenEingabe;
            // Count columns are read as whole numbers, the rest as scores. OhneFrage decides by
            // field, visible panels, entry kind and IstFEI whether Lesen may raise a question
            // about the number.
            const FeldArt art =
                IstAnzahlFeld(b.field, IstGanzzahligAngezeigt(b.field)) ? FeldArt::Anzahl : FeldArt::Note;
            Gelesen g;
            try {
                g = Lesen(t, Optionen().KeinKomma, art, !OhneFrage(b.field, m_sichtbar, iArtID, IstFEI));
            }
            catch (const KeineGanzzahl& e) {
                // Both reading errors leave as FieldError before setValue is reached, so the field
                // keeps its previous value.
                throw FieldError(e.what() + std::string("."));
            }
            catch (const ConversionError&) {
                throw FieldError(
                    QStringLiteral("'%1' ist kein gültiger Gleitkommawert.").arg(t).toStdString());
            }
            double wert = g.wert;
            // The question offers the interpreted number and the text as typed. mrYes takes the
            // first; any other answer takes wieGetippt.
            if (g.frage && AskCustom(FrageText(g, t), ZahlText(g.wert), t.trimmed()) != mrYes)
                wert = g.wieGetippt;
            set->setValue(b.field, wert);
        });
    }
    // Cleared after a refusal too, because ZeigeWerte skips dirty inputs and would otherwise leave
    // the typed text in place of the field's own format.
    b.dirty = false;
    if (ok)
        NachEingabe(b.field);
    ZeigeWerte();
    return ok;
}

bool TfrmBasisFensterNoteneingabe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grd->view()) {
        // In the list the row typed is saved, and the ribbon offers the table's commands (not
        // while Enter walks through the inputs) until another control of the window takes the
        // focus.
        if (event->type() == QEvent::FocusIn) {
            UserAction([this] { SpeichernPruefen(false); });
            if (!FNoContext)
                SetMitContextTabelle(true);
        }
        else if (event->type() == QEvent::FocusOut && GridVerlaesstFokusImFenster(event))
            SetMitContextTabelle(false);
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Enter in the list leads to the judge's inputs, as a double click does. Returning
            // true keeps the table from handling the key as well; with Ctrl held it goes on to the
            // table.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                !(k->modifiers() & Qt::ControlModifier)) {
                RichterWaehlen();
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && IstEingabe(watched)) {
        // The window's own keys (the judges' Ctrl+A .. Ctrl+F among them) reach the window from
        // every input rather than the input's select-all or copy.
        const QKeySequence taste(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* a : m_ppm->actions())
            if (!a->isSeparator() && a->isEnabled() && a->isVisible() && a->shortcut() == taste) {
                // An accepted ShortcutOverride would tell Qt that the input wants the key for
                // itself. Ignoring the event and ending it here lets the shortcut fire instead.
                event->ignore();
                return true;
            }
    }
    if (event->type() == QEvent::FocusOut && qobject_cast<SpinEdit*>(watched) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The typed text is taken before the spin edit puts its last valid value back, so a
        // fraction typed and left is refused with its message, as Enter refuses it.
        for (Bindung& b : m_bindungen)
            if (b.spin == watched)
                EingabeSpeichern(b);
    }
    if (event->type() == QEvent::KeyPress && IstEingabe(watched)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // A refused value ends the key here, so the focus stays in the input. Otherwise
            // ReturnTab moves on.
            for (Bindung& b : m_bindungen)
                if (EingabeWidget(b) == watched && !EingabeSpeichern(b))
                    return true;
            ReturnTab(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return TfrmBasisFensterData::eventFilter(watched, event);
}

void TfrmBasisFensterNoteneingabe::ReturnTab(QWidget* von)
{
    // A pending jump back to a protocol cell comes before the normal order. The number is cleared
    // before the search, so it works once and the next Enter goes through the panel again.
    if (BackToProt > 0) {
        const QString name = Prot.FieldName + QString::number(BackToProt);
        BackToProt = 0;
        if (auto* cell = findChild<QLineEdit*>(name)) {
            cell->setFocus();
            cell->selectAll();
            return;
        }
    }
    const QList<QWidget*> folge = Eingaben();
    if (folge.isEmpty())
        return;
    // While it is set, the list does not switch the ribbon to the table commands. The guard puts
    // the previous value back on each return.
    const bool noContext = FNoContext;
    FNoContext = true;
    const auto restore = qScopeGuard([this, noContext] { FNoContext = noContext; });
    QWidget* jetzt = von ? von : QApplication::focusWidget();
    // A widget outside the panel gives -1 and is treated like the last input: on to the next judge
    // or back to the first input.
    const int i = folge.indexOf(jetzt);
    if (i >= 0 && i + 1 < folge.size()) {
        folge[i + 1]->setFocus();
        Markieren(folge[i + 1]);
        return;
    }
    // After the last input: the next judge when the option says so, else the first input again.
    if (Optionen().ZumNaechstenRichter && IstNormalOderAnsage() && m_tcRichter->count() > 1) {
        // The remainder wraps around: with four tabs index 3 is followed by 0.
        int next = (m_tcRichter->currentIndex() + 1) % m_tcRichter->count();
        m_tcRichter->setCurrentIndex(next); // tcChange puts the focus into the panel
        return;
    }
    folge.first()->setFocus();
    Markieren(folge.first());
}

void TfrmBasisFensterNoteneingabe::FokusInsPanel()
{
    const QList<QWidget*> folge = Eingaben();
    if (folge.isEmpty() || !isVisible())
        return;
    folge.first()->setFocus();
    Markieren(folge.first());
}

// --- Locking and saving a judge row ---

void TfrmBasisFensterNoteneingabe::RichterSperren(int position)
{
    if (m_protokoll)
        m_protokoll->Zuruecksetzen();
    // The update itself is the lock. A DatabaseError, as when another transaction holds the row,
    // and a row count other than 1 both end in AbortOperation, so the edit that called this hook
    // does not begin.
    qint64 rows = 0;
    try {
        rows = FBTransaction()->execute(
            SqlLock, {{QStringLiteral("id"), Eintrag(QStringLiteral("ID"))},
                      {QStringLiteral("pruefung_id"), Eintrag(QStringLiteral("PRUEFUNG_ID"))},
                      {QStringLiteral("richter"), position}});
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        throw AbortOperation();
    }
    // The three key values name a single judge row, so 0 means that it no longer exists.
    if (rows != 1) {
        ShowError(msgDatensatzGeloescht);
        throw AbortOperation();
    }
}

void TfrmBasisFensterNoteneingabe::RichterVorPost(int position)
{
    RecordSet* t = tblRichter(position);
    // The lock value is reset in the same post that writes the marks, so the committed row does
    // not stay marked as locked.
    t->setValue(QStringLiteral("SPERRE"), QStringLiteral("0"));
    const QString fertig = t->value(QStringLiteral("FERTIG")).toString();
    // Anything but 0 or 1, null included, is stored as 0, so the column holds one of the two
    // values after each save.
    if (fertig != QLatin1String("1") && fertig != QLatin1String("0"))
        t->setValue(QStringLiteral("FERTIG"), QStringLiteral("0"));
    // A failed check does not stop the post. It sets FDarfNichtWechseln, and the next change of
    // participant is refused once because of it.
    if (m_protokoll && !m_protokoll->PruefenVorSpeichern())
        FDarfNichtWechseln = true;
}

// Commits after a post that came from the record set itself. While SpeichernPruefenDetails posts,
// m_ohneNachPost suppresses this, and the commit is left to the code that started the saving.
void TfrmBasisFensterNoteneingabe::RichterNachPost(int /*position*/)
{
    if (m_ohneNachPost)
        return;
    CommitAndRefresh(false, true, QString(), true, false);
}

bool TfrmBasisFensterNoteneingabe::SpeichernPruefen(bool NoCommit)
{
    // While a typed mark waits for its answer the row stays as it is; the mark's own end saves.
    if (m_eingabeInArbeit)
        return false;
    // Protocol counting and typed inputs both belong to the judge row, so they are dealt with
    // before the base class does the saving.
    if (m_protokoll)
        m_protokoll->AusstehendZaehlen();
    // What is still typed in an input goes into its row first.
    for (Bindung& b : m_bindungen)
        if (b.dirty)
            EingabeSpeichern(b);
    return TfrmBasisFensterData::SpeichernPruefen(NoCommit);
}

bool TfrmBasisFensterNoteneingabe::SpeichernPruefenDetails()
{
    bool posted = false;
    for (RecordSet* t : m_tblRichter) {
        if (!t->isEditing())
            continue;
        {
            // The rollback object resets the flag even if post() throws, so a failed save does not
            // switch off the commit of later posts.
            const QScopedValueRollback<bool> ohneNachPost(m_ohneNachPost, true);
            t->post();
        }
        posted = true;
    }
    return posted;
}

bool TfrmBasisFensterNoteneingabe::DetailsInEdit()
{
    for (RecordSet* t : m_tblRichter)
        if (t->isEditing())
            return true;
    // A dirty input counts as pending too, because its text has not reached the row yet.
    for (const Bindung& b : m_bindungen)
        if (b.dirty)
            return true;
    return false;
}

void TfrmBasisFensterNoteneingabe::qryBeforeScroll()
{
    // The flag is used up by the refusal: the first attempt to leave the entry is aborted, the
    // second goes through. RichterVorPost sets it when the protocol check fails.
    if (FDarfNichtWechseln) {
        FDarfNichtWechseln = false;
        throw AbortOperation();
    }
    TfrmBasisFensterData::qryBeforeScroll();
}

void TfrmBasisFensterNoteneingabe::qryAfterScroll()
{
    // Moves made while the query is being set up are ignored; NoteneingabeErstellen calls this
    // method once itself after clearing the flag.
    if (NoAfterScroll)
        return;
    if (m_protokoll)
        m_protokoll->Zuruecksetzen();
    TfrmBasisFensterData::qryAfterScroll();
    StatusTextSetzen();
}

void TfrmBasisFensterNoteneingabe::RefreshNow()
{
    if (Optionen().KeinAutoRefresh)
        return;
    TfrmBasisFensterData::RefreshNow();
}

void TfrmBasisFensterNoteneingabe::StatusTextSetzen()
{
    if (!qry()->isOpen() || qry()->recNo() < 0) {
        FormsHost::current().StatusTextReset(1);
        return;
    }
    // The pair's names go in through an arg with two values, which replaces both places at once,
    // so a %2 inside a name would be left alone.
    QString text;
    if (iArtID == 1)
        text =
            QStringLiteral("Bewertungsbogen der Gruppen - ") + Eintrag(QStringLiteral("GRUPPE")).toString();
    else if (iArtID == 2)
        text = QStringLiteral("Bewertungsbogen der Einzelvoltigierer - ") +
               Eintrag(QStringLiteral("VORNAME")).toString() + QLatin1Char(' ') +
               Eintrag(QStringLiteral("NAME")).toString();
    else
        text =
            QStringLiteral("Bewertungsbogen für Doppelvoltigieren - %1 / %2")
                .arg(Eintrag(QStringLiteral("NAME")).toString(), Eintrag(QStringLiteral("NAME2")).toString());
    FormsHost::current().StatusTextSet(1, text);
}

// --- Navigation ---

void TfrmBasisFensterNoteneingabe::Naechster()
{
    Wechseln(true);
}

void TfrmBasisFensterNoteneingabe::Vorheriger()
{
    Wechseln(false);
}

// The judge row is saved first; a failed protocol check keeps the participant once.
void TfrmBasisFensterNoteneingabe::Wechseln(bool vor)
{
    if (DetailsInEdit())
        SpeichernPruefen(false);
    // Set by the save just above if the protocol check failed. It has to be used up here,
    // otherwise next() or prior() would run into the abort in qryBeforeScroll.
    if (FDarfNichtWechseln) {
        FDarfNichtWechseln = false;
        return;
    }
    if (vor)
        qry()->next();
    else
        qry()->prior();
    FokusInsPanel();
}

void TfrmBasisFensterNoteneingabe::RichterWaehlen()
{
    int wanted = 0;
    const int tisch = RichterTisch();
    // A workplace at judge table 3 gets tab index 2 if that tab exists and is enabled; all others
    // go to the first tab.
    if (tisch > 0 && tisch <= m_tcRichter->count() && m_tcRichter->isTabEnabled(tisch - 1))
        wanted = tisch - 1;
    // Setting the index that is already selected emits no signal, so in that case tcChange has to
    // be called directly.
    if (m_tcRichter->currentIndex() == wanted)
        UserAction([this] { tcChange(); });
    else
        m_tcRichter->setCurrentIndex(wanted);
}

// --- Judge tabs and layout ---

QString TfrmBasisFensterNoteneingabe::RichterTabsBeschriften(int position) const
{
    return NoteneingabeLayout::RichterTabText(position,
                                              Eintrag(QStringLiteral("RICHTER%1").arg(position)).toString());
}

void TfrmBasisFensterNoteneingabe::SetzeDsRNoten(RecordSet* set)
{
    if (m_dsRNoten == set)
        return;
    // Only the shown judge's record set may refresh the panel. If the old connections stayed,
    // changes to a judge no longer shown would redraw it as well.
    for (const auto& c : m_dsConnections)
        disconnect(c);
    m_dsConnections.clear();
    m_dsRNoten = set;
    if (set) {
        auto zeigen = [this] { ZeigeWerte(); };
        m_dsConnections << connect(set, &RecordSet::reset, this, zeigen);
        m_dsConnections << connect(set, &RecordSet::currentChanged, this, zeigen);
        m_dsConnections << connect(set, &RecordSet::rowChanged, this, zeigen);
        m_dsConnections << connect(set, &RecordSet::stateChanged, this, zeigen);
    }
    ZeigeWerte();
}

// Switches to the judge of the selected tab in a fixed order: check the protocol of the judge
// being left, save that row, then exchange the record set. Until SetzeDsRNoten is called,
// m_dsRNoten is still the judge being left, although the tab bar already shows the new one.
void TfrmBasisFensterNoteneingabe::tcChange()
{
    if (!m_erstellt)
        return;
    const int index = qMax(0, m_tcRichter->currentIndex());
    if (m_protokoll && m_dsRNoten && !m_protokoll->PruefenVorWechsel()) {
        // tag counts from 1 and tabs from 0. The flag around setCurrentIndex keeps the step back
        // from starting this method again.
        const int zurueck = m_dsRNoten->property("tag").toInt() - 1;
        m_tabWechselLaeuft = true;
        m_tcRichter->setCurrentIndex(zurueck);
        m_tabWechselLaeuft = false;
        return;
    }
    if (m_protokoll)
        m_protokoll->Zuruecksetzen();
    // Both conditions are needed: a failed action with nothing left to save does not hold the
    // change up.
    if (!UserAction([this] { SpeichernPruefen(false); }) && DetailsInEdit()) {
        // The pending row could not be saved: stay with its judge.
        if (m_dsRNoten) {
            m_tabWechselLaeuft = true;
            m_tcRichter->setCurrentIndex(m_dsRNoten->property("tag").toInt() - 1);
            m_tabWechselLaeuft = false;
        }
        return;
    }
    m_vorherTab = index;
    RecordSet* set = tblRichter(index + 1);
    // The announcing workplace reads the same rows but must not start an edit in them.
    set->setAutoEdit(!m_umgebung.IstAnsage());
    SetzeDsRNoten(set);
    // Tab 0 has its design caption only until the first layout update. After that a judge change
    // needs a new layout only if the competition has horse or artistic judges or the sheet is one
    // of those IstTechnikMitVierUebungen reports, because the panels then depend on the judge.
    if (m_tcRichter->tabText(0) == QLatin1String("A"))
        LayoutAktualisieren();
    else if (Eintrag(QStringLiteral("PFERDERICHTER")).toInt() > 0 ||
             Eintrag(QStringLiteral("ARTISTICRICHTER")).toInt() > 0 || IstTechnikMitVierUebungen())
        LayoutAktualisieren();
    ZeigeWerte();
    m_ausgabe->TauschenAktualisieren();
    FokusInsPanel();
}

// Fits tabs, panels, grids and protocol to the current entry. The order counts: the number of tabs
// first, then the selected judge, the panels for that judge's role, the record set, and last the
// grid sizes and the protocol.
void TfrmBasisFensterNoteneingabe::LayoutAktualisieren()
{
    // The steps below can lead back here through saving and refreshing, and this test ends such a
    // nested call.
    if (blKeineLayoutAnpassungen || !qry()->isOpen())
        return;
    if (qry()->recNo() < 0) {
        PanelsZeigen({});
        // Without an entry there is no judge to choose, so the first record set becomes the shown
        // one and no panel is visible.
        SetzeDsRNoten(tblRichter(1));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    blKeineLayoutAnpassungen = true;
    // Clears the flag and the cursor on each way out, also on an exception; a flag left set would
    // block all later layout updates.
    struct Ende {
        TfrmBasisFensterNoteneingabe* w;
        ~Ende()
        {
            w->blKeineLayoutAnpassungen = false;
            QApplication::restoreOverrideCursor();
        }
    } ende{this};

    // Between 1 and 6, to match the six record sets and menu commands: a stored 0 still gives one
    // tab.
    const int n = qBound(1, Eintrag(QStringLiteral("RICHTERANZAHL")).toInt(), 6);
    // The sheet's template name comes from the database: only a plain name inside the templates folder.
    ReportFileName = ReportTemplate::resolveName(AppPath() + QStringLiteral("Templates"),
                                                 Eintrag(QStringLiteral("BEWE")).toString());

    const int vorher = m_tcRichter->currentIndex();
    // Adding, removing and selecting tabs emits currentChanged. The signals are held back until
    // the selection is final.
    m_tabWechselLaeuft = true;
    while (m_tcRichter->count() > n)
        m_tcRichter->removeTab(m_tcRichter->count() - 1);
    while (m_tcRichter->count() < n)
        m_tcRichter->addTab(QString());
    for (int i = 0; i < 6; ++i) {
        QAction* mi = m_miRichter[static_cast<std::size_t>(i)];
        if (i < n) {
            const QString caption = RichterTabsBeschriften(i + 1);
            m_tcRichter->setTabText(i, caption);
            mi->setText(caption);
        }
        mi->setVisible(i < n);
    }
    // The tab of the shown record set is passed on and not the tab bar's index, which may have
    // moved when tabs were removed. vorher counts only while no judge is shown.
    const NoteneingabeLayout::Tabs tabs = NoteneingabeLayout::TabsFuer(
        n, m_dsRNoten ? m_dsRNoten->property("tag").toInt() - 1 : vorher, RichterTisch());
    for (int i = 0; i < n; ++i)
        m_tcRichter->setTabEnabled(i, tabs.aktiv[static_cast<std::size_t>(i)]);
    m_tcRichter->setCurrentIndex(tabs.gewaehlt);
    m_tcRichter->setEnabled(tabs.tabsAktiv);
    m_tabWechselLaeuft = false;
    for (int i = 0; i < 6; ++i)
        m_miRichter[static_cast<std::size_t>(i)]->setEnabled(i < n && m_tcRichter->isTabEnabled(i));

    const int position = tabs.gewaehlt + 1;
    // The role columns end in the judge's letter: position 2 reads PFERDERICHTERB and
    // ARTISTICRICHTERB.
    const QChar letter(QLatin1Char(static_cast<char>('A' + position - 1)));
    const bool pferd = Eintrag(QStringLiteral("PFERDERICHTER") + letter).toString() == QLatin1String("1");
    const bool artistic =
        Eintrag(QStringLiteral("ARTISTICRICHTER") + letter).toString() == QLatin1String("1");
    // The panels are chosen anew when the sheet or the judge's role differs from the last layout
    // or when none is visible; for sheets that IstTechnikMitVierUebungen reports this happens at
    // each update.
    const int bogen = Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
    if (bogen != FLayoutBeweID || pferd != FLayoutIstPferdeRichter || artistic != FLayoutIstArtisticRichter ||
        m_sichtbar.isEmpty() || IstTechnikMitVierUebungen())
        LayoutAnwenden(pferd, artistic);
    if (tabs.wechsel || m_dsRNoten != tblRichter(position)) {
        // The tab change proper, without a second layout update (blKeineLayoutAnpassungen is on).
        if (!m_erstellt || UserAction([this] { SpeichernPruefen(false); })) {
            // Reached without saving only during the creation; later a failed save keeps the
            // previous record set.
            RecordSet* set = tblRichter(position);
            set->setAutoEdit(!m_umgebung.IstAnsage());
            SetzeDsRNoten(set);
        }
    }
    // The sheet comes before the two counts, because their setters use it to decide which of the
    // two grids they adjust.
    SetLayoutBeweID(bogen);
    FLayoutIstPferdeRichter = pferd;
    FLayoutIstArtisticRichter = artistic;
    SetLayoutAnzVoltis(Eintrag(QStringLiteral("VOLTIS")).toInt());
    SetLayoutAnzUebungen(Eintrag(QStringLiteral("ANZ_UEB_PFLICHT")).toInt());
    if (!IstNormalOderAnsage())
        TabOrderSetzen();
    if (m_protokoll)
        m_protokoll->Konfigurieren();
    m_ausgabe->TauschenAktualisieren();
}

// Chooses nothing in this class; LayoutAktualisieren calls it when sheet, role or visibility ask
// for new panels.
void TfrmBasisFensterNoteneingabe::LayoutAnwenden(bool /*pferd*/, bool /*artistic*/) {}

// --- Compulsory grids ---

namespace {
void zelle(QWidget* w, bool an)
{
    // Not all windows build all cells, so a missing widget is passed over. Enabled and visible
    // change together, which takes a surplus cell out of Eingaben and so out of the tab order.
    if (!w)
        return;
    w->setEnabled(an);
    w->setVisible(an);
}
} // namespace

void TfrmBasisFensterNoteneingabe::SetLayoutAnzUebungen(int x)
{
    // An entry without compulsory exercises leaves the grid and the remembered count as they were.
    if (x == 0)
        return;
    const int s = FLayoutBeweID;
    if (NoteneingabeLayout::IstRundungsBogen(s) ||
        (iArtID == 2 && NoteneingabeLayout::IstBereich250bis449(s))) {
        // x is only compared with the remembered count; the method called reads the numbers from
        // the entry itself. Each grid remembers its own count, so a change between sheets of both
        // sorts does not hide a needed update.
        if (x != FLayoutAnzUebungen)
            UebungenZeigenSpezial();
        FLayoutAnzUebungen = x;
    }
    else {
        if (x != FLayoutStdAnzUebungen)
            UebungenZeigen();
        FLayoutStdAnzUebungen = x;
    }
}

void TfrmBasisFensterNoteneingabe::SetLayoutAnzVoltis(int x)
{
    // Nothing to adjust without compulsory exercises or in a window for a single vaulter, where
    // there are no further cells per exercise.
    if (Eintrag(QStringLiteral("ANZ_UEB_PFLICHT")).toInt() == 0 || MaxVoltis == 1)
        return;
    if (NoteneingabeLayout::IstRundungsBogen(FLayoutBeweID)) {
        if (x != FLayoutAnzVoltis)
            VoltisZeigenSpezial();
        FLayoutAnzVoltis = x;
    }
    else {
        if (x != FLayoutStdAnzVoltis)
            VoltisZeigen();
        FLayoutStdAnzVoltis = x;
    }
}

void TfrmBasisFensterNoteneingabe::UebungenZeigen()
{
    const int uebungen = Eintrag(QStringLiteral("ANZ_UEB_PFLICHT")).toInt();
    const int voltis = MaxVoltis == 1 ? 1 : Eintrag(QStringLiteral("VOLTIS")).toInt();
    // 45 pixels per exercise plus 105 fixed: six exercises give 375.
    if (QWidget* links = Control(QStringLiteral("pnlPflichtLinks")))
        links->setFixedWidth(uebungen * 45 + 105);
    if (QWidget* links = Control(QStringLiteral("pnlSummeLinks")))
        links->setFixedWidth(uebungen * 45 + 105);
    for (int e = 1; e <= MaxUebungen; ++e) {
        // A cell needs both its exercise and its vaulter. VoltisZeigen applies the same condition,
        // so the result does not depend on which of the two ran last.
        for (int v = 1; v <= MaxVoltis; ++v)
            zelle(Control(QStringLiteral("dbedStdN%1%2").arg(e).arg(v)), e <= uebungen && v <= voltis);
        zelle(Control(QStringLiteral("lblStdPflicht%1").arg(e)), e <= uebungen);
        zelle(Control(QStringLiteral("lblStdSumme%1").arg(e)), e <= uebungen);
        zelle(Control(QStringLiteral("lblStdDiv%1").arg(e)), e <= uebungen);
    }
}

void TfrmBasisFensterNoteneingabe::VoltisZeigen()
{
    const int voltis = Eintrag(QStringLiteral("VOLTIS")).toInt();
    const int uebungen = Eintrag(QStringLiteral("ANZ_UEB_PFLICHT")).toInt();
    if (QWidget* main = Control(QStringLiteral("pnlPflichtMain"))) {
        // 21 pixels per vaulter plus 49 fixed: six vaulters give 175. The same height is kept in
        // the property tag.
        main->setFixedHeight(voltis * 21 + 49);
        main->setProperty("tag", voltis * 21 + 49);
    }
    for (int v = 1; v <= MaxVoltis; ++v) {
        for (int e = 1; e <= MaxUebungen; ++e)
            zelle(Control(QStringLiteral("dbedStdN%1%2").arg(e).arg(v)), e <= uebungen && v <= voltis);
        zelle(Control(QStringLiteral("lblStdVolti%1").arg(v)), v <= voltis);
        zelle(Control(QStringLiteral("lblSummePflicht%1").arg(v)), v <= voltis);
    }
}

void TfrmBasisFensterNoteneingabe::UebungenZeigenSpezial()
{
    const int uebungen = Eintrag(QStringLiteral("ANZ_UEB_PFLICHT")).toInt();
    const int voltis = MaxVoltis == 1 ? 1 : Eintrag(QStringLiteral("VOLTIS")).toInt();
    for (int e = 1; e <= MaxUebungen; ++e) {
        for (int v = 1; v <= MaxVoltis; ++v)
            zelle(Control(QStringLiteral("dbedN%1%2").arg(e).arg(v)), e <= uebungen && v <= voltis);
        zelle(Control(QStringLiteral("dblblPflicht%1").arg(e)), e <= uebungen);
        // The sum labels are looked for only in windows for more than one vaulter.
        if (MaxVoltis > 1)
            zelle(Control(QStringLiteral("dblblSumme%1").arg(e)), e <= uebungen);
    }
}

void TfrmBasisFensterNoteneingabe::VoltisZeigenSpezial()
{
    const int uebungen = Eintrag(QStringLiteral("ANZ_UEB_PFLICHT")).toInt();
    const int voltis = Eintrag(QStringLiteral("VOLTIS")).toInt();
    for (int v = 1; v <= MaxVoltis; ++v)
        for (int e = 1; e <= MaxUebungen; ++e)
            zelle(Control(QStringLiteral("dbedN%1%2").arg(e).arg(v)), e <= uebungen && v <= voltis);
}

void TfrmBasisFensterNoteneingabe::PanelsAnpassen()
{
    if (auto* l = qobject_cast<QLabel*>(Control(QStringLiteral("lblPflicht"))))
        l->setText(NoteneingabeLayout::PflichtLabel(Eintrag(QStringLiteral("PFLICHT_FAKTOR")).toDouble()));
}

// --- Activation and closing ---

void TfrmBasisFensterNoteneingabe::FormActivate()
{
    TfrmBasisFensterData::FormActivate();
    m_ausgabe->Aktivieren();
    m_pnlErgebnis->setVisible(IstNormalOderAnsage());
    // The input the scorer was in keeps the focus (a message box over the window ends also
    // makes it active again); otherwise the panel's first input takes it.
    QWidget* zuletzt = focusWidget();
    if (m_erstellt && m_dsRNoten && (!zuletzt || !Eingaben().contains(zuletzt)))
        FokusInsPanel();
    StatusTextSetzen();
}

void TfrmBasisFensterNoteneingabe::BerichtDaten()
{
    TfrmBasisFensterData::BerichtDaten();
    m_ausgabe->WertnotenBerichtDaten(report());
}

void TfrmBasisFensterNoteneingabe::FormDeactivate()
{
    // Skipped while a layout update or the closing is under way, since both set this flag; closing
    // thus does not start a second save from here.
    if (m_erstellt && !blKeineLayoutAnpassungen)
        UserAction([this] { SpeichernPruefen(false); });
    FormsHost::current().StatusTextReset(1);
}

bool TfrmBasisFensterNoteneingabe::FormClose()
{
    // Set before the base class closes, so that signals from that step change no layout. If
    // closing is refused the window lives on and needs its layout updates again, so the flag is
    // cleared.
    blKeineLayoutAnpassungen = true;
    const bool ok = TfrmBasisFensterData::FormClose();
    if (!ok)
        blKeineLayoutAnpassungen = false;
    FormsHost::current().StatusTextReset(1);
    return ok;
}
