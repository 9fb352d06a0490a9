/*
 * Runs the participants window: one list record set shared by three pages, one per kind, and a
 * detail record set with the current participant's entries. Field links carry input into the
 * record sets; saving passes qryBeforePost for the participant, or qryDetailBeforePost and
 * qryDetailAfterPost for the entry, and ends in CommitAndRefresh. Fees, line-up and local base
 * data are written on the window's own transaction, so they are committed with the row. Both sets
 * must stand on the same competition before the line-up is touched, which EintragAktuell checks.
 * NoAfterScroll, m_positionenSetzen and m_neuLaeuft keep handlers from reacting to the window's
 * own changes.
 */
#include "TfrmTeilnehmer.h"

#include "CommonRoutines.h"
#include "DataFieldLink.h"
#include "DataGrid.h"
#include "Eingabehilfen.h"
#include "FbQuerySource.h"
#include "FormsHost.h"
#include "FormsRoutines.h"
#include "GrunddatenLokal.h"
#include "GrunddatenSuche.h"
#include "RecordSet.h"
#include "Report.h"
#include "ReportTemplate.h"
#include "TfrmKasse.h"
#include "Transaction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString fID = QStringLiteral("ID");
const QString fPR_ID = QStringLiteral("PR_ID");
const QString fRowID = QStringLiteral("RowID");
const QString fOffen = QStringLiteral("NochZuZahlen");
const QString fZuZahlen = QStringLiteral("ZUZAHLEN");
const QString fGezahlt = QStringLiteral("GEZAHLT");
const QString fLK = QStringLiteral("LK");
const QString fGruppe = QStringLiteral("GRUPPE");
const QString fFN = QStringLiteral("FN_NUMMER");
const QString fFN2 = QStringLiteral("FN_NUMMER2");
const QString fFNAP = QStringLiteral("FN_NUMMER_AP");
const QString fEmail = QStringLiteral("EMAIL");
// A format of its own, so that a line-up field accepts only drags of line-up rows. The data is the
// row number as text.
const char* const kDragFormat = "application/x-nuvik-aufstellung-zeile";

// Returns all entries of the participant, not just the one shown in the list, so qryAfterScroll
// has to locate the matching competition afterwards. The two columns of PRUEFUNGEN are for
// reading; setUpdateColumns does not name them.
const QString kSqlDetail = QStringLiteral("select N.*, P.Nummer, P.Durchgang from NOTEN N, PRUEFUNGEN P "
                                          "where N.DATEN_ID = :ID and P.ID = N.PRUEFUNG_ID");
// A kind without competitions gives no row at all here, rather than a count of 0.
const QString kSqlPruefungen =
    QStringLiteral("select PRUEFUNGSART_ID, count(*) ANZAHL from PRUEFUNGEN group by PRUEFUNGSART_ID");
const QString kSqlLpo = QStringLiteral(
    "select B.LPO from PRUEFUNGEN P join BEWERTUNGSBOEGEN B on B.ID = P.BEWERTUNGSBOGEN_ID where P.ID = :ID");
// The position form: "qryGruppePos" and its layout, A4 portrait with 20 mm margins.
QString gruppePosSql()
{
    // The aliases Longe and Pferd keep the two joined Name columns apart. They are also the names
    // the layout's placeholders use, once FormularPosVorbereiten has turned them to upper case.
    QStringList cols{QStringLiteral("d.Gruppe"), QStringLiteral("pr.Titel"), QStringLiteral("l.Name Longe"),
                     QStringLiteral("p.Name Pferd"), QStringLiteral("n.Voltis")};
    // Adds N1, N2 and so on for all positions, then the V and J columns in the same way.
    // gruppePosLayout counts to the same constant, so each placeholder finds its column.
    for (const char* c : {"N", "V", "J"}) {
        for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
            cols << QStringLiteral("n.%1%2").arg(QLatin1String(c)).arg(i);
    }
    // The left joins keep the row when the entry has no LONGENFUEHRER or PFERDE record, so the
    // form can be printed before either is chosen. Participant and competition together pick one
    // entry.
    return QStringLiteral("select ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(
               " from Daten d, Noten n left outer join longenfuehrer l on n.Longenfuehrer_id = l.id "
               "left outer join Pferde p on n.pferde_id = p.id, Pruefungen pr where d.ID = n.Daten_ID "
               "and d.ID = :Daten_ID and n.Pruefung_ID = :Pruefung_ID and n.Pruefung_ID = pr.ID");
}

QString gruppePosLayout()
{
    // Row 3 gets the placeholders N3, V3 and J3, while its first cell stays blank for a position
    // to be written in by hand. The rows are filled first and then joined to the page text, so arg
    // is not applied to the page text with its percent widths.
    QString rows;
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        rows += QStringLiteral("<tr><td style=\"border-bottom: 1px solid black;\">&nbsp;</td>"
                               "<td style=\"border-bottom: 1px solid black;\">{{N%1}}</td>"
                               "<td style=\"border-bottom: 1px solid black;\">{{V%1}}</td>"
                               "<td style=\"border-bottom: 1px solid black;\">{{J%1}}</td></tr>\n")
                    .arg(i);
    // The name plGruppePos has to match the data source set in FormularPosVorbereiten, and
    // pplblVoltis the object whose visibility is switched there. Renaming either on one side only
    // breaks the link between layout and data.
    return QStringLiteral(
               "<!--nuvik-report\n"
               "{ \"page\": { \"orientation\": \"portrait\", \"margins\": [20, 20, 20, 20] },\n"
               "  \"objects\": { \"pplblVoltis\": { \"text\": \"\", \"visible\": true } } }\n"
               "-->\n"
               "<html><body style=\"font-family: Arial; font-size: 14pt;\">\n"
               "{{#plGruppePos}}\n"
               "<p>{{TITEL}}</p>\n<p><b>{{GRUPPE}}</b></p>\n"
               "<p>LF:&nbsp;&nbsp;{{LONGE}}</p>\n<p>Pferd:&nbsp;&nbsp;{{PFERD}}</p>\n"
               "{{#obj.pplblVoltis.visible}}<p>Anzahl der Voltigierer, die die Pflicht zeigen: "
               "{{VOLTIS}}</p>{{/obj.pplblVoltis.visible}}\n"
               "<table cellspacing=\"8\" style=\"font-size: 14pt;\">\n"
               "<tr><td style=\"border-bottom: 1px solid black;\" width=\"20%\">Position</td>"
               "<td style=\"border-bottom: 1px solid black;\" width=\"30%\">Name</td>"
               "<td style=\"border-bottom: 1px solid black;\" width=\"30%\">Vorname</td>"
               "<td style=\"border-bottom: 1px solid black;\" width=\"20%\">Jahrgang</td></tr>\n") +
           rows +
           QStringLiteral("</table>\n"
                          "<p align=\"center\" style=\"font-size: 18pt; font-weight: bold;\">Bitte die Liste "
                          "spätestens 60 Min. vor dem Start an der Meldestelle abgeben (Meldeschluss).</p>\n"
                          "{{/plGruppePos}}\n</body></html>\n");
}

const QString kFrageSortieren = QStringLiteral(
    "Sie haben Änderungen bei den Positionen gemacht, aber||nicht neu sortieren lassen. Möchten Sie jetzt "
    "sortieren lassen?");
const QString kFrageUebertragen =
    QStringLiteral("Sollen die Voltigierer auch in den anderen||Durchgängen umsortiert werden?");
// Built from kFrageUebertragen, which therefore has to stand above it: constants of one file are
// initialised in the order in which they are defined.
const QString kFrageUebertragenGeaendert =
    QStringLiteral("Sie haben die Reihenfolge der Voltigierer geändert.||") + kFrageUebertragen;

// Fields whose typed text gets a capital first letter.
const QStringList kGrossAnfang{
    QStringLiteral("VEREIN"),   QStringLiteral("VEREIN2"),         QStringLiteral("GRUPPE"),
    QStringLiteral("NAME"),     QStringLiteral("NAME2"),           QStringLiteral("VORNAME"),
    QStringLiteral("VORNAME2"), QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("LANDESVERBAND")};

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

// The key code of a released key as the completion rules count it: the character typed.
int keyCode(const QKeyEvent* e)
{
    // A released 'a' gives 97, its character code. Keys that produce no text, such as the arrows,
    // fall back to Qt's key number.
    const QString t = e->text();
    return t.size() == 1 ? t.at(0).unicode() : e->key();
}

bool isEmptyNumber(const QVariant& v)
{
    // Null, empty text and '0' count as no number, and so does text that is not a number, because
    // toLongLong then returns 0.
    return v.isNull() || v.toString().isEmpty() || v.toLongLong() == 0;
}

// The text rules while typing: a capital first letter as soon as the first character is typed,
// the century of a two-digit year when the field is left (before its value is taken).
void grossAnfangBeimTippen(QLineEdit* ed, const bool& option)
{
    // Listens to textEdited, which setText does not emit, so the correction does not call itself.
    // The cursor is put back because setText moves it to the end, which would disturb typing in
    // the middle of a word. The option is held by reference and must outlive the field: callers
    // pass members of m_optionen, not temporaries.
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed, &option] {
        const QString upper = Eingabehilfen::GrossAnfang(ed->text(), option);
        if (upper != ed->text()) {
            const int pos = ed->cursorPosition();
            ed->setText(upper);
            ed->setCursorPosition(pos);
        }
    });
}

void jahrgangBeimVerlassen(QLineEdit* ed, const bool& option)
{
    // Has to be called before the field gets its DataFieldLink. Qt runs slots in the order in
    // which they were connected, so the year is then already completed when the link reacts to the
    // same signal. Both callers keep to that order.
    ed->setMaxLength(4);
    QObject::connect(ed, &QLineEdit::editingFinished, ed, [ed, &option] {
        const QString full = Eingabehilfen::Jahrgang(ed->text(), option);
        if (full != ed->text())
            ed->setText(full);
    });
}

QWidget* labelled(QGridLayout* grid, int row, const QString& label, QWidget* editor, QWidget* extra = nullptr)
{
    // Column 0 holds the label and column 1 the editor or, with an extra widget, a box in which
    // the editor takes the spare width. baueSeite relies on column 0 when it hides the label of
    // the start number.
    grid->addWidget(new QLabel(label), row, 0);
    if (extra) {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(editor, 1);
        box->addWidget(extra);
        grid->addLayout(box, row, 1);
    }
    else
        grid->addWidget(editor, row, 1);
    return editor;
}
} // namespace

TfrmTeilnehmer::TfrmTeilnehmer(QWidget* parent, TeilnehmerUmgebung umgebung,
                               std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterData3PageControl(parent, DataJob::Teilnehmer, WindowKind::Participants,
                                       std::move(transaction)),
      m_umgebung(std::move(umgebung)), m_qryDetail(new RecordSet(FBTransaction(), this))
{
    // Checked once here because these functions are called later without a test, for example
    // Vereinsliste after a key release and Ausfuehrung when a number field is left.
    if (!m_umgebung.Optionen || !m_umgebung.Vereinsliste || !m_umgebung.IstAnsage || !m_umgebung.Ausfuehrung)
        throw std::invalid_argument("TfrmTeilnehmer: incomplete environment");
    // Read once and kept. The input helpers hold references into m_optionen, so it has to stay in
    // place as long as the fields do.
    m_optionen = m_umgebung.Optionen();
    const bool proPruefung = m_optionen.StartnummerProPruefung;
    setObjectName(QStringLiteral("frmTeilnehmer"));
    setWindowTitle(QStringLiteral("Teilnehmerdaten"));
    setTips(kTipps);
    MitDrucken = true;
    MitSeitenvorschau = true;
    MitDesigner = true;
    MitExport = false;
    // Holds qryAfterScroll back while the window is being built, since that handler touches
    // line-up widgets that do not exist yet. It is let in after FormCreate and then called once by
    // hand.
    NoAfterScroll = true;

    // The participant list: one row per participant and entry.
    RecordSet* q = qry();
    q->setSql(TeilnehmerDaten::SqlListe(proPruefung));
    q->setUpdatingTable(QStringLiteral("DATEN"));
    q->setKeyFields(fID);
    q->setKeyGenerator(QStringLiteral("GEN_DATENID"));
    // The list also shows columns of other tables, such as LONGE and PFERD, so the columns to be
    // written to DATEN are named explicitly.
    q->setUpdateColumns(TeilnehmerDaten::Spalten(proPruefung));
    q->setIndexFieldNames(fID);
    q->fieldDef(fID, QMetaType::LongLong);
    q->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int).setDisplayFormat(QStringLiteral("000"));
    q->fieldDef(fZuZahlen, QMetaType::Double).setDisplayFormat(QStringLiteral("#,##0.00"));
    q->fieldDef(fGezahlt, QMetaType::Double).setDisplayFormat(QStringLiteral("#,##0.00"));
    q->fieldDef(fLK).setSize(6);
    // Computed from the other two fields, not stored: 50 due and 20 paid gives 30. An empty amount
    // counts as 0.
    q->addCalculatedField(fOffen, QMetaType::Double, [](const RecordSet& s) {
         return QVariant(s.value(fZuZahlen).toDouble() - s.value(fGezahlt).toDouble());
     }).setDisplayFormat(QStringLiteral("#,##0.00"));
    // Participant 12 with an entry in competition 5 gets '12.5', one without any entry '12.'.
    // Locate uses the part before the dot when the full key is not found.
    q->addCalculatedField(fRowID, QMetaType::QString, [](const RecordSet& s) {
        const QVariant pr = s.value(fPR_ID);
        return QVariant(s.value(fID).toString() + QLatin1Char('.') +
                        (pr.isNull() ? QString() : pr.toString()));
    });
    // NeuerTeilnehmer sets m_neuLaeuft and calls insert itself; that second request passes through
    // here. The exception then ends the original request, which would otherwise insert another row
    // after the first.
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
    m_qryDetail->setSql(kSqlDetail);
    m_qryDetail->setUpdatingTable(QStringLiteral("NOTEN"));
    m_qryDetail->setKeyFields(QStringLiteral("DATEN_ID;PRUEFUNG_ID"));
    QStringList detailColumns{
        QStringLiteral("DATEN_ID"),         QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PFERDE_ID"),
        QStringLiteral("LONGENFUEHRER_ID"), QStringLiteral("STARTNR"),     QStringLiteral("VOLTIS"),
        QStringLiteral("GEMELDET"),         QStringLiteral("STATUS_ID"),   QStringLiteral("STATUS")};
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        detailColumns << GruppenAufstellung::SpalteName(i) << GruppenAufstellung::SpalteVorname(i)
                      << GruppenAufstellung::SpalteJahrgang(i) << GruppenAufstellung::SpalteFnNummer(i);
    m_qryDetail->setUpdateColumns(detailColumns);
    m_qryDetail->setLockMode(RecordSet::LockMode::Immediate);
    // Ties the parameter :ID of the detail query to the ID of the current list row.
    m_qryDetail->setMaster(q, {{fID, fID}});
    m_qryDetail->events.beforeEdit = [this] {
        // The exception stops the edit before it starts, so at the announcer's workplace the entry
        // stays as it is.
        if (Ansage())
            throw AbortOperation();
        // Fee rows of an unsaved participant go to the database only with the participant.
        if (m_gebuehrenGeaendert && qry()->isEditing())
            qry()->post();
    };
    m_qryDetail->events.beforePost = [this] { qryDetailBeforePost(); };
    m_qryDetail->events.afterPost = [this] { qryDetailAfterPost(); };
    m_qryDetail->events.onError = [](const DatabaseError& e, RecordSet::Operation) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        return RecordSet::ErrorAction::Abort;
    };
    RegisterQuery(m_qryDetail, FDetailQueries);

    // The pop-up menu after the kind items.
    ppm()->addSeparator();
    // The action is added to the window as well as to the menu, since an action that belongs to a
    // closed pop-up menu alone does not react to its shortcut. The shortcut context limits it to
    // this window and its children.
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
    // Saves before it moves; an exception from the save leaves the function early, and the list
    // stays on its row. The connections below copy this function object, because the local one is
    // gone when the constructor returns.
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

    // Layout: the kind pages on the left, the participant grid on the right.
    m_gridStack = new QStackedWidget(this);
    // Builds all pages at once although one is visible at a time, because functions such as
    // ZahlungAnzeigen and KnoepfeZuruecksetzen go through every element of m_seiten and expect its
    // buttons to exist.
    for (int art = 1; art <= 3; ++art) {
        baueSeite(art);
    }
    // The user moves the border between the panels and the grid.
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splGrid"));
    splitter->addWidget(pgc());
    splitter->addWidget(m_gridStack);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    m_gridStack->setMinimumWidth(200);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    // The grids of the other kinds are made when their page is first shown.
    baueGrid(TeilnehmerDaten::Gruppe);
    MyGrid = m_grids[0];
    resize(1400, 760);

    // As soon as either record set is in edit, the window switches to its editing buttons. The way
    // back is not taken here but in KnoepfeZuruecksetzen, after a save or a cancel.
    connect(q, &RecordSet::stateChanged, this, [this] {
        if (qry()->isEditing() || m_qryDetail->isEditing())
            KnoepfeBearbeiten();
    });
    connect(m_qryDetail, &RecordSet::stateChanged, this, [this] {
        if (m_qryDetail->isEditing())
            KnoepfeBearbeiten();
    });
    // The colour of the open amount and the gender box are not driven by a field link, so a change
    // of row, a change of value and a fresh read each have to refresh them.
    connect(q, &RecordSet::currentChanged, this, [this] { ZahlungAnzeigen(); });
    connect(q, &RecordSet::rowChanged, this, [this] { ZahlungAnzeigen(); });
    connect(q, &RecordSet::reset, this, [this] { ZahlungAnzeigen(); });

    // From here the order matters. Scroll handling is let in only after FormCreate, and the
    // competitions are counted before KnoepfeZuruecksetzen asks which kinds have any.
    FormCreate();
    NoAfterScroll = false;
    q->first();
    PruefungenZaehlen();
    qryAfterScroll();
    KnoepfeZuruecksetzen();
    // Grids made after this point load their stored layout themselves in baueGrid. The loop shows
    // the footer of those that exist already and skips the empty places.
    m_gridsSpaeter = true;
    for (DataGrid* g : m_grids) {
        if (g)
            g->setFooterVisible(true);
    }
}

TfrmTeilnehmer::~TfrmTeilnehmer()
{
    // The handlers capture this window, and both record sets still exist after this body has run.
    // The handlers are therefore removed while the members they use are still alive.
    m_qryDetail->events = {};
    qry()->events.beforeInsert = nullptr;
    qry()->events.afterInsert = nullptr;
    qry()->events.beforeEdit = nullptr;
}

// --- Building the pages ---

QLineEdit* TfrmTeilnehmer::textFeld(int art, const QString& field, QWidget* parent)
{
    auto* ed = new QLineEdit(parent);
    // The name carries field and kind, such as dbedVEREIN_2. eventFilter recognises the club
    // fields by the start of it, so the pattern cannot be changed here alone.
    ed->setObjectName(QStringLiteral("dbed%1_%2").arg(field).arg(art));
    if (field == QLatin1String("GEBJAHR"))
        jahrgangBeimVerlassen(ed, m_optionen.JahrgangAutomatisch);
    new DataFieldLink(qry(), field, ed);
    if (kGrossAnfang.contains(field))
        grossAnfangBeimTippen(ed, m_optionen.ErsterBuchstabeGross);
    if (field == QLatin1String("VEREIN") || field == QLatin1String("VEREIN2"))
        ed->installEventFilter(this);
    // Connected after the DataFieldLink was made, so whatever the link does on the same signal has
    // happened before the look-up reads the record set. The same holds for the group name below.
    if (field == fFN || field == fFN2 || field == fFNAP)
        connect(ed, &QLineEdit::editingFinished, this,
                [this, art, field] { UserAction([this, art, field] { FnNummerVerlassen(art, field); }); });
    if (field == fGruppe)
        connect(ed, &QLineEdit::editingFinished, this, [this] { UserAction([this] { GruppeVerlassen(); }); });
    // Keyed by field name, so that qryBeforePost can put the focus on the editor of an empty
    // required field and NeuerTeilnehmer on the number field.
    m_seiten[art - 1].editoren.insert(field, ed);
    return ed;
}

void TfrmTeilnehmer::baueSeite(int art)
{
    Seite& s = m_seiten[art - 1];
    QWidget* page = art == 1 ? tsGruppe() : art == 2 ? tsEinzel() : tsDoppel();
    static const char* const kopfNamen[] = {"tcGruppeKopf", "tcEinzelKopf", "tcDoppelKopf"};
    static const char* const neuText[] = {"Neue Gruppe einfügen", "Neuen Einzelvoltigierer einfügen",
                                          "Neues PdD einfügen"};
    static const char* const loeschText[] = {"Gruppe löschen", "Einzelvoltigierer löschen", "PdD löschen"};

    s.kopf = new QFrame(page);
    s.kopf->setObjectName(QLatin1String(kopfNamen[art - 1]));
    s.kopf->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(s.kopf);
    auto* knoepfe = new QHBoxLayout;
    s.btnNeu = new QPushButton(QString::fromUtf8(neuText[art - 1]), s.kopf);
    s.btnNeu->setToolTip(QStringLiteral("Fügt eine ganz neue Gruppe ein (Strg+Einfg)"));
    s.btnLoeschen = new QPushButton(QString::fromUtf8(loeschText[art - 1]), s.kopf);
    s.btnLoeschen->setToolTip(QStringLiteral("Löscht die gesamte Gruppe inkl. aller aktivierten Prüfungen "
                                             "und bereits eingetragener Noten (Strg+Del)"));
    s.btnNeu->setObjectName(QStringLiteral("btnNeu_%1").arg(art));
    s.btnLoeschen->setObjectName(QStringLiteral("btnLoeschen_%1").arg(art));
    knoepfe->addWidget(s.btnNeu);
    knoepfe->addWidget(s.btnLoeschen);
    v->addLayout(knoepfe);
    connect(s.btnNeu, &QPushButton::clicked, this, [this] { UserAction([this] { NeuerTeilnehmer(); }); });
    connect(s.btnLoeschen, &QPushButton::clicked, this,
            [this] { UserAction([this] { TeilnehmerLoeschen(); }); });

    auto* grid = new QGridLayout;
    v->addLayout(grid);
    // The helper functions below share this row counter by reference. Each adds its rows where the
    // previous one stopped, so the order of the calls is the order on the screen.
    int row = 0;
    auto nameZeile = [&](const QString& name, const QString& vorname) {
        auto* box = new QHBoxLayout;
        box->addWidget(textFeld(art, name, s.kopf), 3);
        box->addWidget(textFeld(art, vorname, s.kopf), 2);
        grid->addWidget(new QLabel(QStringLiteral("Name, Vor.")), row, 0);
        grid->addLayout(box, row++, 1);
    };
    auto klasse = [&](const QString& label) {
        auto* cb = new QComboBox(s.kopf);
        cb->setObjectName(QStringLiteral("dbcbLK_%1").arg(art));
        // Has to come before lineEdit() is used, which returns null for a box that is not
        // editable.
        cb->setEditable(true);
        cb->addItems(TeilnehmerDaten::Klassen(art));
        // Adding items to an empty box selects the first one; -1 clears that, so no class looks
        // chosen before a row is shown.
        cb->setCurrentIndex(-1);
        cb->lineEdit()->setMaxLength(6);
        // Classes are upper case as typed.
        connect(cb->lineEdit(), &QLineEdit::textEdited, this, [cb](const QString& t) {
            if (t != t.toUpper()) {
                const int pos = cb->lineEdit()->cursorPosition();
                cb->lineEdit()->setText(t.toUpper());
                cb->lineEdit()->setCursorPosition(pos);
            }
        });
        new DataFieldLink(qry(), fLK, cb);
        if (art == TeilnehmerDaten::Gruppe) {
            connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [this] {
                // A class text of which KlasseBereinigt leaves nothing is stored as null when the
                // group's field is left. qryBeforePost repeats the test for every kind, since a
                // save can come without the field being left.
                if (qry()->isEditing() && !qry()->isNull(fLK) &&
                    TeilnehmerDaten::KlasseBereinigt(qry()->value(fLK).toString()).isEmpty())
                    UserAction([this] { qry()->setValue(fLK, QVariant()); });
            });
        }
        s.editoren.insert(fLK, cb);
        labelled(grid, row++, label, cb);
    };
    auto gemeinsam = [&] {
        auto* lv = new QComboBox(s.kopf);
        lv->setObjectName(QStringLiteral("dbcbLANDESVERBAND_%1").arg(art));
        lv->setEditable(true);
        QStringList verbaende = m_optionen.Landesverbaende;
        verbaende.sort();
        lv->addItems(verbaende);
        lv->setCurrentIndex(-1);
        lv->lineEdit()->setMaxLength(100);
        new DataFieldLink(qry(), QStringLiteral("LANDESVERBAND"), lv);
        s.editoren.insert(QStringLiteral("LANDESVERBAND"), lv);
        labelled(grid, row++, QStringLiteral("Landesvb."), lv);
        labelled(grid, row++, QStringLiteral("FN-Nr. AP"), textFeld(art, fFNAP, s.kopf));
        labelled(grid, row++, QStringLiteral("Ansprechp."),
                 textFeld(art, QStringLiteral("ANSPRECHPARTNER"), s.kopf));
        labelled(grid, row++, QStringLiteral("Telefon"), textFeld(art, QStringLiteral("TELEFON"), s.kopf));
        labelled(grid, row++, QStringLiteral("Handy"), textFeld(art, QStringLiteral("HANDY"), s.kopf));
        s.btnMail = new QToolButton(s.kopf);
        s.btnMail->setText(QStringLiteral("@"));
        s.btnMail->setToolTip(QStringLiteral("E-Mail schreiben"));
        s.btnMail->setObjectName(QStringLiteral("btnMail_%1").arg(art));
        connect(s.btnMail, &QToolButton::clicked, this, [this] { MailSenden(); });
        labelled(grid, row++, QStringLiteral("E-Mail"), textFeld(art, fEmail, s.kopf), s.btnMail);

        QLineEdit* zuZahlen = textFeld(art, fZuZahlen, s.kopf);
        QLineEdit* offen = textFeld(art, fOffen, s.kopf);
        // The amount due comes from the fee dialog and the open amount is calculated, so neither
        // may be typed. ZahlungAnzeigen later replaces the whole style of the open amount, which
        // is why it repeats the grey background.
        for (QLineEdit* ro : {zuZahlen, offen}) {
            ro->setReadOnly(true);
            ro->setStyleSheet(QStringLiteral("background-color: #E6E6E6;"));
        }
        s.btnDetails = new QPushButton(QStringLiteral("Details"), s.kopf);
        s.btnDetails->setObjectName(QStringLiteral("btnDetails_%1").arg(art));
        connect(s.btnDetails, &QPushButton::clicked, this,
                [this] { UserAction([this] { DetailsKlick(); }); });
        labelled(grid, row++, QStringLiteral("Zu zahlen"), zuZahlen, s.btnDetails);
        labelled(grid, row++, QStringLiteral("Gezahlt"), textFeld(art, fGezahlt, s.kopf));
        labelled(grid, row++, QStringLiteral("Offen"), offen);
        labelled(grid, row++, QStringLiteral("Bemerkung"),
                 textFeld(art, QStringLiteral("BEMERKUNG"), s.kopf));
    };

    switch (art) {
    case TeilnehmerDaten::Gruppe:
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN, s.kopf));
        labelled(grid, row++, QStringLiteral("Gruppe"), textFeld(art, fGruppe, s.kopf));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN"), s.kopf));
        klasse(QStringLiteral("Klasse"));
        gemeinsam();
        break;
    case TeilnehmerDaten::Einzel: {
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN, s.kopf));
        nameZeile(QStringLiteral("NAME"), QStringLiteral("VORNAME"));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN"), s.kopf));
        s.cbGeschlecht = new QComboBox(s.kopf);
        s.cbGeschlecht->setObjectName(QStringLiteral("dbcbGESCHLECHT_2"));
        s.cbGeschlecht->addItem(QStringLiteral("Dame"), QStringLiteral("D"));
        s.cbGeschlecht->addItem(QStringLiteral("Herr"), QStringLiteral("H"));
        // The box has no field link. activated fires for the user's choice and not for
        // setCurrentIndex in ZahlungAnzeigen, so merely showing a row writes nothing. Choosing the
        // value that is already stored returns early and leaves the row untouched.
        connect(s.cbGeschlecht, &QComboBox::activated, this, [this](int index) {
            const QString value = m_seiten[1].cbGeschlecht->itemData(index).toString();
            if (qry()->value(QStringLiteral("GESCHLECHT")).toString() == value)
                return;
            if (!UserAction([this, value] { qry()->setValue(QStringLiteral("GESCHLECHT"), value); }))
                ZahlungAnzeigen(); // shows the stored value again
        });
        s.editoren.insert(QStringLiteral("GESCHLECHT"), s.cbGeschlecht);
        labelled(grid, row++, QStringLiteral("Dame / Herr"), s.cbGeschlecht);
        labelled(grid, row++, QStringLiteral("Jahrgang"), textFeld(art, QStringLiteral("GEBJAHR"), s.kopf));
        labelled(grid, row++, QStringLiteral("Startnr."), textFeld(art, QStringLiteral("STARTNR"), s.kopf));
        klasse(QStringLiteral("Kl."));
        gemeinsam();
        break;
    }
    case TeilnehmerDaten::Doppel: {
        grid->addWidget(new QLabel(QStringLiteral("1. Voltigierer")), row++, 0, 1, 2);
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN, s.kopf));
        nameZeile(QStringLiteral("NAME"), QStringLiteral("VORNAME"));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN"), s.kopf));
        s.btnTausch = new QToolButton(s.kopf);
        s.btnTausch->setObjectName(QStringLiteral("btnTausch"));
        s.btnTausch->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
        s.btnTausch->setText(QStringLiteral("⇅"));
        s.btnTausch->setToolTip(QStringLiteral("1. und 2. Voltigierer tauschen"));
        connect(s.btnTausch, &QToolButton::clicked, this,
                [this] { UserAction([this] { DoppelTauschen(); }); });
        auto* zweiter = new QHBoxLayout;
        zweiter->addWidget(new QLabel(QStringLiteral("2. Voltigierer")));
        zweiter->addStretch();
        zweiter->addWidget(s.btnTausch);
        grid->addLayout(zweiter, row++, 0, 1, 2);
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN2, s.kopf));
        nameZeile(QStringLiteral("NAME2"), QStringLiteral("VORNAME2"));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN2"), s.kopf));
        labelled(grid, row++, QStringLiteral("Startnr."), textFeld(art, QStringLiteral("STARTNR"), s.kopf));
        klasse(QStringLiteral("Kl."));
        gemeinsam();
        break;
    }
    default:
        break;
    }
    s.btnQuittung = new QPushButton(QStringLiteral("Quittung drucken"), s.kopf);
    s.btnQuittung->setObjectName(QStringLiteral("btnQuittung_%1").arg(art));
    // The receipt comes with the participant printouts.
    s.btnQuittung->setVisible(false);
    s.btnAbbrechen = new QPushButton(QStringLiteral("Bearbeitung abbrechen"), s.kopf);
    s.btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen_%1").arg(art));
    s.btnAbbrechen->setVisible(false);
    connect(s.btnAbbrechen, &QPushButton::clicked, this, [this] { UserAction([this] { Abbrechen(); }); });
    v->addWidget(s.btnQuittung);
    v->addWidget(s.btnAbbrechen);
    v->addStretch();

    // With a start number per competition the participant has none of its own here.
    QWidget* nr = s.editoren.value(QStringLiteral("STARTNR"));
    if (m_optionen.StartnummerProPruefung && nr) {
        nr->setEnabled(false);
        nr->setVisible(false);
        const int index = grid->indexOf(nr);
        // The label is not kept anywhere, so it is found through the editor's place in the grid:
        // same row, column 0.
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        if (QLayoutItem* label = grid->itemAtPosition(r, 0); label && label->widget())
            label->widget()->setVisible(false);
        // The class label reads "Klasse" then.
        for (QLabel* l : s.kopf->findChildren<QLabel*>()) {
            if (l->text() == QLatin1String("Kl."))
                l->setText(QStringLiteral("Klasse"));
        }
    }

    // The entries and championships of the participant beside the panel.
    s.pgcPruefungen = new QTabWidget(page);
    s.pgcPruefungen->setObjectName(QStringLiteral("pgcPruefungen_%1").arg(art));
    s.tsPruefungen = new QWidget;
    s.tsPruefungen->setProperty("tag", 0);
    s.tsMeisterschaften = new QWidget;
    s.tsMeisterschaften->setProperty("tag", 1);
    s.pgcPruefungen->addTab(s.tsPruefungen, QStringLiteral("Prüfungen"));
    s.pgcPruefungen->addTab(s.tsMeisterschaften, QStringLiteral("Meisterschaften"));
    // baueAufstellung adds its scroll area through parent->layout(), so this layout has to exist
    // before the call.
    auto* pruefungen = new QVBoxLayout(s.tsPruefungen);
    if (art == TeilnehmerDaten::Gruppe)
        baueAufstellung(s.tsPruefungen);
    else
        pruefungen->addStretch();

    auto* h = new QHBoxLayout(page);
    h->addWidget(s.kopf, 0);
    h->addWidget(s.pgcPruefungen, 1);
}

void TfrmTeilnehmer::baueAufstellung(QWidget* parent)
{
    auto* box = new QScrollArea(parent);
    box->setObjectName(QStringLiteral("sbAufstellung"));
    box->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    const QStringList heads{QStringLiteral("Pos."), QStringLiteral("Name"), QStringLiteral("Vorname"),
                            QStringLiteral("Jahrg."), QStringLiteral("Personennr.")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c]), 0, c);
    // Grid row i belongs to position i, row 0 to the headings. The spin box holds the position
    // wanted for that row and starts with the row's own number, which stands for no change.
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i) {
        auto* pos = new QSpinBox(inner);
        pos->setObjectName(QStringLiteral("edPos%1").arg(i));
        pos->setRange(1, GruppenAufstellung::AnzahlPositionen);
        pos->setValue(i);
        pos->installEventFilter(this);
        // valueChanged also fires when PositionenZuruecksetzen writes the default numbers.
        // m_positionenSetzen screens that case out; without it, merely going to another row could
        // open the entry for editing.
        connect(pos, &QSpinBox::valueChanged, this, [this] {
            // A typed position puts the entry into editing.
            if (m_positionenSetzen || !EintragAktuell() || m_qryDetail->isEditing())
                return;
            UserAction([this] { m_qryDetail->edit(); });
        });
        m_edPos[i - 1] = pos;
        grid->addWidget(pos, i, 0);
        // Same order as the headings and as prefix below, so c = 2 is the year in all three.
        const QStringList cols{GruppenAufstellung::SpalteName(i), GruppenAufstellung::SpalteVorname(i),
                               GruppenAufstellung::SpalteJahrgang(i), GruppenAufstellung::SpalteFnNummer(i)};
        static const char* const prefix[] = {"dbedN", "dbedV", "dbedJ", "dbedFNNr"};
        for (int c = 0; c < cols.size(); ++c) {
            auto* ed = new QLineEdit(inner);
            ed->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix[c])).arg(i));
            // The row number marks a line-up field: eventFilter reads from it which row a key,
            // drag or drop belongs to. Fields without this property read as 0 and are left alone.
            ed->setProperty("tag", i);
            const QString column = cols[c];
            if (c == 2) {
                ed->setMaximumWidth(60);
                jahrgangBeimVerlassen(ed, m_optionen.JahrgangAutomatisch);
            }
            new DataFieldLink(m_qryDetail, column, ed);
            if (c < 2)
                grossAnfangBeimTippen(ed, m_optionen.ErsterBuchstabeGross);
            ed->setAcceptDrops(true);
            // Dragging selected text is off so that it does not compete with dragging the row,
            // which eventFilter starts.
            ed->setDragEnabled(false);
            ed->installEventFilter(this);
            // Indexed by column name. AufstellungLesen uses the same key as field name in the
            // record set, and NamenTaste puts it together from letter and row number.
            m_aufstellung.insert(column, ed);
            grid->addWidget(ed, i, c + 1);
        }
    }
    m_btnSortieren = new QPushButton(QStringLiteral("Sortieren"), inner);
    m_btnSortieren->setObjectName(QStringLiteral("btnSortieren"));
    m_btnFormularPos = new QPushButton(QStringLiteral("Formular für Pos."), inner);
    m_btnFormularPos->setObjectName(QStringLiteral("btnFormularPos"));
    m_btnFormularPos->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    m_btnFormularPos->setLayoutDirection(Qt::RightToLeft); // the picture on its right
    connect(m_btnFormularPos, &QPushButton::clicked, this,
            [this] { UserAction([this] { FormularPosDrucken(); }); });
    connect(m_btnSortieren, &QPushButton::clicked, this,
            [this] { UserAction([this] { AufstellungSortieren(true); }); });
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(m_btnSortieren);
    knoepfe->addWidget(m_btnFormularPos);
    knoepfe->addStretch();
    grid->addLayout(knoepfe, GruppenAufstellung::AnzahlPositionen + 1, 0, 1, 5);
    // The empty row below the buttons takes the spare height, so the lines stay together at the
    // top.
    grid->setRowStretch(GruppenAufstellung::AnzahlPositionen + 2, 1);
    box->setWidget(inner);
    parent->layout()->addWidget(box);
}

void TfrmTeilnehmer::baueGrid(int art)
{
    // Each kind's grid is made once and kept. The grids show the same record set and differ in
    // their columns, hidden columns and sort order.
    if (m_grids[art - 1])
        return;
    static const char* const viewNamen[] = {"viewGruppe", "viewEinzel", "viewDoppel"};
    auto* g = new DataGrid(qry(), QLatin1String(viewNamen[art - 1]), m_gridStack);
    g->setObjectName(QStringLiteral("grd_%1").arg(art));
    const QStringList geld{fZuZahlen, fGezahlt, fOffen};
    const QStringList kontakt{QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"),
                              QStringLiteral("TELEFON"), fEmail};
    QStringList cols{QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG")};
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
    // The position in cols is used as the view's column number, so it has to be the same list that
    // went to setColumns. Fields named in hidden are part of the grid but start out invisible.
    for (int c = 0; c < cols.size(); ++c)
        g->view()->setColumnHidden(c, hidden.contains(cols[c]));
    g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's focus event is what lets eventFilter save pending input when the user goes from
    // the form to the list.
    g->view()->installEventFilter(this);
    // First by competition number, then by name: the sort is stable.
    if (art != TeilnehmerDaten::Gruppe)
        g->sortBy(QStringLiteral("VORNAME"));
    g->sortBy(art == TeilnehmerDaten::Gruppe ? fGruppe : QStringLiteral("NAME"));
    g->sortBy(QStringLiteral("NUMMER"));
    m_grids[art - 1] = g;
    m_gridStack->addWidget(g);
    // The first grid is made before FormCreate and skips this part. The view name is part of the
    // key, so each kind has a stored layout of its own.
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
    const int art = Art();
    // A grid has to exist before it can become the current widget; for a kind shown for the first
    // time it is made here. MyGrid follows, because CommitAndRefresh locks the grid it points to.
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
    // The captions belong to the fields of the shared record set and not to a grid, so they are
    // set again with each change of kind: FN_NUMMER reads 'FN-Nr.' for groups and 'Personennr.'
    // for the others. The header is then repainted to show them.
    for (const auto& [field, label] : labels)
        q->fieldDef(field).setDisplayLabel(label);
    if (MyGrid->view()->horizontalHeader())
        MyGrid->view()->horizontalHeader()->viewport()->update();
    TfrmBasisFensterData3PageControl::ArtAnwenden();
}

// --- Row set-up and buttons ---

bool TfrmTeilnehmer::EintragAktuell() const
{
    // Asked before the line-up is sorted, swapped, transferred or printed. The detail set holds
    // all entries of the participant, so it may stand on competition 4 while the list shows
    // competition 5; that gives false. A participant without an entry has a null PR_ID and gives
    // false too.
    if (!m_qryDetail->isOpen() || m_qryDetail->isEmpty() || !qry()->isOpen() || qry()->isEmpty())
        return false;
    const QVariant pr = qry()->value(fPR_ID);
    return !pr.isNull() && m_qryDetail->value(QStringLiteral("PRUEFUNG_ID")).toInt() == pr.toInt();
}

void TfrmTeilnehmer::qryAfterScroll()
{
    if (NoAfterScroll)
        return;
    // The detail set is not moved while it is being edited, as that would leave the row with the
    // unsaved input. A null PR_ID also leaves it where it is, and EintragAktuell then reports
    // false.
    if (m_qryDetail->isOpen() && !m_qryDetail->isEditing() && !qry()->isEmpty()) {
        const QVariant pr = qry()->value(fPR_ID);
        if (!pr.isNull())
            m_qryDetail->locate(QStringLiteral("PRUEFUNG_ID"), pr);
    }
    // Typed positions and a pending reorder belong to the entry that was shown before, so both are
    // dropped for the new row.
    PositionenZuruecksetzen();
    blUmsortiert = false;
    AufstellungAnzeigen();
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::AufstellungAnzeigen()
{
    const bool aktiv = EintragAktuell() && !Ansage();
    for (QLineEdit* ed : std::as_const(m_aufstellung))
        ed->setEnabled(aktiv);
    for (QSpinBox* p : m_edPos)
        p->setEnabled(aktiv);
    m_btnSortieren->setEnabled(aktiv);
    // Printing the form does not alter the line-up, so unlike sorting it stays available at the
    // announcer's workplace.
    m_btnFormularPos->setEnabled(EintragAktuell());
}

void TfrmTeilnehmer::ZahlungAnzeigen()
{
    const bool row = qry()->isOpen() && !qry()->isEmpty() && qry()->recNo() >= 0;
    // The small margin keeps a rounding remainder of the double subtraction from showing as a
    // debt. A real difference of one cent, 0.01, is well above it.
    const bool offen = row && qry()->value(fOffen).toDouble() > 0.0001;
    const bool zuZahlen = row && qry()->value(fZuZahlen).toDouble() > 0.0001;
    const QString gender = row ? qry()->value(QStringLiteral("GESCHLECHT")).toString() : QString();
    for (Seite& s : m_seiten) {
        s.btnQuittung->setEnabled(zuZahlen);
        if (auto* ed = qobject_cast<QLineEdit*>(s.editoren.value(fOffen)))
            ed->setStyleSheet(
                offen ? QStringLiteral("background-color: #E6E6E6; color: red; font-weight: bold;")
                      : QStringLiteral("background-color: #E6E6E6;"));
        // H selects the second item, an empty value clears the box, and any other value selects
        // the first item.
        if (s.cbGeschlecht)
            s.cbGeschlecht->setCurrentIndex(gender == QLatin1String("H") ? 1 : gender.isEmpty() ? -1 : 0);
    }
}

void TfrmTeilnehmer::KnoepfeZuruecksetzen()
{
    // Sets the state for a window with nothing in edit and does not test for that itself;
    // CommitAndRefresh asks both record sets before it calls this. Deleting, fees and the swap
    // need a row, whereas a new participant needs a competition of the kind.
    const bool rows = qry()->isOpen() && !qry()->isEmpty();
    const bool ansage = Ansage();
    for (int art = 1; art <= 3; ++art) {
        Seite& s = m_seiten[art - 1];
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
    // Counterpart of KnoepfeZuruecksetzen. Deleting is locked during an edit, in the menu and on
    // each page, which agrees with the test at the start of TeilnehmerLoeschen.
    m_miAbbruch->setEnabled(true);
    m_miLoeschen->setEnabled(false);
    for (Seite& s : m_seiten) {
        s.btnAbbrechen->setVisible(true);
        s.btnLoeschen->setEnabled(false);
    }
}

void TfrmTeilnehmer::PruefungenZaehlen()
{
    // Cleared first, because a kind whose last competition was removed has no row in the result
    // and would otherwise keep its old entry.
    m_artHatPruefungen.clear();
    const QueryResult r = FBTransaction()->select(kSqlPruefungen, {});
    for (const QVariantList& row : r.rows) {
        if (row.size() >= 2)
            m_artHatPruefungen.insert(row[0].toInt(), row[1].toInt() > 0);
    }
}

void TfrmTeilnehmer::JobErhalten(int job)
{
    TfrmBasisFensterData3PageControl::JobErhalten(job);
    // The count has to come first, since FormShow enables the tabs from it.
    if (job == DataJob::Pruefungen) {
        PruefungenZaehlen();
        FormShow();
    }
}

void TfrmTeilnehmer::showEvent(QShowEvent* event)
{
    TfrmBasisFensterData3PageControl::showEvent(event);
    // The flag makes this run once; a window that is hidden and shown again does not go through
    // FormShow from here a second time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmTeilnehmer::FormShow()
{
    for (int art = 1; art <= 3; ++art)
        pgc()->setTabEnabled(art - 1, ArtHatPruefungen(art));
    // If the kind of the current page has no competitions, the first enabled page is taken. If no
    // page is enabled, the loop ends without a change.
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
    // Lets the insert below pass the beforeInsert handler. The local object clears the flag when
    // the function is left, also by an exception; if the flag stayed set, later insert requests
    // would go through without the steps that follow here.
    m_neuLaeuft = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_neuLaeuft};
    m_miLoeschen->setEnabled(false);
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
    q->setValue(fZuZahlen, 0);
    q->setValue(fGezahlt, 0);
    q->setValue(QStringLiteral("ART_ID"), art);
    if (art == TeilnehmerDaten::Einzel)
        q->setValue(QStringLiteral("GESCHLECHT"), QStringLiteral("D"));
    // Groups are left out, and so are the other kinds when numbers are given per competition,
    // because the participant then has no number of their own. The first value of the result is
    // taken; an empty result leaves the field as it is.
    if (art != TeilnehmerDaten::Gruppe && !m_optionen.StartnummerProPruefung) {
        const QueryResult r = FBTransaction()->select(TeilnehmerDaten::SqlGetStartNr,
                                                      {{QStringLiteral("ART_ID"), art},
                                                       {QStringLiteral("INDATEN"), QStringLiteral("1")},
                                                       {QStringLiteral("PRUEFUNG_ID"), QVariant()}});
        if (!r.rows.isEmpty() && !r.rows.first().isEmpty())
            q->setValue(QStringLiteral("STARTNR"), r.rows.first().first());
    }
    // The gender box has no field link and would not show the default set above without this call.
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::qryBeforeEdit()
{
    if (Ansage())
        throw AbortOperation();
}

void TfrmTeilnehmer::qryBeforePost()
{
    RecordSet* q = qry();
    // Done before the required fields are checked, so a class that is cleaned away counts as
    // missing where the kind demands one.
    if (!q->isNull(fLK) && TeilnehmerDaten::KlasseBereinigt(q->value(fLK).toString()).isEmpty())
        q->setValue(fLK, QVariant());
    const int art = Art();
    const QStringList pflicht = TeilnehmerDaten::Pflichtfelder(art);
    // Goes through the fields in a fixed order and stops at the first empty one, so the user gets
    // one message at a time with the focus in the field concerned. The exception stops the post;
    // the base class is reached only when nothing is missing.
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
    TfrmBasisFensterData3PageControl::qryBeforePost();
}

void TfrmTeilnehmer::qryAfterCancel()
{
    // Fee rows changed through "Details" go with the cancelled edit.
    if (m_gebuehrenGeaendert) {
        // The rollback takes back everything not yet committed on the window's transaction, not
        // the fee rows alone, but keeps the transaction usable for the queries that follow.
        m_gebuehrenGeaendert = false;
        FBTransaction()->rollbackRetaining();
    }
    TfrmBasisFensterData3PageControl::qryAfterCancel();
}

void TfrmTeilnehmer::Abbrechen()
{
    // Scroll events are off while the two cancels change the record sets, and the local object
    // switches them on again even after an exception. The buttons and displays are therefore
    // refreshed by hand at the end.
    DetachScrollEvents();
    struct Attach {
        TfrmTeilnehmer* w;
        ~Attach() { w->AttachScrollEvents(); }
    } attach{this};
    // The entry is cancelled first, while the participant row it depends on is still in place;
    // cancelling a new participant removes that row.
    if (m_qryDetail->isEditing())
        m_qryDetail->cancel();
    if (qry()->isEditing())
        qry()->cancel();
    KnoepfeZuruecksetzen();
    AufstellungAnzeigen();
    ZahlungAnzeigen();
}

void TfrmTeilnehmer::TeilnehmerLoeschen()
{
    if (Ansage() || qry()->isEmpty() || qry()->isEditing() || m_qryDetail->isEditing())
        return;
    if (AskWarningYesNo(ExpandLineBreaks(TeilnehmerDaten::FrageLoeschen)) != mrYes)
        return;
    // The deletion runs on the window's transaction and becomes permanent in CommitAndRefresh.
    // After a database error the message is shown and the function ends without a commit or a
    // refresh.
    try {
        FBTransaction()->execute(TeilnehmerDaten::SqlTeilnehmerLoeschen,
                                 {{QStringLiteral("IDATENID"), qry()->value(fID)}});
    }
    catch (const DatabaseError& e) {
        FormsHost::current().FBFehlerBehandlung(e, false);
        return;
    }
    CommitAndRefresh(true, true, QString(), true, false);
    // The deleted row cannot be returned to, so the list starts again at the top.
    qry()->first();
    KnoepfeZuruecksetzen();
}

bool TfrmTeilnehmer::Locate(const QString& rowId)
{
    // Looks for the exact row first and then for a row of the same participant: '12.5' falls back
    // to participant 12, for instance when that entry no longer exists. A key with nothing before
    // the dot gives false.
    if (qry()->locateRowKey(rowId))
        return true;
    const QString id = rowId.section(QLatin1Char('.'), 0, 0);
    return !id.isEmpty() && qry()->locate(fID, id.toLongLong());
}

bool TfrmTeilnehmer::DetailsInEdit()
{
    return m_qryDetail->isEditing();
}

bool TfrmTeilnehmer::SpeichernPruefen(bool NoCommit)
{
    // A shortcut can start a save without the focus leaving the field, so the text just typed may
    // not have reached the record set. The link is found as a direct child of the focused editor
    // and told to store it. A focus outside this window is ignored.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) {
        QObject* editor = focus;
        // An editable combo box's line edit belongs to the combo box's link.
        if (qobject_cast<QLineEdit*>(focus) && qobject_cast<QComboBox*>(focus->parentWidget()))
            editor = focus->parentWidget();
        if (auto* link = editor->findChild<DataFieldLink*>(QString(), Qt::FindDirectChildrenOnly))
            link->store();
    }
    return TfrmBasisFensterData3PageControl::SpeichernPruefen(NoCommit);
}

bool TfrmTeilnehmer::SpeichernPruefenDetails()
{
    // Returns true only when an entry was posted. The post runs qryDetailBeforePost and
    // qryDetailAfterPost, so questions about sorting or transfer can appear during this call.
    if (m_qryDetail->state() != RecordSet::State::Edit)
        return false;
    m_qryDetail->post();
    DoRefresh = true;
    return true;
}

void TfrmTeilnehmer::CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                                      bool MitOpen)
{
    if (m_speichernLaeuft)
        return;
    // Worked out before the base call, because the flags may differ when it returns. A nested
    // call, or one during creation, does not count as a commit, so the mark for changed fees
    // survives it and a later cancel still rolls them back.
    const bool committing = !CommitInAction && !FCreateInProcess;
    MyGrid->setEnabled(false);
    // Keeps its own pointer, so exactly the grid that was locked is unlocked again, even if MyGrid
    // has changed meanwhile or an exception passes through.
    struct Enable {
        DataGrid* g;
        ~Enable() { g->setEnabled(true); }
    } enable{MyGrid};
    TfrmBasisFensterData3PageControl::CommitAndRefresh(blRefresh, blSubmit, RowID, MitSpeichern, MitOpen);
    if (committing && !qry()->isEditing())
        m_gebuehrenGeaendert = false;
    // If a row is still in edit, for example because a post was refused, the editing buttons stay.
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
        qry()->post();
        // Still in edit means that the post did not go through, and the fee rows would have no
        // saved participant to refer to.
        if (qry()->isEditing())
            return;
    }
    // A post ends the edit, so the row is opened again. The new amount due is then saved or
    // cancelled together with the fee rows.
    if (!qry()->isEditing())
        qry()->edit();
    // The fees are written on the window's own transaction and committed with the participant
    // row, so the fee rows and the amount due can never disagree.
    TfrmKasse dlg(this, FBTransaction(), qry()->value(fID).toLongLong());
    if (dlg.exec() != QDialog::Accepted)
        return;
    qry()->setValue(fZuZahlen, dlg.Summe.toDouble());
    // Tells qryAfterCancel to roll the fee rows back, and the beforeEdit handler of the entries to
    // save the participant first.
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
    if (!q->isEditing())
        q->edit();
    // Each pair names two fields that exchange their contents. The first value is kept aside,
    // because its field is overwritten before the second one is set.
    for (const auto& [a, b] : TeilnehmerDaten::DoppelTausch()) {
        // With a start number per competition the list shows the entry's number, which is no
        // number of either vaulter.
        if (a == QLatin1String("STARTNR") && m_optionen.StartnummerProPruefung)
            continue;
        const QVariant va = q->value(a);
        q->setValue(a, q->value(b));
        q->setValue(b, va);
    }
    // The row key is handed over so that the same row can be found again after the list has been
    // refreshed.
    CommitAndRefresh(true, true, q->rowKey(), true, false);
}

void TfrmTeilnehmer::MailSenden()
{
    if (qry()->isEmpty())
        return;
    // An address from which no link can be made gives an empty URL, and then no mail program is
    // started.
    const QUrl url = TeilnehmerDaten::MailtoUrl(qry()->value(fEmail).toString());
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

// --- Look-ups and aids ---

void TfrmTeilnehmer::FnNummerVerlassen(int art, const QString& field)
{
    RecordSet* q = qry();
    // FN_NUMMER and FN_NUMMER_AP have an editor on each page, so a signal from a page other than
    // the current one is ignored. Without an edit in progress there is no row to fill in.
    if (!q->isEditing() || art != Art())
        return;
    Transaction* exec = m_umgebung.Ausfuehrung();
    // Without this transaction the look-up is skipped, and the number simply stays as typed.
    if (!exec)
        return;
    // The starting value covers FN_NUMMER_AP, the one number field without a branch of its own.
    // FN_NUMMER stands for a group, a single vaulter or the first of a pair, so there the kind
    // picks the search.
    GrunddatenSuche::Feld feld = GrunddatenSuche::Feld::Ansprechp;
    if (field == fFN)
        feld = art == TeilnehmerDaten::Gruppe   ? GrunddatenSuche::Feld::Gruppe
               : art == TeilnehmerDaten::Einzel ? GrunddatenSuche::Feld::Einzel
                                                : GrunddatenSuche::Feld::Doppel1;
    else if (field == fFN2)
        feld = GrunddatenSuche::Feld::Doppel2;
    // A copy of the whole row, taken before the loop further down begins to change it.
    QVariantMap record;
    for (const Field& f : q->fields())
        record.insert(f.name(), q->value(f.name()));
    const GrunddatenSuche::Ergebnis r = GrunddatenSuche(*exec).FnNummerVerlassen(feld, record);
    if (!r.Warnung.isEmpty())
        ShowWarning(ExpandLineBreaks(r.Warnung));
    for (auto it = r.Werte.cbegin(); it != r.Werte.cend(); ++it) {
        try {
            q->setValue(it.key(), it.value());
        }
        catch (const FieldError&) {
            // A base value the field cannot take is left out; the rest still helps.
        }
    }
}

Transaction* TfrmTeilnehmer::EigeneTransaktion() const
{
    // Null when the window runs on another kind of QuerySource. Local base data and the transfer
    // to other rounds are then skipped, while queries through FBTransaction go on working.
    auto* fb = dynamic_cast<FbQuerySource*>(FBTransaction());
    return fb ? &fb->transaction() : nullptr;
}

void TfrmTeilnehmer::GruppeVerlassen()
{
    RecordSet* q = qry();
    // Only a group without a number is looked up by its name here; one with a number is served by
    // FnNummerVerlassen.
    if (Art() != TeilnehmerDaten::Gruppe || !q->isEditing() || !isEmptyNumber(q->value(fFN)))
        return;
    Transaction* tr = EigeneTransaktion();
    const QString gruppe = q->value(fGruppe).toString();
    if (!tr || gruppe.isEmpty())
        return;
    const auto row = GrunddatenLokal(*tr).Lesen(gruppe);
    if (!row)
        return;
    for (const QString& column : GrunddatenLokal::Spalten) {
        if (!q->hasField(column))
            continue; // the line-up is not part of the participant row
        try {
            q->setValue(column, row->value(column));
        }
        catch (const std::exception&) {
            // One column that does not fit skips that column only.
        }
    }
}

void TfrmTeilnehmer::LokaleGrunddatenSpeichern()
{
    RecordSet* q = qry();
    Transaction* tr = EigeneTransaktion();
    if (!tr || Art() != TeilnehmerDaten::Gruppe || q->isEmpty())
        return;
    const QVariant pr = m_qryDetail->value(QStringLiteral("PRUEFUNG_ID"));
    const QueryResult lpo = FBTransaction()->select(kSqlLpo, {{fID, pr}});
    // No row, or an LPO value other than '1', counts as false. SollSpeichern then decides from the
    // option, this value, the number and the group name whether anything is kept.
    const bool istLpo = !lpo.rows.isEmpty() && lpo.rows.first().value(0).toString() == QLatin1String("1");
    const QString gruppe = q->value(fGruppe).toString();
    if (!GrunddatenLokal::SollSpeichern(m_optionen.GrunddatenLokalVerwenden, istLpo, q->value(fFN), gruppe))
        return;
    GrunddatenLokal lokal(*tr);
    QVariantMap werte;
    // Columns the list has come from the participant row, the others, namely the line-up, from the
    // entry. GruppeVerlassen skips those same columns when it reads the data back.
    for (const QString& column : GrunddatenLokal::Spalten)
        werte.insert(column, q->hasField(column) ? q->value(column) : m_qryDetail->value(column));
    // The question appears only for a group that is not stored yet, and only without the automatic
    // option. A known group is updated without asking.
    if (!lokal.Vorhanden(gruppe) && !m_optionen.GrunddatenLokalAuto &&
        AskYesNo(ExpandLineBreaks(GrunddatenLokal::Frage)) != mrYes)
        return;
    lokal.Speichern(gruppe, werte);
}

void TfrmTeilnehmer::VereinTaste(QLineEdit* edit)
{
    const int art = Art();
    const bool option = art == TeilnehmerDaten::Gruppe   ? m_optionen.AutoGruppeVerein
                        : art == TeilnehmerDaten::Einzel ? m_optionen.AutoEinzelVerein
                                                         : m_optionen.AutoDoppelVerein;
    if (!option)
        return;
    const QString typed = edit->text();
    const auto entry = Eingabehilfen::Vervollstaendigen(typed, m_umgebung.Vereinsliste());
    if (!entry)
        return;
    // Puts in the whole entry and selects the part after the typed length, so the next key
    // replaces the suggestion. With 'Vol' typed and 'Voltigierverein' found, the selection starts
    // at 3 and is 12 characters long.
    edit->setText(*entry);
    edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry->size() - typed.size()));
}

void TfrmTeilnehmer::NamenTaste(QLineEdit* edit, const QString& column)
{
    if (!m_optionen.AutoGruppeNamen)
        return;
    // For column N3 the prefix is N, so the contents of N1, N2, N4 and so on serve as suggestions;
    // column V3 is compared with the other V fields. The texts of the fields are read, so names
    // that are not saved yet count too.
    const QString prefix = column.left(1);
    QStringList others;
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i) {
        QLineEdit* other = m_aufstellung.value(prefix + QString::number(i));
        if (other && other != edit)
            others << other->text();
    }
    const QString typed = edit->text();
    const auto entry = Eingabehilfen::Vervollstaendigen(typed, others);
    if (!entry)
        return;
    edit->setText(*entry);
    edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry->size() - typed.size()));
}

bool TfrmTeilnehmer::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // 0 for whatever is not a line-up field, so a test for tag > 0 below also guarantees that edit
    // is not null.
    const int tag = edit ? edit->property("tag").toInt() : 0;
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (edit && !edit->isReadOnly()) {
            // On release the character is already in the field, so the completion sees it. The
            // club test comes first because dbedVEREIN also begins with dbedV, and the tag keeps
            // participant fields such as dbedNAME_2 out of the second branch.
            const int code = keyCode(static_cast<QKeyEvent*>(event));
            const QString name = edit->objectName();
            if (name.startsWith(QLatin1String("dbedVEREIN")) && Eingabehilfen::IstVereinsTaste(code))
                VereinTaste(edit);
            else if (tag > 0 &&
                     (name.startsWith(QLatin1String("dbedN")) || name.startsWith(QLatin1String("dbedV"))) &&
                     Eingabehilfen::IstNamensTaste(code))
                NamenTaste(edit, name.mid(4, 1) + QString::number(tag));
        }
        break;
    case QEvent::KeyPress:
        if (qobject_cast<QSpinBox*>(watched)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // By default a spin box takes over its value while digits are being typed, so
            // Positionen sees the new number although the field still has the focus. Returning
            // true keeps Enter from being handled any further.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // While a position field has the focus, Enter sorts.
                m_btnSortieren->click();
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (qobject_cast<QTableView*>(watched))
            UserAction([this] { SpeichernPruefen(false); });
        break;
    case QEvent::MouseButtonPress:
        if (tag > 0) {
            // Only remembers where a drag might begin. The press is passed on, so a click still
            // places the cursor.
            m_dragSender = edit;
            m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        }
        break;
    case QEvent::MouseMove:
        if (tag > 0) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton)) {
                m_dragSender = nullptr;
                break;
            }
            // A drag starts once the distance across plus the distance down reaches 5 pixels: (3,
            // 2) is enough, a slight tremble during a click is not. It must have begun in the same
            // field, and the line-up must be open to changes.
            if (m_dragSender == edit && (me->position().toPoint() - m_dragStart).manhattanLength() >= 5 &&
                EintragAktuell() && !Ansage()) {
                auto* drag = new QDrag(edit);
                auto* mime = new QMimeData;
                mime->setData(QLatin1String(kDragFormat), QByteArray::number(tag));
                drag->setMimeData(mime);
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (tag > 0) {
            auto* de = static_cast<QDropEvent*>(event);
            // A drop is possible only where these events are accepted. Text dragged in from
            // elsewhere lacks the format and is left to the normal handling.
            if (de->mimeData()->hasFormat(QLatin1String(kDragFormat))) {
                de->acceptProposedAction();
                return true;
            }
        }
        break;
    case QEvent::Drop:
        if (tag > 0) {
            auto* de = static_cast<QDropEvent*>(event);
            if (de->mimeData()->hasFormat(QLatin1String(kDragFormat))) {
                // The data holds the row the drag started from, and tag is the row it was dropped
                // on.
                const int from = de->mimeData()->data(QLatin1String(kDragFormat)).toInt();
                de->acceptProposedAction();
                UserAction([this, from, tag] { AufstellungTauschen(from, tag); });
                return true;
            }
        }
        break;
    default:
        break;
    }
    return TfrmBasisFensterData3PageControl::eventFilter(watched, event);
}

// --- Line-up ---

GruppenAufstellung::Zeilen TfrmTeilnehmer::AufstellungLesen() const
{
    QVariantMap columns;
    // Reads the record set and not the input fields, so text that a link has not stored yet is not
    // included. The keys of m_aufstellung supply the column names.
    for (auto it = m_aufstellung.cbegin(); it != m_aufstellung.cend(); ++it)
        columns.insert(it.key(), m_qryDetail->value(it.key()));
    return GruppenAufstellung::AusSpalten(columns);
}

void TfrmTeilnehmer::AufstellungSchreiben(const GruppenAufstellung::Zeilen& zeilen)
{
    const QVariantMap columns = GruppenAufstellung::AlsSpalten(zeilen);
    // The entry has to be in edit at this point; both callers open it beforehand.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        m_qryDetail->setValue(it.key(), it.value());
}

GruppenAufstellung::Positionen TfrmTeilnehmer::Positionen() const
{
    GruppenAufstellung::Positionen p{};
    for (int i = 0; i < GruppenAufstellung::AnzahlPositionen; ++i)
        p[i] = m_edPos[i]->value();
    return p;
}

void TfrmTeilnehmer::PositionenZuruecksetzen()
{
    m_positionenSetzen = true;
    for (int i = 0; i < GruppenAufstellung::AnzahlPositionen; ++i)
        m_edPos[i]->setValue(i + 1);
    m_positionenSetzen = false;
}

void TfrmTeilnehmer::AufstellungSortieren(bool blSofort)
{
    if (Art() != TeilnehmerDaten::Gruppe || !EintragAktuell() || Ansage())
        return;
    const GruppenAufstellung::Sortierung s = GruppenAufstellung::Sortieren(AufstellungLesen(), Positionen());
    // On a conflict the function ends before anything is written. After a click on the button the
    // typed numbers are still there to be corrected.
    if (s.konflikt) {
        ShowWarning(ExpandLineBreaks(GruppenAufstellung::KonfliktMeldung(*s.konflikt)));
        return;
    }
    if (!m_qryDetail->isEditing())
        m_qryDetail->edit();
    AufstellungSchreiben(s.zeilen);
    // Has to come before the save below, because qryDetailBeforePost would otherwise find changed
    // positions and ask whether to sort.
    PositionenZuruecksetzen();
    // With blSofort false the call comes from qryDetailBeforePost, in the middle of a post, where
    // no second save may be started. The mark lets qryDetailAfterPost offer the transfer once the
    // row is written.
    if (!blSofort) {
        blUmsortiert = true;
        return;
    }
    // Saved first, with MitSpeichern true because the entry is still in edit, so that the transfer
    // starts from a stored line-up.
    CommitAndRefresh(false, true, QString(), true, false);
    AufstellungUebertragen(true);
}

void TfrmTeilnehmer::AufstellungTauschen(int a, int b)
{
    if (Art() != TeilnehmerDaten::Gruppe || !EintragAktuell() || Ansage())
        return;
    const bool before = NoAfterScroll;
    // Keeps qryAfterScroll out while the entry is opened and rewritten, since it would reset the
    // positions and clear blUmsortiert. The former value is restored, not simply false, because a
    // caller may have set it already.
    NoAfterScroll = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{NoAfterScroll, before};
    GruppenAufstellung::Zeilen zeilen = AufstellungLesen();
    // False ends the function before the entry is opened, so a drop that changes nothing does not
    // start an edit.
    if (!GruppenAufstellung::Tauschen(zeilen, a, b))
        return;
    if (!m_qryDetail->isEditing())
        m_qryDetail->edit();
    AufstellungSchreiben(zeilen);
    PositionenZuruecksetzen();
    // A swap does not save by itself. The question about the other rounds waits until the entry is
    // posted.
    blUmsortiert = true;
}

void TfrmTeilnehmer::AufstellungUebertragen(bool blNachSortieren)
{
    Transaction* tr = EigeneTransaktion();
    if (!tr || !EintragAktuell())
        return;
    const qint64 datenId = qry()->value(fID).toLongLong();
    const int pruefungId = qry()->value(fPR_ID).toInt();
    // Without other entries to adjust, the user is not asked at all.
    if (!GruppenAufstellung::HatAndereEintraege(*tr, datenId, pruefungId))
        return;
    // After a click on the sort button the short question is enough. After a swap, or a sort
    // during saving, the text first says that the order was changed.
    if (AskYesNo(ExpandLineBreaks(blNachSortieren ? kFrageUebertragen : kFrageUebertragenGeaendert)) != mrYes)
        return;
    // The current entry's line-up is the model for the others and is written on the same
    // transaction. The commit follows with MitSpeichern false, as the entry itself has been posted
    // by then.
    GruppenAufstellung::Uebertragen(*tr, datenId, pruefungId, AufstellungLesen());
    CommitAndRefresh(true, true, QString(), false, false);
}

bool TfrmTeilnehmer::FormularPosVorbereiten(Report& report)
{
    // Saves first, because the form is filled from the database and not from the input fields.
    // Without a current entry there is no line-up to show, and false makes both callers stop.
    SpeichernPruefen(false);
    if (!EintragAktuell())
        return false;
    const QueryResult r =
        FBTransaction()->select(gruppePosSql(), {{QStringLiteral("Daten_ID"), qry()->value(fID)},
                                                 {QStringLiteral("Pruefung_ID"), qry()->value(fPR_ID)}});
    // Column names are turned to upper case to match the placeholders of the layout. Each value is
    // passed on as text, so a null leaves its place on the form empty.
    ReportData zeilen;
    for (const QueryColumn& c : r.columns)
        zeilen.fields << c.name.toUpper();
    for (const QVariantList& row : r.rows) {
        QStringList texts;
        for (const QVariant& v : row)
            texts << v.toString();
        zeilen.rows << texts;
    }
    report.setTemplate(ReportTemplate::parse(gruppePosLayout()));
    report.clearData();
    report.setDataSource(QStringLiteral("plGruppePos"), zeilen);
    // The count line only where the judging sheet lets the number of vaulters vary.
    report.setObjectVisible(QStringLiteral("pplblVoltis"),
                            qry()->value(QStringLiteral("ANZ_VOLTI_VARIABEL")).toString() ==
                                QLatin1String("1"));
    report.setDocumentName(QStringLiteral("Formular zur Bestimmung der Reihenfolge"));
    return true;
}

void TfrmTeilnehmer::FormularPosDrucken()
{
    Report report;
    if (!FormularPosVorbereiten(report))
        return;
    // Printed at once on the printer, without preview.
    QPrinter printer;
    report.print(printer);
}

void TfrmTeilnehmer::FormularPosAlsPdf(const QString& fileName)
{
    Report report;
    // Uses the same prepared report as the printout; without a current entry no file is written.
    if (FormularPosVorbereiten(report))
        report.printToPdf(fileName);
}

void TfrmTeilnehmer::qryDetailBeforePost()
{
    // Asks only when numbers were typed but not applied. Yes sorts inside the running post, so the
    // new order is saved with it. After no, or after a conflict, the entry is saved in the order
    // it had, and the boxes are reset in each of these cases.
    if (Art() == TeilnehmerDaten::Gruppe && GruppenAufstellung::PositionenGeaendert(Positionen()) &&
        AskYesNo(ExpandLineBreaks(kFrageSortieren)) == mrYes)
        AufstellungSortieren(false);
    PositionenZuruecksetzen();
}

void TfrmTeilnehmer::qryDetailAfterPost()
{
    // Cleared before the transfer, because that can lead to CommitAndRefresh, and the same change
    // must not be offered twice.
    if (blUmsortiert) {
        blUmsortiert = false;
        AufstellungUebertragen(false);
    }
    // Stored before the commit in the next step, so the local base data become permanent together
    // with the entry. MitSpeichern is false there, since the entry has just been posted.
    LokaleGrunddatenSpeichern();
    CommitAndRefresh(false, true, QString(), false, false);
}
