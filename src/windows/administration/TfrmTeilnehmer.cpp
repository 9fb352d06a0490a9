/*
 * Runs the participant window: a master list from qry() with one row per participant and entry,
 * and two detail sets, competition entries and championship rows, that follow its ID. The
 * constructor wires SQL, events, commands and layout, while the page and grid of a kind are built
 * when first needed and share the array m_seiten. Opening the list may bring just its top rows;
 * qryAfterOpen then starts a background read whose result a timer hands over in the GUI thread.
 * Edits pass through SpeichernPruefen, the detail posts and CommitAndRefresh. Changed fees stay
 * uncommitted on the same transaction until the participant row is saved or cancelled.
 */
#include "windows/administration/TfrmTeilnehmer.h"

#include "administration/NenngeldListen.h"
#include "administration/TeilnehmerDruck.h"
#include "common/CommonRoutines.h"
#include "data/Transaction.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FbQuerySource.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/Report.h"
#include "windows/administration/TeilnehmerAufstellung.h"
#include "windows/administration/TeilnehmerKopf.h"
#include "windows/administration/TeilnehmerMeisterschaften.h"
#include "windows/administration/TeilnehmerPruefungen.h"
#include "windows/administration/TeilnehmerQuittung.h"
#include "windows/administration/TfrmKasse.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
const QString fID = QStringLiteral("ID");
const QString fPR_ID = QStringLiteral("PR_ID");
// RowID and NochZuZahlen are computed per row by the constructor's addCalculatedField calls; they
// are not read from the query.
const QString fRowID = QStringLiteral("RowID");
const QString fOffen = QStringLiteral("NochZuZahlen");
const QString fZuZahlen = QStringLiteral("ZUZAHLEN");
const QString fGezahlt = QStringLiteral("GEZAHLT");
const QString fLK = QStringLiteral("LK");
const QString fGruppe = QStringLiteral("GRUPPE");
const QString fFN = QStringLiteral("FN_NUMMER");
const QString fFN2 = QStringLiteral("FN_NUMMER2");
const QString fEmail = QStringLiteral("EMAIL");

// Hints for the user, handed to setTips. They quote captions such as "Prüfung aktivieren" word for
// word, so a caption changed in the interface has to be changed here as well.
const QStringList kTipps{
    QStringLiteral(
        "Wenn Sie einen Teilnehmer anlegen möchten, müssen Sie zuerst ganz links oben auf \"... "
        "einfügen\" klicken. Als nächstes geben Sie links die Daten ein, die für alle Prüfungen gelten "
        "würden. Anschließend wählen Sie in der Mitte die Prüfung. Die Bezeichnung steht für Prüfung / "
        "Durchgang. Klicken Sie auf \"Prüfung aktivieren\". Jetzt geben Sie hier die "
        "prüfungsspezifischen Daten ein."),
    QStringLiteral(
        "Wenn Sie neben \"Zu zahlen\" auf Details klicken, können Sie einzelne Posten bearbeiten. Die "
        "Liste der verfügbaren Posten können Sie unter \"Datei / Kassenvorbereitung\" bearbeiten."),
    QStringLiteral("Über \"Quittung drucken\" erhalten Sie einen Ausdruck der Kassen-Positionen."),
    QStringLiteral("Die FN-Nr. finden Sie jeweils auf dem Nennungsscheck."),
    QStringLiteral(
        "Wenn Sie die Daten für eine Prüfung bearbeiten wollen, achten Sie immer darauf, dass Sie die "
        "richtige Prüfung ausgewählt haben."),
    QStringLiteral(
        "Wenn Sie einen Teilnehmer versehentlich in der falschen Prüfung aktiviert haben, aktiveren Sie "
        "zunächst die richtige Prüfung und deaktivieren Sie dann erst die falsche Prüfung. So werden die "
        "Daten aus der falschen Prüfung bei der Aktivierung der richtigen Prüfung übernommen."),
    QStringLiteral(
        "Wenn Sie bei einer Gruppe die Positionen der Voltigierer ändern wollen, können Sie dies entweder "
        "per Drag&Drop durchführen oder Sie geben vor den Namen die richtige Reihenfolge ein und klicken "
        "dann auf \"Sortieren\". Mit \"Formular für Pos.\" können Sie ein Formular drucken, dass Sie an "
        "der Meldestelle dem Teilnehmer geben können. Er kann dort dann die Reihenfolge eintragen und Sie "
        "können es schnell übernehmen."),
    QStringLiteral(
        "Der \"Status\" ist wichtig für Auswertungen. Zudem werden für Rangfolgen nur solche Teilnehmer "
        "berücksichtigt, deren Status auf \"nicht ausgeschieden\" steht. Wenn somit ein Teilnehmer die "
        "Prüfung nicht regulär beendet, sollte Sie ihn in der Prüfung nicht deaktivieren, sondern den "
        "Status verändern."),
    QStringLiteral("Das Feld \"Gemeldet\" sehen Sie im Fenster für den Bewertungsbogenvordruck und können so "
                   "erkennen, ob die Daten schon geprüft sind."),
    QStringLiteral(
        "Um ein Pferd auszuwählen, können Sie eine Liste aufklappen, die Sie beliebig sortieren können. "
        "Sie können dort auch suchen, indem Sie einfach anfangen, den Namen zu tippen."),
    QStringLiteral(
        "Um ein neues Pferd anzulegen, klicken Sie bitte auf das Plus-Zeichen neben dem Pferd. "
        "Alternativ können Sie auch auf \"Einfg\" klicken, wenn Sie im Feld für das Pferd sind. Geben Sie "
        "bitte immer die Eintragungsnummer des Pferds (siehe Aufkleber) ein. Andernfalls droht Ihnen als "
        "Veranstalter eine Strafe von der FN und dem Teilnehmer eine Sperre."),
    QStringLiteral(
        "Wenn Sie eine Meisterschaft veranstalten, können Sie mittig statt \"Prüfungen\" auch "
        "\"Meisterschaften\" auswählen. Dort können Sie den Teilnehmer für die Meisterschaft aktivieren "
        "und ggfs. Vornoten eingeben.")};

// The window's short-cuts come before a field's own keys: a text field takes Ctrl+A, Ctrl+E and
// the like for its editing, but in this window they are its commands ("Prüfung aktivieren",
// "Einzelvoltigierer"), which work wherever the focus is.
class FensterTastenZuerst : public QObject {
public:
    // The window is both the parent and the scope of the filter: it is deleted together with the
    // window, so nothing has to remove it from the application by hand.
    explicit FensterTastenZuerst(QWidget* fenster) : QObject(fenster), m_fenster(fenster)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // As a filter on the application object this sees the events of all its widgets, so the
        // cheap type test comes first. Qt sends ShortcutOverride to the focused widget before it
        // looks for a short-cut; a widget that accepts it keeps the key as input.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // isAncestorOf does not reach across window borders, so keys typed in a dialog opened from
        // here keep their usual meaning although the dialog has this window as parent.
        if (!w || !m_fenster->isAncestorOf(w))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without Ctrl or Alt are left to the field first. Escape and Insert are short-cuts
        // of this window too, but a field or an open drop-down list may need them for itself.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QKeySequence taste(key->keyCombination());
        // This finds just the actions added with addAction to the window, not those that are
        // merely in the menu. A disabled action does not claim its key, so the field may still use
        // it.
        for (const QAction* a : m_fenster->actions()) {
            if (a->isEnabled() && a->shortcuts().contains(taste)) {
                // Not taken by the field: the short-cut map gives the key to the command.
                event->ignore();
                // Returning true keeps the event from the field, which would otherwise accept it
                // again.
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_fenster;
};
} // namespace

// The order of the steps counts: the record sets are set up first, then the parts that receive
// pointers to them, then tabs, page and first row, whose display calls those parts without a null
// test.
TfrmTeilnehmer::TfrmTeilnehmer(QWidget* parent, TeilnehmerUmgebung umgebung,
                               std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3PageControl(parent, DataJob::Teilnehmer, WindowKind::Participants,
                                       std::move(transaction)),
      m_umgebung(std::move(umgebung)), m_quittung(std::make_unique<TeilnehmerQuittung>(*this)),
      m_qryDetail(new RecordSet(FBTransaction(), this)), m_qryMDetail(new RecordSet(FBTransaction(), this))
{
    // These four callbacks are required. Auswaehlen and ImHintergrundLesen may be empty; the code
    // tests them where it uses them and does without the feature.
    if (!m_umgebung.Optionen || !m_umgebung.Vereinsliste || !m_umgebung.IstAnsage || !m_umgebung.Ausfuehrung)
        throw std::invalid_argument("TfrmTeilnehmer: incomplete environment");
    // Read once for the life of the window. The list's SQL, its writable columns, the proposed
    // start number, the pair swap and the printout follow this copy, so they agree with each
    // other.
    m_optionen = m_umgebung.Optionen();
    const bool proPruefung = m_optionen.StartnummerProPruefung;
    // A std::future gives no notice when it is ready, so this timer looks at it every 5 ms. It
    // fires in the GUI thread, where the record set and the grids may be changed.
    m_tiRest.setObjectName(QStringLiteral("tiRest"));
    m_tiRest.setInterval(5);
    connect(&m_tiRest, &QTimer::timeout, this, [this] { RestUebernehmen(); });
    setObjectName(QStringLiteral("frmTeilnehmer"));
    setWindowTitle(QStringLiteral("Teilnehmerdaten"));
    setTips(kTipps);
    MitDrucken = true;
    MitSeitenvorschau = true;
    MitDesigner = true;
    MitExport = false;
    // Keeps qryAfterScroll quiet while the window is being put together. The flag is cleared after
    // FormCreate, and one explicit call then shows the first row.
    NoAfterScroll = true;

    // The participant list: one row per participant and entry.
    RecordSet* q = qry();
    q->setSql(TeilnehmerDaten::SqlListe(proPruefung));
    q->setUpdatingTable(QStringLiteral("DATEN"));
    // ID names the row of DATEN to be written, but it is not unique in the list: a participant
    // with three entries has three rows with the same ID. The calculated RowID below tells them
    // apart.
    q->setKeyFields(fID);
    q->setKeyGenerator(QStringLiteral("GEN_DATENID"));
    // The generator may stand on a key or federation number the import wrote.
    q->setKeyQuery(QStringLiteral("SELECT OID FROM NEUE_DATEN_ID"));
    q->setUpdateColumns(TeilnehmerDaten::Spalten(proPruefung));
    // By participant, a participant's entries by competition: the grid keeps this order among
    // rows it sorts alike, whether it holds the list's first rows or all of them.
    q->setIndexFieldNames(QStringLiteral("ID;PR_ID"));
    q->fieldDef(fID, QMetaType::LongLong);
    q->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int).setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(fZuZahlen, QMetaType::Double).setCurrency();
    q->fieldDef(fGezahlt, QMetaType::Double).setCurrency();
    q->fieldDef(fLK).setSize(6);
    q->addCalculatedField(fOffen, QMetaType::Double, [](const RecordSet& s) {
         return QVariant(NenngeldListen::NochZuZahlen(s.value(fZuZahlen), s.value(fGezahlt)).toDouble());
     }).setCurrency();
    // Participant 12 in competition 5 gets "12.5", and a participant without an entry gets "12."
    // with the point kept. Locate relies on this form when it cuts the key at the point.
    q->addCalculatedField(fRowID, QMetaType::QString, [](const RecordSet& s) {
        const QVariant pr = s.value(fPR_ID);
        return QVariant(s.value(fID).toString() + QLatin1Char('.') +
                        (pr.isNull() ? QString() : pr.toString()));
    });
    // NeuerTeilnehmer sets m_neuLaeuft and calls insert() itself, which comes through here a
    // second time and is let pass. The request that came first is then aborted, so one row is
    // added and not two.
    q->events.beforeInsert = [this] {
        // Every insert request becomes "new participant".
        if (m_neuLaeuft)
            return;
        NeuerTeilnehmer();
        throw AbortOperation();
    };
    q->events.afterInsert = [this] { qryAfterInsert(); };
    q->events.beforeEdit = [this] { qryBeforeEdit(); };

    // The entries of the current participant; the line-up belongs to them.
    m_qryDetail->setObjectName(QStringLiteral("qryDetail"));
    m_qryDetail->setSql(Eintraege::SqlDetail);
    m_qryDetail->setUpdatingTable(QStringLiteral("NOTEN"));
    m_qryDetail->setKeyFields(QStringLiteral("DATEN_ID;PRUEFUNG_ID"));
    QStringList detailColumns{
        QStringLiteral("DATEN_ID"),         QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PFERDE_ID"),
        QStringLiteral("LONGENFUEHRER_ID"), QStringLiteral("STARTNR"),     QStringLiteral("VOLTIS"),
        QStringLiteral("GEMELDET"),         QStringLiteral("STATUS_ID"),   QStringLiteral("STATUS")};
    // Positions count from 1, and each adds four columns. A column left out here would be missing
    // from the columns written when the line-up is saved.
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        detailColumns << GruppenAufstellung::SpalteName(i) << GruppenAufstellung::SpalteVorname(i)
                      << GruppenAufstellung::SpalteJahrgang(i) << GruppenAufstellung::SpalteFnNummer(i);
    m_qryDetail->setUpdateColumns(detailColumns);
    m_qryDetail->setLockMode(RecordSet::LockMode::Immediate);
    // The link is the participant, not the competition, so the current detail row can be another
    // entry than the one the list row stands for. EintragAktuell compares the two.
    m_qryDetail->setMaster(q, {{fID, fID}});
    m_qryDetail->events.beforeEdit = [this] {
        if (Ansage())
            throw AbortOperation();
        // Fee rows of an unsaved participant go to the database only with the participant.
        if (m_gebuehrenGeaendert && qry()->isEditing())
            qry()->post();
    };
    m_qryDetail->events.afterEdit = [this] { m_pruefungenTeil->VorDemBearbeiten(); };
    m_qryDetail->events.beforePost = [this] { qryDetailBeforePost(); };
    m_qryDetail->events.afterPost = [this] { qryDetailAfterPost(); };
    // The person sees the database error here, and the failed operation ends with Abort.
    m_qryDetail->events.onError = [](const DatabaseError& e, RecordSet::Operation) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        return RecordSet::ErrorAction::Abort;
    };
    RegisterQuery(m_qryDetail, FDetailQueries);

    // The participant's championship rows; the window writes only the pre-scores, the
    // championship calculation the results.
    m_qryMDetail->setObjectName(QStringLiteral("qryMDetail"));
    m_qryMDetail->setSql(Eintraege::SqlMDetail);
    m_qryMDetail->setUpdatingTable(QStringLiteral("MEISTERSCHAFTENDETAIL"));
    m_qryMDetail->setKeyFields(QStringLiteral("DATEN_ID;MEISTERSCHAFTEN_ID"));
    m_qryMDetail->setUpdateColumns({QStringLiteral("VORNOTE1"), QStringLiteral("VORNOTE2")});
    m_qryMDetail->setLockMode(RecordSet::LockMode::Immediate);
    for (const char* f : {"VORNOTE1", "VORNOTE2"})
        m_qryMDetail->fieldDef(QLatin1String(f), QMetaType::Double).setDisplayFormat(QStringLiteral("0.000"));
    m_qryMDetail->setMaster(q, {{fID, fID}});
    m_qryMDetail->events.beforeEdit = [this] {
        if (Ansage())
            throw AbortOperation();
    };
    m_qryMDetail->events.afterPost = [this] { DoSave = true; };
    m_qryMDetail->events.onError = [](const DatabaseError& e, RecordSet::Operation) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        return RecordSet::ErrorAction::Abort;
    };
    RegisterQuery(m_qryMDetail, FDetailQueries);
    // The entries part comes last because it takes a reference to the line-up part. The parts must
    // stand before SeiteBauen and qryAfterScroll run, since both call them untested.
    m_kopfTeil = new TeilnehmerKopf(*this, m_seiten);
    m_meisterschaftsTeil = new TeilnehmerMeisterschaften(*this, m_seiten, m_qryMDetail);
    m_aufstellungTeil = new TeilnehmerAufstellung(*this, m_qryDetail);
    m_pruefungenTeil = new TeilnehmerPruefungen(*this, m_seiten, m_qryDetail, *m_aufstellungTeil);

    // The pop-up menu after the kind items.
    ppm()->addSeparator();
    // Makes a menu item whose command is a method of this window. The action is added to the
    // window as well as to the menu: with this context its short-cut then works from the window's
    // child widgets, and FensterTastenZuerst finds it among the window's actions.
    auto item = [this](const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = ppm()->addAction(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this,
                [this, slot] { UserAction([this, slot] { (this->*slot)(); }); });
        return a;
    };
    m_miNeu = item(QStringLiteral("Neuer Teilnehmer"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                   &TfrmTeilnehmer::NeuerTeilnehmer);
    m_miAbbruch = item(QStringLiteral("Abbruch"), QKeySequence(Qt::Key_Escape), &TfrmTeilnehmer::Abbrechen);
    m_miLoeschen = ppm()->addAction(QStringLiteral("Teilnehmer löschen"));
    m_miLoeschen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_miLoeschen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_miLoeschen);
    connect(m_miLoeschen, &QAction::triggered, this, [this] {
        UserAction([this] {
            if (m_miAbbruch->isEnabled())
                Abbrechen();
            else
                TeilnehmerLoeschen();
        });
    });
    // Saves before leaving the row. SpeichernPruefen first stores the focused field, so a value
    // just typed is not lost when the key is pressed without leaving the field. The lambda is
    // copied into both connections because it goes out of scope with the constructor.
    auto move = [this](bool forward) {
        SpeichernPruefen(true);
        if (forward)
            qry()->next();
        else
            qry()->prior();
    };
    m_miVorheriger = ppm()->addAction(QStringLiteral("Vorheriger Teilnehmer"));
    m_miNaechster = ppm()->addAction(QStringLiteral("Nächster Teilnehmer"));
    m_miVorheriger->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    m_miNaechster->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    for (QAction* a : {m_miVorheriger, m_miNaechster}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(m_miVorheriger, &QAction::triggered, this, [move] { UserAction([move] { move(false); }); });
    connect(m_miNaechster, &QAction::triggered, this, [move] { UserAction([move] { move(true); }); });
    // While the horse or lunger field has the focus, Ins, Ctrl+Ins and Ctrl+N add one there.
    const QList<QKeySequence> neuTasten{QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                                        QKeySequence(Qt::CTRL | Qt::Key_N)};
    m_miNeuesPferd = ppm()->addAction(QStringLiteral("Neues Pferd"));
    m_miNeueLonge = ppm()->addAction(QStringLiteral("Neue(r) Longenführer(in)"));
    for (QAction* a : {m_miNeuesPferd, m_miNeueLonge}) {
        a->setShortcuts(neuTasten);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Off until the focus enters the matching field; the focusChanged handler below switches
        // it on.
        a->setEnabled(false);
        addAction(a);
    }
    connect(m_miNeuesPferd, &QAction::triggered, this, [this] { UserAction([this] { NeuesPferd(); }); });
    connect(m_miNeueLonge, &QAction::triggered, this, [this] { UserAction([this] { NeueLonge(); }); });
    m_miAktivieren = item(QStringLiteral("Prüfung aktivieren"), QKeySequence(Qt::CTRL | Qt::Key_A),
                          &TfrmTeilnehmer::PruefungAktivieren);
    new FensterTastenZuerst(this);
    // Ctrl+Ins is a short-cut of three actions, and Qt triggers none of them while several enabled
    // ones match. The focus therefore decides: the horse field can enable m_miNeuesPferd, the
    // lunger field m_miNeueLonge, and m_miNeu is on just outside both.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The fields are null until the page of the kind is built, hence the tests. In an editable
        // combo box the focus sits in the inner line edit, so descendants of the box count as
        // well.
        const Seite& s = m_seiten[Art() - 1];
        const bool pferd = now && s.cbPferd && (now == s.cbPferd || s.cbPferd->isAncestorOf(now));
        const bool longe = now && s.cbLonge && (now == s.cbLonge || s.cbLonge->isAncestorOf(now));
        const bool auswahl = static_cast<bool>(m_umgebung.Auswaehlen) && !Ansage();
        m_miNeuesPferd->setEnabled(pferd && auswahl && s.cbPferd->isEnabled());
        m_miNeueLonge->setEnabled(longe && auswahl && s.cbLonge->isEnabled());
        m_miNeu->setEnabled(!pferd && !longe && ArtHatPruefungen(Art()) && !Ansage());
    });

    // Layout: the kind pages on the left, the participant grid on the right. A page's controls
    // are made when the page is first shown.
    m_gridStack = new QStackedWidget(this);
    // The user moves the border between the panels and the grid.
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splGrid"));
    splitter->addWidget(pgc());
    splitter->addWidget(m_gridStack);
    // Extra width goes to the grid (factor 1), while the kind pages keep theirs (factor 0).
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    m_gridStack->setMinimumWidth(200);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    // The grids of the other kinds are made when their page is first shown.
    baueGrid(TeilnehmerDaten::Gruppe);
    // CommitAndRefresh uses MyGrid without a null test, so it has to point to a grid from the
    // start. ArtAnwenden later moves it to the grid of the kind shown.
    MyGrid = m_grids[0];
    resize(1400, 760);

    // These two handlers deal just with the beginning of an edit. The way back is left to callers
    // of KnoepfeZuruecksetzen, because one set leaving edit mode does not mean that the other has
    // left it too.
    connect(q, &RecordSet::stateChanged, this, [this] {
        if (qry()->isEditing() || m_qryDetail->isEditing())
            KnoepfeBearbeiten();
    });
    connect(m_qryDetail, &RecordSet::stateChanged, this, [this] {
        if (m_qryDetail->isEditing())
            KnoepfeBearbeiten();
    });
    connect(q, &RecordSet::currentChanged, this, [this] { ZahlungAnzeigen(); });
    connect(q, &RecordSet::rowChanged, this, [this] { ZahlungAnzeigen(); });
    connect(q, &RecordSet::reset, this, [this] { ZahlungAnzeigen(); });
    connect(m_qryDetail, &RecordSet::currentChanged, this,
            [this] { m_pruefungenTeil->KopfnummerAnzeigen(); });
    connect(m_qryDetail, &RecordSet::rowChanged, this, [this] { m_pruefungenTeil->KopfnummerAnzeigen(); });
    connect(m_qryDetail, &RecordSet::reset, this, [this] { m_pruefungenTeil->KopfnummerAnzeigen(); });

    // The tabs exist before the list first shows its row. The horse and lunger lists are read
    // after the first paint (StammdatenSicherstellen).
    PruefungenEinlesen(false);
    MeisterschaftenEinlesen(false);
    SeiteBauen(Art());
    FormCreate();
    NoAfterScroll = false;
    ErsteZeile();
    qryAfterScroll();
    KnoepfeZuruecksetzen();
    // From here on baueGrid itself restores the stored layout, table options and footer of a new
    // grid. The grids made so far get their footer in the loop below.
    m_gridsSpaeter = true;
    for (DataGrid* g : m_grids) {
        if (g)
            g->setFooterVisible(true);
    }
}

TfrmTeilnehmer::~TfrmTeilnehmer()
{
    // A read still running in the background ends before what it was read for goes.
    m_tiRest.stop();
    if (m_rest.valid())
        m_rest.wait();
    // The focus moves while the children are taken down; the kind is gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    // The handlers capture this window and call its parts. They are cleared so that a record set
    // closed or changed during the teardown does not call into objects that are already gone.
    m_qryDetail->events = {};
    m_qryMDetail->events = {};
    qry()->events.beforeInsert = nullptr;
    qry()->events.afterInsert = nullptr;
    qry()->events.beforeEdit = nullptr;
}

// --- Building the pages ---

void TfrmTeilnehmer::SeiteBauen(int art)
{
    // Kinds run from 1 to 3, the array from 0. A set kopf marks a finished page, so the
    // constructor, ArtAnwenden and qryBeforeOpen can ask for the page without checking first; a
    // repeated call returns at once.
    Seite& s = m_seiten[art - 1];
    if (s.kopf)
        return;
    // The widgets have to exist before the status box and the tabs are filled. The steps after
    // that bring the new page to the state of the window, which may already be showing a row or be
    // in the middle of an edit.
    baueSeite(art);
    m_pruefungenTeil->StatusFuellen(s);
    m_pruefungenTeil->TabsFuellen(art);
    m_meisterschaftsTeil->TabsFuellen(art);
    // The new fields follow the state of those made before.
    m_pruefungenTeil->LinksAngleichen();
    m_meisterschaftsTeil->LinksAngleichen();
    if (qry()->isEditing() || DetailsInEdit())
        KnoepfeBearbeiten();
    else
        KnoepfeZuruecksetzen();
    ZahlungAnzeigen();
    m_pruefungenTeil->KopfnummerAnzeigen();
    // Made while its page is in sight (a page change): shown at once, not after the next turn
    // of the event loop, so the focus can go to its fields right away.
    if (s.kopf->parentWidget()->isVisible()) {
        s.kopf->show();
        s.pgcPruefungen->show();
    }
}

void TfrmTeilnehmer::baueSeite(int art)
{
    Seite& s = m_seiten[art - 1];
    // Values other than 1 and 2 lead to the pair page, just as the default branch in baueGrid
    // builds the pair columns.
    QWidget* page = art == 1 ? tsGruppe() : art == 2 ? tsEinzel() : tsDoppel();
    m_kopfTeil->Bauen(art, page);

    // The entries and championships of the participant beside the panel.
    s.pgcPruefungen = new QTabWidget(page);
    s.pgcPruefungen->setObjectName(QStringLiteral("pgcPruefungen_%1").arg(art));
    s.tsPruefungen = new QWidget;
    s.tsPruefungen->setProperty("tag", 0);
    s.tsMeisterschaften = new QWidget;
    s.tsMeisterschaften->setProperty("tag", 1);
    s.pgcPruefungen->addTab(s.tsPruefungen, QStringLiteral("Prüfungen"));
    s.pgcPruefungen->addTab(s.tsMeisterschaften, QStringLiteral("Meisterschaften"));
    m_pruefungenTeil->Bauen(art);
    m_meisterschaftsTeil->Bauen(art);

    auto* h = new QHBoxLayout(page);
    h->addWidget(s.kopf, 0);
    h->addWidget(s.pgcPruefungen, 1);
}

void TfrmTeilnehmer::baueGrid(int art)
{
    // One grid per kind, all of them on the same record set. As with SeiteBauen, a second call for
    // the same kind does nothing.
    if (m_grids[art - 1])
        return;
    // The name becomes part of the key under which the grid's layout is looked up, so a renamed
    // view no longer finds the layout stored for it.
    static const char* const viewNamen[] = {"viewGruppe", "viewEinzel", "viewDoppel"};
    auto* g = new DataGrid(qry(), QLatin1String(viewNamen[art - 1]), m_gridStack);
    g->setObjectName(QStringLiteral("grd_%1").arg(art));
    const QStringList geld{fZuZahlen, fGezahlt, fOffen};
    const QStringList kontakt{QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"),
                              QStringLiteral("TELEFON"), fEmail};
    QStringList cols{QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG")};
    // These columns are created but start out of sight. Names that the kind does not have are
    // simply not met in the loop below: fFN2 stands here for groups too, although their columns
    // hold just fFN.
    QStringList hidden{QStringLiteral("DURCHGANG"), QStringLiteral("KOPFNUMMER"),
                       QStringLiteral("LANDESVERBAND"), QStringLiteral("BEMERKUNG")};
    hidden << kontakt << fFN << fFN2;
    switch (art) {
    case TeilnehmerDaten::Gruppe:
        cols << fGruppe << QStringLiteral("VEREIN") << fLK << QStringLiteral("LONGE")
             << QStringLiteral("PFERD") << QStringLiteral("KOPFNUMMER") << geld << fFN;
        break;
    case TeilnehmerDaten::Einzel:
        cols << QStringLiteral("NAME") << QStringLiteral("VORNAME") << QStringLiteral("VEREIN")
             << QStringLiteral("GEBJAHR") << QStringLiteral("GESCHLECHT") << QStringLiteral("STARTNR") << fLK
             << geld << QStringLiteral("LONGE") << QStringLiteral("PFERD") << QStringLiteral("KOPFNUMMER")
             << fFN;
        break;
    default:
        cols << QStringLiteral("NAME") << QStringLiteral("NAME2") << QStringLiteral("VORNAME")
             << QStringLiteral("VORNAME2") << QStringLiteral("VEREIN") << QStringLiteral("VEREIN2")
             << QStringLiteral("STARTNR") << fLK << geld << QStringLiteral("LONGE") << QStringLiteral("PFERD")
             << QStringLiteral("KOPFNUMMER") << fFN << fFN2;
        hidden << QStringLiteral("VEREIN2");
        break;
    }
    cols << kontakt << QStringLiteral("LANDESVERBAND") << QStringLiteral("BEMERKUNG")
         << QStringLiteral("STATUS");
    g->setColumns(cols);
    for (int c = 0; c < cols.size(); ++c)
        g->view()->setColumnHidden(c, hidden.contains(cols[c]));
    // The grid is for choosing and sorting; values are changed in the fields of the panel beside
    // it.
    g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter notice when the focus enters the grid, which saves what is open in the
    // panel.
    g->view()->installEventFilter(this);
    ContextTabelleFolgt(g->view());
    // By competition number, then by group or name and first name; also after the list is read
    // again.
    if (art == TeilnehmerDaten::Gruppe)
        g->sortBy(QStringList{QStringLiteral("NUMMER"), fGruppe});
    else
        g->sortBy(QStringList{QStringLiteral("NUMMER"), QStringLiteral("NAME"), QStringLiteral("VORNAME")});
    m_grids[art - 1] = g;
    m_gridStack->addWidget(g);
    if (m_gridsSpaeter) {
        // Made after the window's settings were read: its stored layout and the table options now.
        g->restoreLayout(cxPropStore().key() + QLatin1Char('/') + g->viewName());
        ApplyTableOptions(g->view());
        g->setFooterVisible(true);
    }
}

// --- Kind ---

void TfrmTeilnehmer::ArtAnwenden()
{
    // Turns the window to the current kind. Page and grid are made before they are used: until the
    // first visit m_grids holds null for the kind, and MyGrid must not become null.
    const int art = Art();
    SeiteBauen(art);
    baueGrid(art);
    m_gridStack->setCurrentWidget(m_grids[art - 1]);
    MyGrid = m_grids[art - 1];
    RecordSet* q = qry();
    // Column captions of the grid of the kind.
    const QList<QPair<QString, QString>> labels{
        {QStringLiteral("NUMMER"), QStringLiteral("Prüfungsnr.")},
        {QStringLiteral("DURCHGANG"), QStringLiteral("Durchgang")},
        {fGruppe, QStringLiteral("Gruppe")},
        {QStringLiteral("VEREIN"), QStringLiteral("Verein")},
        {QStringLiteral("VEREIN2"), QStringLiteral("Verein (2. Voltigierer)")},
        {QStringLiteral("NAME"), QStringLiteral("Name")},
        {QStringLiteral("VORNAME"), QStringLiteral("Vorname")},
        {QStringLiteral("NAME2"), QStringLiteral("Name (2. Voltigierer)")},
        {QStringLiteral("VORNAME2"), QStringLiteral("Vorname (2. Voltigierer)")},
        {QStringLiteral("GEBJAHR"), QStringLiteral("Jahrgang")},
        {QStringLiteral("GESCHLECHT"), QStringLiteral("Damen / Herren")},
        {QStringLiteral("STARTNR"), QStringLiteral("Startnr.")},
        {fLK, QStringLiteral("Klasse")},
        {QStringLiteral("LONGE"), QStringLiteral("Longe")},
        {QStringLiteral("PFERD"), QStringLiteral("Pferd")},
        {QStringLiteral("KOPFNUMMER"), QStringLiteral("Kopfnr.")},
        {fZuZahlen, QStringLiteral("Zu zahlen")},
        {fGezahlt, QStringLiteral("Bereits gezahlt")},
        {fOffen, QStringLiteral("Noch zu zahlen")},
        {fFN, art == TeilnehmerDaten::Gruppe ? QStringLiteral("FN-Nr.") : QStringLiteral("Personennr.")},
        {fFN2, QStringLiteral("Personennr. (2. Voltigierer)")},
        {QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("Ansprechpartner")},
        {QStringLiteral("HANDY"), QStringLiteral("Handy")},
        {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
        {fEmail, QStringLiteral("E-Mail")},
        {QStringLiteral("LANDESVERBAND"), QStringLiteral("Landesverband")},
        {QStringLiteral("BEMERKUNG"), QStringLiteral("Bemerkung")},
        {QStringLiteral("STATUS"), QStringLiteral("Status")}};
    // The three grids share one record set and therefore one set of captions. fFN reads "FN-Nr."
    // for groups and "Personennr." otherwise, which is why the captions are set again at each
    // change of kind.
    for (const auto& [field, label] : labels)
        q->fieldDef(field).setDisplayLabel(label);
    // The participant list of the kind, and the fields its designer offers under their names.
    ReportFileName = AppPath() + TeilnehmerDruck::Vorlage(art);
    QList<QPair<QString, QString>> angeboten;
    for (const TeilnehmerDruck::Feld& f : TeilnehmerDruck::Felder(art)) {
        if (f.angeboten)
            angeboten << qMakePair(f.name, f.anzeige);
    }
    report().setOfferedFields(QStringLiteral("Teilnehmerdaten"), angeboten);
    // The heads show the new captions (and the columns make room for them).
    if (MyGrid && MyGrid->model()->columnCount() > 0)
        emit MyGrid->model()->headerDataChanged(Qt::Horizontal, 0, MyGrid->model()->columnCount() - 1);
    TfrmBasisFensterData3PageControl::ArtAnwenden();
}

// --- Row set-up and buttons ---

bool TfrmTeilnehmer::EintragAktuell() const
{
    // Tells whether the current detail row is the entry that the list row stands for.
    if (!m_qryDetail->isOpen() || m_qryDetail->isEmpty() || !qry()->isOpen() || qry()->isEmpty())
        return false;
    // A participant without an entry has a null here. It is tested separately because toInt()
    // would turn it into 0 and compare it like a real competition.
    const QVariant pr = qry()->value(fPR_ID);
    return !pr.isNull() && m_qryDetail->value(QStringLiteral("PRUEFUNG_ID")).toInt() == pr.toInt();
}

void TfrmTeilnehmer::qryAfterScroll()
{
    if (NoAfterScroll)
        return;
    // Rows alone are not enough: with recNo() below 0 none of them is current. The parts are then
    // told that there is no row to show.
    const bool zeilen = qry()->isOpen() && !qry()->isEmpty() && qry()->recNo() >= 0;
    m_pruefungenTeil->ZeileAnzeigen(zeilen);
    m_meisterschaftsTeil->ZeileAnzeigen(zeilen);
    m_aufstellungTeil->ZeileGewechselt();
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::ZahlungAnzeigen()
{
    const bool row = qry()->isOpen() && !qry()->isEmpty() && qry()->recNo() >= 0;
    const QString gender = row ? qry()->value(QStringLiteral("GESCHLECHT")).toString() : QString();
    // The pages already built are all updated, not just the one in sight, so a page that comes
    // into view later does not show the figures of an earlier row.
    for (Seite& s : m_seiten) {
        if (!s.kopf)
            continue;
        m_quittung->Anzeigen(s);
        // "H" selects index 1 and an empty value -1, which is no choice. Other values select index
        // 0, among them the "D" that qryAfterInsert writes for a new single vaulter.
        if (s.cbGeschlecht)
            s.cbGeschlecht->setCurrentIndex(gender == QLatin1String("H") ? 1 : gender.isEmpty() ? -1 : 0);
    }
}

void TfrmTeilnehmer::KnoepfeZuruecksetzen()
{
    // Sets the buttons for the state without an open edit: cancel is hidden, and delete needs a
    // row. KnoepfeBearbeiten is the counterpart once an edit begins.
    const bool rows = qry()->isOpen() && !qry()->isEmpty();
    const bool ansage = Ansage();
    // Pages not yet built have no buttons and are skipped; SeiteBauen runs this method, or its
    // counterpart, once it has made them. btnTausch can be null even on a built page.
    for (int art = 1; art <= 3; ++art) {
        Seite& s = m_seiten[art - 1];
        if (!s.kopf)
            continue;
        s.btnLoeschen->setEnabled(rows && !ansage);
        s.btnNeu->setEnabled(ArtHatPruefungen(art) && !ansage);
        s.btnAbbrechen->setVisible(false);
        // At the announcer's workplace nothing may change, fees and the pair swap included.
        s.btnDetails->setEnabled(rows && !ansage);
        if (s.btnTausch)
            s.btnTausch->setEnabled(rows && !ansage);
    }
    m_miLoeschen->setEnabled(rows && !ansage);
    m_miAbbruch->setEnabled(false);
    m_miNeu->setEnabled(ArtHatPruefungen(Art()) && !ansage);
}

void TfrmTeilnehmer::KnoepfeBearbeiten()
{
    // Deleting is blocked while an edit is open and cancelling offered instead, on the pages and
    // in the menu alike, so that a short-cut cannot do what the button refuses.
    m_miAbbruch->setEnabled(true);
    m_miLoeschen->setEnabled(false);
    for (Seite& s : m_seiten) {
        if (!s.kopf)
            continue;
        s.btnAbbrechen->setVisible(true);
        s.btnLoeschen->setEnabled(false);
    }
}

void TfrmTeilnehmer::PruefungenZaehlen()
{
    // Records whether a kind has a competition, not how many. Clearing first lets a kind drop out
    // when its last competition has been removed.
    m_artHatPruefungen.clear();
    for (const Eintraege::Pruefung& p : m_pruefungenTeil->Liste())
        m_artHatPruefungen.insert(p.art, true);
}

void TfrmTeilnehmer::JobErhalten(int job)
{
    TfrmBasisFensterData3PageControl::JobErhalten(job);
    // While an edit is open the lists are read again, but the current row is not shown anew
    // (blMitUpdate is false), so the panels are not refilled under the person typing.
    const bool bearbeitet = qry()->isEditing() || DetailsInEdit();
    if (job == DataJob::Pruefungen) {
        PruefungenEinlesen(!bearbeitet);
        // A kind may have gained its first competition or lost its last one, so the tabs are
        // enabled afresh.
        FormShow();
    }
    else if (job == DataJob::Meisterschaften)
        MeisterschaftenEinlesen(!bearbeitet);
    else if (job == DataJob::Pferde || job == DataJob::Longenfuehrer)
        m_pruefungenTeil->StammdatenEinlesen();
}

void TfrmTeilnehmer::showEvent(QShowEvent* event)
{
    TfrmBasisFensterData3PageControl::showEvent(event);
    // Qt sends a show event again when a hidden or minimised window comes back. The choice of the
    // first usable tab is made once, so later events leave the chosen page alone.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmTeilnehmer::FormShow()
{
    // Tab index and kind differ by one: tab 0 is kind 1.
    for (int art = 1; art <= 3; ++art)
        pgc()->setTabEnabled(art - 1, ArtHatPruefungen(art));
    // If the current tab is now disabled, the first enabled one takes over. With competitions for
    // kind 2 alone, tab 0 is off and the loop stops at i = 1. If no kind has a competition, the
    // current tab stays.
    if (!pgc()->isTabEnabled(pgc()->currentIndex())) {
        for (int i = 0; i < 3; ++i) {
            if (pgc()->isTabEnabled(i)) {
                pgc()->setCurrentIndex(i);
                break;
            }
        }
    }
    KnoepfeZuruecksetzen();
}

// --- New, save, cancel, delete ---

void TfrmTeilnehmer::NeuerTeilnehmer()
{
    if (Ansage() || !ArtHatPruefungen(Art()))
        return;
    // Tells the beforeInsert handler to let the insert() below pass; without it the handler would
    // call this method again without end. The guard resets the flag even if insert() throws, as
    // otherwise later insert requests would bypass this method.
    m_neuLaeuft = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_neuLaeuft};
    m_miLoeschen->setEnabled(false);
    // Runs qryAfterInsert, which fills the starting values, before the buttons and the focus are
    // set.
    qry()->insert();
    Seite& s = m_seiten[Art() - 1];
    s.btnLoeschen->setEnabled(false);
    s.btnAbbrechen->setVisible(true);
    m_miAbbruch->setEnabled(true);
    if (QWidget* fn = s.editoren.value(fFN))
        fn->setFocus();
}

void TfrmTeilnehmer::qryAfterInsert()
{
    RecordSet* q = qry();
    const int art = Art();
    // Starts with 0 rather than null, so a participant without fees shows amounts and not empty
    // fields.
    q->setValue(fZuZahlen, 0);
    q->setValue(fGezahlt, 0);
    q->setValue(QStringLiteral("ART_ID"), art);
    if (art == TeilnehmerDaten::Einzel)
        q->setValue(QStringLiteral("GESCHLECHT"), QStringLiteral("D"));
    // Groups are not given a number here, and with a number per competition it belongs to the
    // entry. Otherwise the database is asked for one, with a null competition because the new
    // participant has not entered any yet.
    if (art != TeilnehmerDaten::Gruppe && !m_optionen.StartnummerProPruefung) {
        const QueryResult r = FBTransaction()->select(TeilnehmerDaten::SqlGetStartNr,
                                                      {{QStringLiteral("ART_ID"), art},
                                                       {QStringLiteral("INDATEN"), QStringLiteral("1")},
                                                       {QStringLiteral("PRUEFUNG_ID"), QVariant()}});
        // An answer without a row or column leaves the start number empty; the insert goes on.
        if (!r.rows.isEmpty() && !r.rows.first().isEmpty())
            q->setValue(QStringLiteral("STARTNR"), r.rows.first().first());
    }
    // The new row has no entry: the panel shows none, no tab is marked, and "Prüfung aktivieren"
    // (which saves the participant first) is the way on.
    qryAfterScroll();
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::qryBeforeEdit()
{
    // The abort stops the edit before it begins, whichever field or command asked for it, so at
    // the announcer's workplace the row does not change.
    if (Ansage())
        throw AbortOperation();
}

void TfrmTeilnehmer::qryBeforeOpen()
{
    // The list of a kind opens with its page, and its grid is made before the rows come: the grid
    // sorts them once then, not once for each of its settings.
    SeiteBauen(Art());
    baueGrid(Art());
    TfrmBasisFensterData3PageControl::qryBeforeOpen();
    // The window's first sight needs only the rows at the top of the grid: they are read first,
    // the whole list in the background (so a page change does not wait for it either), or
    // without a reader in the background right after the first paint. Only while the grid shows
    // the rows in the order those rows are chosen by, unfiltered, ungrouped and without sums over
    // all rows.
    if (!m_ersteOeffnung && !m_umgebung.ImHintergrundLesen)
        return;
    // From now on a window without a background reader gets the whole list at each opening; just
    // the first one may be partial there.
    m_ersteOeffnung = false;
    DataGrid* g = m_grids[Art() - 1];
    const auto sortiert = g->sortedFields();
    if (sortiert.size() != 1 || sortiert.first().first != QLatin1String("NUMMER") ||
        sortiert.first().second || !g->filters().isEmpty() || !g->groupFields().isEmpty() ||
        !g->summaries().isEmpty())
        return;
    // More rows than the tallest screen shows at once.
    int hoehe = std::max(height(), 1080);
    // The tallest screen counts, not the one the window is on, because the window may be moved or
    // enlarged before the remaining rows arrive.
    for (const QScreen* screen : QGuiApplication::screens())
        hoehe = std::max(hoehe, screen->geometry().height());
    // With a height of 1440 pixels and rows of 24 pixels this gives 1440 / 24 + 1 = 61 rows, the
    // extra one for a row cut off at the edge. The inner max keeps a section size of 0 from
    // causing a division by zero.
    const int zeilen = hoehe / std::max(1, g->view()->verticalHeader()->defaultSectionSize()) + 1;
    const bool proPruefung = m_optionen.StartnummerProPruefung;
    // The function is kept and called when the set opens, after this method has returned, so it
    // holds copies of its two values. It reports through anzahl as well as through its result.
    qry()->setNextOpenPart(
        [proPruefung, zeilen](QuerySource& source, const QVariantMap& params, int& anzahl) {
            return TeilnehmerDaten::ListeAnfang(source, params, proPruefung, zeilen, anzahl);
        });
}

void TfrmTeilnehmer::qryAfterOpen()
{
    // The grid goes to its first row, as the grid shows the rows.
    ErsteZeile();
    TfrmBasisFensterData3PageControl::qryAfterOpen();
    RestImHintergrundLesen();
}

void TfrmTeilnehmer::RestImHintergrundLesen()
{
    // Nothing to do when the whole list was read. Without a background reader the event() method
    // completes the list after the first paint instead.
    if (!qry()->isPartial() || !m_umgebung.ImHintergrundLesen)
        return;
    // A read of an earlier part still running is waited for and dropped.
    if (m_rest.valid())
        m_rest.wait();
    // Remembers which opening of the list the read belongs to. The list can be opened again
    // meanwhile, and completeRowsWith receives this mark along with the rows.
    m_restTeil = qry()->partGeneration();
    // std::async copies the reader, the SQL and the parameters into the new thread, which
    // therefore works without touching the record set or this window.
    m_rest =
        std::async(std::launch::async, m_umgebung.ImHintergrundLesen, qry()->sql(), qry()->wholeParams());
    if (!m_tiRest.isActive())
        m_tiRest.start();
}

void TfrmTeilnehmer::RestUebernehmen()
{
    // A wait of zero seconds merely asks whether the result is there, so the window does not
    // freeze. An unfinished read is looked at again at the next tick; without a read the timer
    // stops.
    if (!m_rest.valid() || m_rest.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (!m_rest.valid())
            m_tiRest.stop();
        return;
    }
    m_tiRest.stop();
    // Moving the future out leaves m_rest invalid, so a new read can be started even while these
    // rows are being taken over. get() throws again here whatever the reader threw in its thread,
    // which leads to the catch below.
    std::future<QueryResult> rest = std::move(m_rest);
    UserAction([&] {
        try {
            qry()->completeRowsWith(rest.get(), m_restTeil);
        }
        catch (const std::exception& e) {
            // The connection of its own may be refused (no server slot, a lost network): the
            // window's own transaction reads the rest then.
            qWarning("The list read in the background failed, read again: %s", e.what());
            qry()->completeRows();
        }
    });
}

bool TfrmTeilnehmer::ListeVollstaendig() const
{
    return !qry()->isPartial();
}

void TfrmTeilnehmer::ErsteZeile()
{
    // Makes the record at the top of the grid current. Because the grid sorts for itself, that is
    // usually not the first record of the set.
    DataGrid* g = m_grids[Art() - 1];
    if (!g || !qry()->isOpen() || qry()->isEmpty())
        return;
    const int rows = g->view()->model()->rowCount();
    // Grid lines for which sourceRowOf gives a value below 0 have no record behind them and are
    // passed over.
    for (int r = 0; r < rows; ++r) {
        if (const int row = g->sourceRowOf(r); row >= 0) {
            qry()->moveTo(row);
            return;
        }
    }
}

void TfrmTeilnehmer::qryBeforePost()
{
    RecordSet* q = qry();
    // A class that is empty once cleaned up is stored as null. This comes before the check of the
    // required fields, so such a text does not count there as filled in.
    if (!q->isNull(fLK) && TeilnehmerDaten::KlasseBereinigt(q->value(fLK).toString()).isEmpty())
        q->setValue(fLK, QVariant());
    const int art = Art();
    const QStringList pflicht = TeilnehmerDaten::Pflichtfelder(art);
    // The fields are checked in a fixed order and the first gap ends the check: one message, the
    // focus in that field, and an abort that keeps the row from being written.
    for (const QString& field : TeilnehmerDaten::PruefReihenfolge()) {
        if (!pflicht.contains(field))
            continue;
        const QVariant v = q->value(field);
        if (!v.isNull() && !v.toString().isEmpty())
            continue;
        ShowError(QStringLiteral("Bitte füllen Sie das Feld \"") + TeilnehmerDaten::Beschriftung(field) +
                  QStringLiteral("\" aus."));
        if (QWidget* ed = m_seiten[art - 1].editoren.value(field))
            ed->setFocus();
        throw AbortOperation();
    }
    // Reached with the required fields filled in, so the base class does not see an incomplete
    // row.
    TfrmBasisFensterData3PageControl::qryBeforePost();
}

void TfrmTeilnehmer::qryAfterCancel()
{
    // Fee rows changed through "Details" go with the cancelled edit.
    if (m_gebuehrenGeaendert) {
        m_gebuehrenGeaendert = false;
        // Undoes what has not been committed but keeps the transaction going, so the record sets
        // reading on it can still be used.
        FBTransaction()->rollbackRetaining();
    }
    TfrmBasisFensterData3PageControl::qryAfterCancel();
}

void TfrmTeilnehmer::Abbrechen()
{
    // Cancelling can move the list to another row, above all when a new participant is given up.
    // The scroll events are held back meanwhile and the display is brought up to date once at the
    // end. The guard attaches them again even if a cancel throws.
    DetachScrollEvents();
    struct Attach {
        TfrmTeilnehmer* w;
        ~Attach() { w->AttachScrollEvents(); }
    } attach{this};
    // The details are cancelled before the participant they belong to, since a cancelled master
    // may change the row they follow.
    if (m_qryDetail->isEditing())
        m_qryDetail->cancel();
    if (m_qryMDetail->isEditing())
        m_qryMDetail->cancel();
    if (qry()->isEditing())
        qry()->cancel();
    KnoepfeZuruecksetzen();
    m_pruefungenTeil->EintragAnzeigen();
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::TeilnehmerLoeschen()
{
    if (Ansage() || qry()->isEmpty() || qry()->isEditing() || m_qryDetail->isEditing())
        return;
    if (AskWarningYesNo(ExpandLineBreaks(TeilnehmerDaten::FrageLoeschen)) != mrYes)
        return;
    try {
        // If the database refuses, the error is shown and the method ends before the commit and
        // refresh, so the list stays as it is.
        FBTransaction()->execute(TeilnehmerDaten::SqlTeilnehmerLoeschen,
                                 {{QStringLiteral("IDATENID"), qry()->value(fID)}});
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, false);
        return;
    }
    CommitAndRefresh(true, true, QString(), true, false);
    // The row that was current no longer exists, so there is no key to return to and the top of
    // the grid is chosen.
    ErsteZeile();
    KnoepfeZuruecksetzen();
}

bool TfrmTeilnehmer::Locate(const QString& rowId)
{
    // For "12.5" the row of that entry is tried first. If participant 12 has left competition 5
    // meanwhile, the part before the point still finds the participant through another row. An
    // empty key finds nothing and gives false.
    if (qry()->locateRowKey(rowId))
        return true;
    const QString id = rowId.section(QLatin1Char('.'), 0, 0);
    return !id.isEmpty() && qry()->locate(fID, id.toLongLong());
}

bool TfrmTeilnehmer::DetailsInEdit()
{
    return m_qryDetail->isEditing() || m_qryMDetail->isEditing();
}

bool TfrmTeilnehmer::SpeichernPruefen(bool NoCommit)
{
    // A short-cut does not take the focus out of a field, so what was typed last may not have
    // reached the record set yet. It is stored here before the base class checks what has to be
    // saved.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) {
        QObject* editor = focus;
        // An editable combo box's line edit belongs to the combo box's link.
        if (qobject_cast<QLineEdit*>(focus) && qobject_cast<QComboBox*>(focus->parentWidget()))
            editor = focus->parentWidget();
        // The link is a direct child of its editor. Searching deeper could find the link of
        // another field inside a container that has the focus.
        if (auto* link = editor->findChild<DataFieldLink*>(QString(), Qt::FindDirectChildrenOnly))
            link->store();
    }
    return TfrmBasisFensterData3PageControl::SpeichernPruefen(NoCommit);
}

bool TfrmTeilnehmer::SpeichernPruefenDetails()
{
    bool posted = false;
    // Posting clears the edit state but does not commit; that is left to the caller, which learns
    // from the result whether something was written. The refresh is asked for because the list
    // shows data of the entry too, such as horse and lunger.
    if (m_qryDetail->state() == RecordSet::State::Edit) {
        m_qryDetail->post();
        posted = true;
    }
    if (m_qryMDetail->state() == RecordSet::State::Edit) {
        m_qryMDetail->post();
        posted = true;
    }
    if (posted)
        DoRefresh = true;
    return posted;
}

void TfrmTeilnehmer::CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                                      bool MitOpen)
{
    if (m_speichernLaeuft)
        return;
    // Taken before the base class runs, because its flags may have changed afterwards. The mark
    // for changed fees may be dropped just when this call really was one that commits.
    const bool committing = !CommitInAction && !FCreateInProcess;
    // A disabled grid gives its focus away: a click into the grid that saves must leave the focus
    // there, for the keys the person types next.
    struct Enable {
        // Keeps the grid that was disabled, since MyGrid may point to another one by the end. The
        // destructor enables it again even if saving throws, so the list cannot stay locked.
        DataGrid* g;
        bool focus;
        ~Enable()
        {
            g->setEnabled(true);
            if (focus && g->isVisible())
                g->view()->setFocus(Qt::OtherFocusReason);
        }
    } enable{MyGrid, MyGrid->view()->hasFocus()};
    MyGrid->setEnabled(false);
    TfrmBasisFensterData3PageControl::CommitAndRefresh(blRefresh, blSubmit, RowID, MitSpeichern, MitOpen);
    // While the row is still being edited, its fee rows are not final. The mark then stays, and a
    // later cancel still rolls them back.
    if (committing && !qry()->isEditing())
        m_gebuehrenGeaendert = false;
    if (!qry()->isEditing() && !m_qryDetail->isEditing())
        KnoepfeZuruecksetzen();
}

// --- Fees, pair swap, mail ---

void TfrmTeilnehmer::DetailsKlick()
{
    if (Ansage() || qry()->isEmpty())
        return;
    // The fee rows refer to the participant: a new one is saved first.
    if (qry()->state() == RecordSet::State::Insert) {
        // A post can end with the row still in edit mode, for instance when it is stopped on the
        // way. There is then no saved participant for the fees to refer to, and the dialog is not
        // opened.
        qry()->post();
        if (qry()->isEditing())
            return;
    }
    // The row is put into edit mode before the dialog, so the new amount can be entered afterwards
    // and cancelling the row takes the fees back with it.
    if (!qry()->isEditing())
        qry()->edit();
    // The fees are written on the window's own transaction and committed with the participant
    // row, so the fee rows and the amount due can never disagree.
    TfrmKasse dlg(this, FBTransaction(), qry()->value(fID).toLongLong());
    if (dlg.exec() != QDialog::Accepted)
        return;
    qry()->setValue(fZuZahlen, dlg.Summe.toDouble());
    // From here qryAfterCancel rolls the fee rows back, and an edit of the entries posts the
    // participant first.
    m_gebuehrenGeaendert = true;
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::DoppelTauschen()
{
    if (Ansage() || qry()->isEmpty() || Art() != TeilnehmerDaten::Doppel)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    RecordSet* q = qry();
    // An edit already open is joined, so its other changes are saved together with the swap.
    if (!q->isEditing())
        q->edit();
    for (const auto& [a, b] : TeilnehmerDaten::DoppelTausch()) {
        // With a start number per competition the list shows the entry's number, which is no
        // number of either vaulter.
        if (a == QLatin1String("STARTNR") && m_optionen.StartnummerProPruefung)
            continue;
        const QVariant va = q->value(a);
        q->setValue(a, q->value(b));
        q->setValue(b, va);
    }
    // The swap is saved at once rather than left open. The row key goes along so that the
    // refreshed list can return to the same entry.
    CommitAndRefresh(true, true, q->rowKey(), true, false);
}

void TfrmTeilnehmer::MailSenden()
{
    if (qry()->isEmpty())
        return;
    // Without a usable address the link comes back empty, and no mail program is started.
    const QUrl url = TeilnehmerDaten::MailtoUrl(qry()->value(fEmail).toString());
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

// --- Look-ups and aids ---

Transaction* TfrmTeilnehmer::EigeneTransaktion() const
{
    // Gives null when the window works on another kind of QuerySource, such as one passed to the
    // constructor, so callers have to test the result.
    auto* fb = dynamic_cast<FbQuerySource*>(FBTransaction());
    return fb ? &fb->transaction() : nullptr;
}

bool TfrmTeilnehmer::event(QEvent* event)
{
    // Both jobs are queued with a delay of 0, so they run after this paint has been handled and do
    // not hold it up. The flag makes this happen once per window.
    if (event->type() == QEvent::Paint && !m_erstesBild) {
        // The rest of the list and the horse and lunger lists are not needed for the first sight
        // of the window.
        m_erstesBild = true;
        // A valid m_rest means that the background read is bringing the remaining rows. Otherwise
        // they are read here on the window's own connection.
        if (!m_rest.valid())
            QTimer::singleShot(0, this, [this] { UserAction([this] { qry()->completeRows(); }); });
        QTimer::singleShot(0, this,
                           [this] { UserAction([this] { m_pruefungenTeil->StammdatenSicherstellen(); }); });
    }
    return TfrmBasisFensterData3PageControl::event(event);
}

bool TfrmTeilnehmer::eventFilter(QObject* watched, QEvent* event)
{
    // Going from the panel to the list counts as being done with the entry, so it is saved with a
    // commit allowed. The event is still passed on, and the click selects its row as usual.
    if (event->type() == QEvent::FocusIn && qobject_cast<QTableView*>(watched))
        UserAction([this] { SpeichernPruefen(false); });
    return TfrmBasisFensterData3PageControl::eventFilter(watched, event);
}

void TfrmTeilnehmer::qryDetailBeforePost()
{
    m_aufstellungTeil->VorDemSpeichern();
}

void TfrmTeilnehmer::qryDetailAfterPost()
{
    m_aufstellungTeil->NachDemSpeichern();
    // The next save check commits and sends the job.
    DoSave = true;
    // The row has been written by now, so this warning informs the person but cannot hold the
    // entry back.
    m_pruefungenTeil->PferdeWarnung();
    m_kopfTeil->LokaleGrunddatenSpeichern();
    m_pruefungenTeil->PferdLongeUebernehmen();
}

// --- Entries in competitions ---

void TfrmTeilnehmer::MeisterschaftenEinlesen(bool blMitUpdate)
{
    // blMitUpdate is false in the constructor, where no row is shown yet, and for a message that
    // arrives during an edit.
    m_meisterschaftsTeil->Einlesen();
    if (blMitUpdate)
        qryAfterScroll();
}

void TfrmTeilnehmer::PruefungenEinlesen(bool blMitUpdate)
{
    // The order matters: the count goes through the list just read, and the buttons for a new
    // participant depend on the count.
    m_pruefungenTeil->Einlesen();
    PruefungenZaehlen();
    KnoepfeZuruecksetzen();
    if (blMitUpdate)
        qryAfterScroll();
}

void TfrmTeilnehmer::PruefungAktivieren()
{
    m_pruefungenTeil->Aktivieren();
}

void TfrmTeilnehmer::NeuesPferd()
{
    m_pruefungenTeil->NeuesPferd();
}

void TfrmTeilnehmer::NeueLonge()
{
    m_pruefungenTeil->NeueLonge();
}

bool TfrmTeilnehmer::StammdatenGelesen() const
{
    return m_pruefungenTeil->StammdatenGelesen();
}

const QList<Eintraege::Pruefung>& TfrmTeilnehmer::Pruefungen() const
{
    return m_pruefungenTeil->Liste();
}

// --- Championships ---

// --- Printouts ---

void TfrmTeilnehmer::BerichtDaten()
{
    const int art = Art();
    Report& r = report();
    // Data of an earlier printout, perhaps of another kind, must not remain beside the new ones.
    r.clearData();
    QuerySource* tx = FBTransaction();
    // The list is selected once, and the competitions and vaulters are derived from the result.
    // Their keys therefore match its rows even if someone changes the database while the report is
    // being prepared.
    const ReportData liste = TeilnehmerDruck::Teilnehmerdaten(
        tx->select(TeilnehmerDruck::SqlDruck(m_optionen.StartnummerProPruefung),
                   {{QStringLiteral("ART_ID"), art}}),
        art);
    r.setDataSource(QStringLiteral("Teilnehmerdaten"), liste);
    r.setDataSource(QStringLiteral("Pruefungen"), TeilnehmerDruck::Pruefungen(liste));
    // The report has three levels: a competition leads to its participants through PRUEFUNG_ID,
    // and a participant to the vaulters through ZEILE. A renamed key in one source would break
    // that level.
    r.setDetail(QStringLiteral("Pruefungen"), QStringLiteral("Teilnehmerdaten"),
                QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PRUEFUNG_ID"));
    r.setDataSource(QStringLiteral("Voltigierer"), TeilnehmerDruck::Voltigierer(liste));
    r.setDetail(QStringLiteral("Teilnehmerdaten"), QStringLiteral("Voltigierer"), QStringLiteral("ZEILE"),
                QStringLiteral("ZEILE"));
    r.setDataSource(QStringLiteral("Veranstaltungsdaten"),
                    TeilnehmerDruck::Veranstaltungsdaten(tx->select(TeilnehmerDruck::SqlVeranstaltung, {})));
    r.setDataSource(QStringLiteral("Daten"),
                    TeilnehmerDruck::Daten(
                        tx->select(TeilnehmerDruck::SqlDaten, {{QStringLiteral("Art_ID"), art}}), art));
}

void TfrmTeilnehmer::QuittungDrucken()
{
    m_quittung->Drucken();
}

void TfrmTeilnehmer::QuittungAlsPdf(const QString& fileName)
{
    m_quittung->AlsPdf(fileName);
}

QSpinBox* TfrmTeilnehmer::edPos(int i) const
{
    // This and the methods below pass straight on to the line-up part. The constructor creates it,
    // so it needs no test for null here.
    return m_aufstellungTeil->edPos(i);
}

QLineEdit* TfrmTeilnehmer::aufstellungEdit(const QString& column) const
{
    return m_aufstellungTeil->edit(column);
}

QPushButton* TfrmTeilnehmer::btnSortieren() const
{
    return m_aufstellungTeil->btnSortieren();
}

QPushButton* TfrmTeilnehmer::btnFormularPos() const
{
    return m_aufstellungTeil->btnFormularPos();
}

bool TfrmTeilnehmer::Umsortiert() const
{
    return m_aufstellungTeil->Umsortiert();
}

void TfrmTeilnehmer::FormularPosAlsPdf(const QString& fileName)
{
    m_aufstellungTeil->FormularAlsPdf(fileName);
}
