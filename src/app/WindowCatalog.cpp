/*
 * Builds the table that ties ribbon commands to windows: factories, checks before opening and work
 * after closing. The functions before the table gather what a window needs from the running
 * program, largely as callbacks that read the options, the main window or the data module at the
 * moment the window calls them. WindowCommands takes a row, runs its checks, and only when they
 * return true makes and shows the window. Working windows are made without parent because the
 * frame takes them; dialogs get the main window. The callbacks outlive the call that made them, so
 * the main window and the data module must live longer than the windows.
 */
#include "app/WindowCatalog.h"

#include "app/AdministrationSettings.h"
#include "app/ChatPanel.h"
#include "app/CommandChecks.h"
#include "app/Optionen.h"
#include "app/TfrmMain.h"
#include "app/TfrmPrintPos.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "forms/FbQuerySource.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmAlleNenngelder.h"
#include "windows/administration/TfrmKassenvorbereitung.h"
#include "windows/administration/TfrmLongenfuehrer.h"
#include "windows/administration/TfrmNochZuZahlen.h"
#include "windows/administration/TfrmPferde.h"
#include "windows/administration/TfrmPruefungen.h"
#include "windows/administration/TfrmSerienEmail.h"
#include "windows/administration/TfrmStartfolgen.h"
#include "windows/administration/TfrmTeilnehmer.h"
#include "windows/administration/TfrmVeranstalter.h"
#include "windows/administration/TfrmVordruck.h"
#include "windows/scoring/TfrmBewertungsbogenverwaltung.h"
#include "windows/scoring/TfrmMeisterschaften.h"
#include "windows/scoring/TfrmMeisterschaftenDef.h"
#include "windows/scoring/TfrmNoteneingabeFEIDoppel.h"
#include "windows/scoring/TfrmNoteneingabeFEIEinzel.h"
#include "windows/scoring/TfrmNoteneingabeFEIGruppe.h"
#include "windows/scoring/TfrmNoteneingabeLPODoppel.h"
#include "windows/scoring/TfrmNoteneingabeLPOEinzel.h"
#include "windows/scoring/TfrmNoteneingabeLPOGruppe.h"
#include "windows/scoring/TfrmRangfolgen.h"
#include "windows/scoring/TfrmRangfolgenDef.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {
// The participants window reads the options, the club list and the workplace role of the
// running program, and runs its look-ups in the data module's execution transaction.
QWidget* TeilnehmerFenster(const WindowContext& c)
{
    // The callbacks below stay in the window after this function has returned, so they capture
    // these pointers and not the reference c, which may be gone by then.
    TfrmMain* main = &c.main;
    TDataMod* dataMod = &c.dataMod;
    TeilnehmerUmgebung umgebung;
    // Filled anew at each call, so a window that is already open gets changed options the next
    // time it asks.
    umgebung.Optionen = [] {
        const Optionen& o = Optionen::current();
        TeilnehmerOptionen t;
        t.ErsterBuchstabeGross = o.checked(Opt::ErsterBuchstabeGross);
        t.JahrgangAutomatisch = o.checked(Opt::JahrgangAutomatisch);
        t.AutoGruppeVerein = o.checked(Opt::AutoGruppeVerein);
        t.AutoEinzelVerein = o.checked(Opt::AutoEinzelVerein);
        t.AutoDoppelVerein = o.checked(Opt::AutoDoppelVerein);
        t.AutoGruppeNamen = o.checked(Opt::AutoGruppeNamen);
        t.GrunddatenLokalVerwenden = o.checked(Opt::GrunddatenLokalVerwenden);
        t.GrunddatenLokalAuto = o.checked(Opt::GrunddatenLokalAuto);
        // Startnummern is a number, the window wants a yes or no: 1 gives true, any other value
        // such as 0 or 2 gives false.
        t.StartnummerProPruefung = o.Startnummern == 1;
        t.Landesverbaende = o.Landesverbaende;
        return t;
    };
    umgebung.Vereinsliste = [main] { return main->Vereinsliste; };
    // The role is kept nowhere else here: the check mark of the command is the state, read at each
    // call. An unknown command name makes action() throw.
    umgebung.IstAnsage = [main] { return main->action(QStringLiteral("miAnsage"))->isChecked(); };
    // Hands out the address of the data module's own transaction. The window uses it but must not
    // delete it.
    umgebung.Ausfuehrung = [dataMod] { return &dataMod->FBExecTransaction; };
    // The rest of a long list, read on a connection of its own while the window takes keys.
    umgebung.ImHintergrundLesen = [params = dataMod->FBConnection.params()](const QString& sql,
                                                                            const QVariantMap& werte) {
        // Both objects belong to this one call, and the source is destroyed before the connection
        // it reads from. The parameters were copied when the window was made, so the read does not
        // touch the data module's connection, and parameters changed later do not reach this
        // window.
        Connection connection;
        connection.open(params);
        FbQuerySource source(connection, TransactionParams::reader());
        return source.select(sql, werte);
    };
    // "+" beside an entry's horse or lunger: the program's list in select mode, a new record
    // with the participant's club ready for typing; OK takes the record shown.
    umgebung.Auswaehlen = [main](bool pferd, qint64 aktuell, const QString& verein) -> std::optional<qint64> {
        // These are the dialogs kept since the program start, found as children of the main
        // window. The cast gives both branches the common base type, without which the conditional
        // expression does not compile.
        TfrmStammdatenDlg* d = pferd ? static_cast<TfrmStammdatenDlg*>(main->findChild<TfrmPferde*>())
                                     : main->findChild<TfrmLongenfuehrer*>();
        if (!d)
            return std::nullopt;
        // The record to return to: 17 stays 17, while 0 and negative numbers become 0, the same
        // value the ribbon rows use for no record. As the dialog is kept, ID and Verein stay set
        // after this call until beforeShow of its row clears them.
        d->ID = aktuell > 0 ? aktuell : 0;
        d->Verein = verein;
        // Select mode: the button reads "Aus&wählen" and a double click on a row takes it; the
        // list opened from the ribbon afterwards is a plain list again.
        d->SetOKIsSelect(true);
        // Switches select mode off in its destructor, so it happens on OK, on cancel and when an
        // exception leaves the function. A plain call at the end would be skipped by the early
        // returns.
        struct Auswahlende {
            TfrmStammdatenDlg* d;
            ~Auswahlende() { d->SetOKIsSelect(false); }
        } ende{d};
        // The list is read again first: horses an import or a station added since it was last
        // shown are there to choose from.
        QTimer::singleShot(0, d, [d] {
            UserAction([d] {
                d->qry()->refresh();
                d->qry()->insert();
            });
        });
        if (main->ShowModalDialog(*d) != QDialog::Accepted)
            return std::nullopt;
        // A record without ID must come back as no choice: toLongLong() would turn the null into
        // 0, which the caller could take for a real number.
        const QVariant id = d->qry()->value(QStringLiteral("ID"));
        return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
    };
    // The environment is moved in, so nothing after this line may use it.
    return new TfrmTeilnehmer(nullptr, std::move(umgebung));
}

// A double click on an entry in a list opens a new participants window on that entry.
TeilnehmerZeigen TeilnehmerAufEintrag(const WindowContext& c)
{
    // The context is captured by copy because the list window keeps this function long after c has
    // gone; the copy still refers to the same main window and data module. This way in does not
    // pass through WindowCommands, so neither the switch question nor the precondition of the
    // participants row is run, and the steps of opening a working window are repeated here.
    return [c](int art, const QVariant& datenId, const QVariant& pruefungId) {
        QWidget* made = nullptr;
        // When making the window fails, nothing is added to the frame and the unsaved mark is left
        // alone.
        if (!UserAction([&] { made = TeilnehmerFenster(c); }) || !made)
            return;
        c.main.setDatenSindNeu(false);
        // The cast needs no check because TeilnehmerFenster makes nothing but a TfrmTeilnehmer.
        auto* w = static_cast<TfrmTeilnehmer*>(made);
        QMdiSubWindow* sub = c.main.mdiArea()->addSubWindow(w);
        // Closing deletes the subwindow together with the participants window in it; otherwise it
        // would only be hidden and stay in the frame's list.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // art counts from 1 and the pages from 0: art 1 selects page 0, art 3 selects page 2. The
        // page is chosen before Locate, which then searches with the right kind of entry showing.
        UserAction([&] { w->pgc()->setCurrentIndex(art - 1); });
        w->show();
        c.main.mdiArea()->setActiveSubWindow(sub);
        // The entry is named by both numbers joined with a dot: datenId 12 and pruefungId 5 give
        // "12.5". A failure here leaves the window open, just not on the entry.
        UserAction([&] { w->Locate(datenId.toString() + QLatin1Char('.') + pruefungId.toString()); });
    };
}

// The championships window calculates with the data module and follows the options.
QWidget* MeisterschaftenFenster(const WindowContext& c)
{
    // Captured as a pointer by the calculation callback, which the window may call at any time
    // while it is open.
    TDataMod* dataMod = &c.dataMod;
    MeisterschaftenUmgebung umgebung;
    umgebung.Rechnen = [dataMod](int id, bool silent) { dataMod->MeisterschaftRechnen(id, silent); };
    umgebung.AutomatischAktualisieren = [] {
        return Optionen::current().checked(Opt::MeisterschaftenAutoRefresh);
    };
    // The font is asked for through a callback, so a new choice in the options can reach an open
    // championships window; the rankings window gets a fixed font instead.
    umgebung.Schrift = [] { return Optionen::current().FontRangfolgen.toFont(); };
    return new TfrmMeisterschaften(std::move(umgebung));
}

const QString msgErstPruefungen = QStringLiteral("Bitte richten Sie zunächst die Prüfungen ein!");

// Championships are made of competitions: without any there is nothing to define.
bool PruefungenVorhanden(const WindowContext&)
{
    // Stays false unless the query has run and found a row. The two kinds of false differ for the
    // user: a failed query ends in the return below, without the request to set up competitions.
    bool vorhanden = false;
    if (!UserAction([&] {
            // A transaction of its own, ended by rollback because it only reads. One row is enough
            // to answer the question, hence FIRST 1.
            const auto tx = FormsHost::current().NewTransaction();
            tx->startTransaction();
            vorhanden = !tx->select(QStringLiteral("SELECT FIRST 1 ID FROM PRUEFUNGEN"), {}).rows.isEmpty();
            tx->rollback();
        }))
        return false;
    if (!vorhanden)
        ShowWarning(msgErstPruefungen);
    return vorhanden;
}

// The ranking windows calculate with the data module's RangfolgeRechnen.
RangfolgenRechner RechnerDes(TDataMod& dataMod)
{
    // Holds a reference to the data module, not to the context, so the function may be kept by a
    // window after the context has gone. The transaction is passed on as it comes.
    return [&dataMod](int FolgenID, bool Silent, Transaction* MyTransaction) {
        dataMod.RangfolgeRechnen(FolgenID, Silent, MyTransaction);
    };
}

// The rankings window reads the options of the running program.
QWidget* RangfolgenFenster(const WindowContext& c)
{
    // Two kinds of options meet here: the automatic refresh is looked up again at each call, while
    // the start number mode and the font are read once. A rankings window already open keeps those
    // two until it is opened anew.
    const Optionen& o = Optionen::current();
    RangfolgenUmgebung u;
    u.Rechnen = RechnerDes(c.dataMod);
    u.AutomatischAktualisieren = [] { return Optionen::current().checked(Opt::RangfolgenAutoRefresh); };
    u.StartnummerProPruefung = o.Startnummern == 1;
    // Put together from the stored parts; each style is set explicitly, so a style that is off in
    // the options is off in the window too.
    QFont schrift(o.FontRangfolgen.name, o.FontRangfolgen.size);
    schrift.setBold(o.FontRangfolgen.bold);
    schrift.setItalic(o.FontRangfolgen.italic);
    schrift.setUnderline(o.FontRangfolgen.underline);
    schrift.setStrikeOut(o.FontRangfolgen.strikeOut);
    u.Schrift = schrift;
    return new TfrmRangfolgen(std::move(u));
}

const QString msgErstPruefung = QStringLiteral("Bitte richten Sie erst eine Prüfung ein!");

// Participants are entered in competitions: without any competition the competitions dialog
// opens instead of the participants window.
bool PruefungVorhanden(const WindowContext& c)
{
    // As in PruefungenVorhanden, a failed query leaves through the return below, so the user is
    // not told to set up a competition that may well exist.
    bool vorhanden = false;
    if (!UserAction([&] {
            const auto tx = FormsHost::current().NewTransaction();
            tx->startTransaction();
            vorhanden = !tx->select(QStringLiteral("SELECT 1 FROM Pruefungen"), {}).rows.isEmpty();
            tx->rollback();
        }))
        return false;
    if (vorhanden)
        return true;
    ShowWarning(msgErstPruefung);
    // Runs the row of miPruefungen through its command, including that row's own check for the
    // event data. The result is false even if a competition was added there, so the participants
    // command has to be given again.
    c.main.action(QStringLiteral("miPruefungen"))->trigger();
    return false;
}

// The score-entry windows read the options, the workplace role and the main window's status
// items of the running program.
NoteneingabeUmgebung NoteneingabeUmgebungVon(const WindowContext& c)
{
    // Copied out of the context for the callbacks, which the score window keeps while it is open.
    TfrmMain* main = &c.main;
    NoteneingabeUmgebung u;
    // Read at each call, so options such as MaxNote changed during score entry are seen the next
    // time the window asks.
    u.Optionen = [] {
        const Optionen& o = Optionen::current();
        NoteneingabeOptionen n;
        n.KeinKomma = o.checked(Opt::KeinKomma);
        n.KeinAutoRefresh = o.checked(Opt::NoteneingabeKeinAutoRefresh);
        n.ZumNaechstenRichter = o.checked(Opt::ZumNaechstenRichter);
        n.NotenVertikal = o.NotenVertikal;
        n.StartnummerProPruefung = o.Startnummern == 1;
        n.MaxNote = o.MaxNote;
        return n;
    };
    u.RichterTisch = [main] { return main->RichterTisch(); };
    u.IstAnsage = [main] { return main->action(QStringLiteral("miAnsage"))->isChecked(); };
    // Both texts are set together, so the status line does not show a competition beside the round
    // of another one.
    u.StatusPruefung = [main](const QString& pruefung, const QString& durchgang) {
        main->statusItem(QStringLiteral("statPruefung"))->setText(pruefung);
        main->statusItem(QStringLiteral("statDurchgang"))->setText(durchgang);
    };
    // A reference into u, not a copy: what is assigned to a below ends up in the environment
    // returned.
    NoteneingabeAusgabeUmgebung& a = u.Ausgabe;
    a.Aktion = [main](const QString& name) { return main->action(name); };
    // Compares addresses only: true for the very window the main window has attached as its data
    // window, not for another of the same class.
    a.IstAktiv = [main](const QWidget* w) { return main->attachedDataWindow() == w; };
    a.IstNormal = [main] { return main->action(QStringLiteral("miNormal"))->isChecked(); };
    a.ChatText = [main](const QStringList& lines) { main->chat()->ErgebnisEinstellen(lines); };
    // The print position dialog lives as long as the program; a second click while it shows
    // does not open it again.
    a.DruckPosition = [main]() -> std::optional<std::pair<int, int>> {
        // The order of the conditions matters: the pointer is tested before it is used, and
        // visibility before ShowModalDialog could show the dialog a second time. No dialog, a
        // visible one and a cancelled one all give no position, which the caller must tell apart
        // from a chosen one.
        auto* dlg = main->findChild<TfrmPrintPos*>();
        if (!dlg || dlg->isVisible() || main->ShowModalDialog(*dlg) != QDialog::Accepted)
            return std::nullopt;
        // Read after OK from the kept dialog: first is AuswahlArt, second is PositionX.
        return std::pair<int, int>(dlg->AuswahlArt, dlg->PositionX);
    };
    a.Drucken = [main](Report& report) { report.show(Report::Device::Printer, main); };
    // The folder name is appended without a separator, so both paths rely on AppPath() ending in
    // one. They are fixed when the window is made.
    a.SoundDir = AppPath() + QStringLiteral("Sound");
    a.TemplatesDir = AppPath() + QStringLiteral("Templates");
    return u;
}

// At a judge's table the results of the other judges are closed before the scores are entered.
bool ErgebnisseSchliessen(const WindowContext& c)
{
    // With RichterTisch() at 0 nothing is closed; from 1 up, all ranking and championship windows
    // are. subWindowList() returns a list of its own, so closing windows inside the loop does not
    // disturb it.
    if (c.main.RichterTisch() > 0)
        for (QMdiSubWindow* sub : c.main.mdiArea()->subWindowList()) {
            QWidget* w = sub->widget();
            // qobject_cast gives null for a null pointer, so a subwindow without a widget is
            // passed over.
            if (qobject_cast<TfrmRangfolgen*>(w) || qobject_cast<TfrmMeisterschaften*>(w))
                sub->close();
        }
    // The rows use this as beforeQuestion, where false would stop the command. It is called for
    // its effect alone and lets score entry go on.
    return true;
}

// Gives the score-entry rows their factory from the window class alone. The environment is built
// inside the lambda, so it is made for each window when it opens and not once when the table is
// set up.
template <typename Window> std::function<QWidget*(const WindowContext&)> noteneingabe()
{
    return [](const WindowContext& c) -> QWidget* { return new Window(nullptr, NoteneingabeUmgebungVon(c)); };
}

const QString msgErstVeranstaltung = QStringLiteral("Bitte geben Sie erst die Veranstaltungsdaten ein!");

// After the organiser dialog closed with OK the status line shows the event as it is now.
void VeranstalterAngezeigt(QWidget* w, int result, const WindowContext& c)
{
    // After a cancel the status line keeps its texts, since the dialog's record may hold values
    // that were not accepted.
    if (result != QDialog::Accepted)
        return;
    // Reads from the dialog itself, so it has to run before the dialog is freed. Both callers keep
    // to this: WindowCommands through afterClose, and VeranstaltungVorhanden below. w must be a
    // TfrmVeranstalter.
    const RecordSet* conf = static_cast<TfrmVeranstalter*>(w)->qry();
    c.main.statusItem(QStringLiteral("statVeranstalter"))
        ->setText(conf->value(QStringLiteral("VERANSTALTER")).toString());
    c.main.statusItem(QStringLiteral("statDatum"))
        ->setText(conf->value(QStringLiteral("DATUMTEXT")).toString());
}

// Competitions need the event: without its number the organiser dialog comes first, and only
// its OK lets the competitions follow.
bool VeranstaltungVorhanden(const WindowContext& c)
{
    bool vorhanden = false;
    if (!UserAction([&] {
            const auto tx = FormsHost::current().NewTransaction();
            tx->startTransaction();
            // The result holds its rows on its own, so the transaction can end before they are
            // looked at.
            const QueryResult conf = tx->select(TfrmVeranstalter::SqlConf, {});
            tx->rollback();
            // No row, a null number and a number of blanks only all count as missing: "  " trims
            // to empty and opens the dialog, "42 " passes. The row test comes first, so that row 0
            // is read only if it exists.
            vorhanden =
                !conf.rows.isEmpty() && !conf.value(0, QStringLiteral("VNR")).toString().trimmed().isEmpty();
        }))
        return false;
    if (vorhanden)
        return true;
    ShowWarning(msgErstVeranstaltung);
    // Owns the dialog until this function returns, on each path. It is made inside UserAction, so
    // a failure while it is built ends the command here.
    std::unique_ptr<TfrmVeranstalter> dlg;
    if (!UserAction([&] { dlg = std::make_unique<TfrmVeranstalter>(c.parent); }))
        return false;
    const int result = c.main.ShowModalDialog(*dlg);
    // The dialog was opened directly and not through its command, so the afterClose of its row
    // does not run and the status line is updated by hand.
    VeranstalterAngezeigt(dlg.get(), result, c);
    return result == QDialog::Accepted;
}
} // namespace

// One row per window. A new window is its own file in windows/administration or
// windows/scoring and one row here.
const QList<WindowEntry>& WindowCatalog()
{
    // Built once at the first call and kept until the program ends, so references to its rows stay
    // valid. Fields must be named in the order WindowEntry declares them; those left out keep
    // their defaults, for example job 0, no check and no unsaved mark. windowClass has to match
    // the class name exactly, because open windows are recognised by it.
    static const QList<WindowEntry> catalog = {
        {
            .command = QStringLiteral("miTeilnehmer"),
            .windowClass = QStringLiteral("TfrmTeilnehmer"),
            .job = DataJob::Teilnehmer,
            .opening = Opening::Mdi,
            .create = TeilnehmerFenster,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit den Teilnehmern "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = PruefungVorhanden,
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miStartfolgen"),
            .windowClass = QStringLiteral("TfrmStartfolgen"),
            .job = DataJob::Startfolgen,
            .opening = Opening::Mdi,
            .create = [](const WindowContext& c) -> QWidget* {
                // The start number mode is fixed when the window is made; the second function lets
                // a double click in the list open the participants window.
                return new TfrmStartfolgen(nullptr, Optionen::current().Startnummern == 1,
                                           TeilnehmerAufEintrag(c));
            },
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit den Starterlisten "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 0, 0); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miVordruck"),
            .windowClass = QStringLiteral("TfrmVordruck"),
            .job = DataJob::Vordruck,
            .opening = Opening::Mdi,
            .create = [](const WindowContext& c) -> QWidget* {
                // Gets the same two things as the start lists, but this row has no precondition
                // and does not mark the tournament as unsaved.
                return new TfrmVordruck(nullptr, Optionen::current().Startnummern == 1,
                                        TeilnehmerAufEintrag(c));
            },
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für den Vordruck "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
        },
        {
            .command = QStringLiteral("miPferde"),
            .windowClass = QStringLiteral("TfrmPferde"),
            .job = DataJob::Pferde,
            .opening = Opening::ProgramDialog,
            .create = dialogOf<TfrmPferde>(),
            .beforeShow =
                [](QWidget* w) {
                    // The list opened from the ribbon neither presets a club nor returns to a horse.
                    auto* d = static_cast<TfrmPferde*>(w);
                    // The dialog is kept, so a selection from the participants window leaves its
                    // club and ID behind. Without clearing them the list would open for that club
                    // and on that horse.
                    d->Verein.clear();
                    d->ID = 0;
                },
        },
        {
            .command = QStringLiteral("miLongenfuehrer"),
            .windowClass = QStringLiteral("TfrmLongenfuehrer"),
            .job = DataJob::Longenfuehrer,
            .opening = Opening::ProgramDialog,
            .create = dialogOf<TfrmLongenfuehrer>(),
            .beforeShow =
                [](QWidget* w) {
                    auto* d = static_cast<TfrmLongenfuehrer*>(w);
                    // The same leftovers as for the horses, since the participants window selects
                    // from this dialog too.
                    d->Verein.clear();
                    d->ID = 0;
                },
        },
        {
            .command = QStringLiteral("miKassenvorbereitung"),
            .windowClass = QStringLiteral("TfrmKassenvorbereitung"),
            .opening = Opening::Dialog,
            .create = dialogOf<TfrmKassenvorbereitung>(),
        },
        {
            .command = QStringLiteral("miNochZuZahlen"),
            .windowClass = QStringLiteral("TfrmNochZuZahlen"),
            .opening = Opening::MdiAlwaysNew,
            .create = workingWindow<TfrmNochZuZahlen>(),
        },
        {
            .command = QStringLiteral("miNenngeldUebersicht"),
            .windowClass = QStringLiteral("TfrmAlleNenngelder"),
            .opening = Opening::Mdi,
            .create = workingWindow<TfrmAlleNenngelder>(),
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit der Nenngeld-Übersicht "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
        },
        {
            .command = QStringLiteral("miSerienEmail"),
            .windowClass = QStringLiteral("TfrmSerienEmail"),
            .opening = Opening::Dialog,
            .create = [](const WindowContext& c) -> QWidget* {
                // The administration's presets, read fresh: they may have changed since.
                AdministrationSettings& a = AdministrationSettings::current();
                // Must come before the copies below, which would otherwise take the presets of the
                // last load. The dialog works on the copy v, so a later load does not change it
                // while it is open.
                a.load();
                SerienEmailDaten v;
                v.smtpServer = a.SMTPServer;
                v.pop3Server = a.Pop3Server;
                v.benutzer = a.Benutzer;
                v.passwort = a.MailPasswort;
                v.absenderName = a.AbsenderName;
                v.absenderEmail = a.AbsenderEmail;
                v.mitAbruf = a.MitAbruf;
                v.mitLogin = a.MitLogin;
                return new TfrmSerienEmail(v, c.parent);
            },
        },
        {
            .command = QStringLiteral("miVeranstalter"),
            .windowClass = QStringLiteral("TfrmVeranstalter"),
            .job = DataJob::Veranstalter,
            .opening = Opening::Dialog,
            .create = dialogOf<TfrmVeranstalter>(),
            .afterClose = VeranstalterAngezeigt,
        },
        {
            .command = QStringLiteral("miPruefungen"),
            .windowClass = QStringLiteral("TfrmPruefungen"),
            .job = DataJob::Pruefungen,
            .opening = Opening::Dialog,
            .create = [](const WindowContext& c) -> QWidget* {
                // The judges go in from the options and come back through afterClose below. The
                // file name is appended to DataDir directly, which therefore has to end in a
                // separator.
                return new TfrmPruefungen(Optionen::current().Richter,
                                          c.dataMod.DataDir + QStringLiteral("Richter.txt"), c.parent);
            },
            .precondition = VeranstaltungVorhanden,
            // The judges used in the competitions are offered by the options from now on.
            .afterClose =
                [](QWidget* w, int, const WindowContext&) {
                    // The result is ignored: the list is taken over after a cancel as well as
                    // after OK. It is copied out while the dialog still exists.
                    Optionen::current().Richter = static_cast<TfrmPruefungen*>(w)->Richterliste;
                },
        },
        {
            .command = QStringLiteral("miBewertungsbogen"),
            .windowClass = QStringLiteral("TfrmBewertungsbogenverwaltung"),
            .job = DataJob::Bewertungsboegen,
            .opening = Opening::Dialog,
            .create = [](const WindowContext& c) -> QWidget* {
                // The highest mark is passed by the options as it stands at opening.
                return new TfrmBewertungsbogenverwaltung(Optionen::current().MaxNote, c.parent);
            },
            // The program is not ended from under the editor.
            .beforeShow =
                [](QWidget* w) {
                    // beforeShow gets no context, so the main window is reached as the dialog's
                    // parent, which the factory set to c.parent. If the parent is another widget,
                    // the command simply stays enabled.
                    if (auto* main = qobject_cast<TfrmMain*>(w->parentWidget()))
                        main->action(QStringLiteral("miBeenden"))->setEnabled(false);
                },
            .afterClose =
                [](QWidget*, int, const WindowContext& c) {
                    // The counterpart of beforeShow: afterClose runs whatever the result, so
                    // ending the program is possible again after OK and after a cancel.
                    c.main.action(QStringLiteral("miBeenden"))->setEnabled(true);
                },
        },
        {
            .command = QStringLiteral("miMeisterschaftenDef"),
            .windowClass = QStringLiteral("TfrmMeisterschaftenDef"),
            .job = DataJob::Meisterschaften,
            .opening = Opening::Dialog,
            .create = dialogOf<TfrmMeisterschaftenDef>(),
            .precondition = PruefungenVorhanden,
        },
        {
            .command = QStringLiteral("miMeisterschaften"),
            .windowClass = QStringLiteral("TfrmMeisterschaften"),
            .job = DataJob::Meisterschaften,
            .opening = Opening::Mdi,
            .create = MeisterschaftenFenster,
            .beforeQuestion = RichterTischPruefung,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit den Meisterschaften "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 0, 0); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miRangfolgenDef"),
            .windowClass = QStringLiteral("TfrmRangfolgenDef"),
            .job = DataJob::Rangfolgen,
            .opening = Opening::Dialog,
            .create = [](const WindowContext& c) -> QWidget* {
                // The definition dialog calculates through the same function as the rankings
                // window, so both use one RangfolgeRechnen.
                return new TfrmRangfolgenDef(RechnerDes(c.dataMod), c.parent);
            },
        },
        {
            .command = QStringLiteral("miRangfolgen"),
            .windowClass = QStringLiteral("TfrmRangfolgen"),
            .job = DataJob::Rangfolgen,
            .opening = Opening::Mdi,
            .create = RangfolgenFenster,
            .beforeQuestion = RichterTischPruefung,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit den Rangfolgen "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 0, 0); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miLPOGruppe"),
            .windowClass = QStringLiteral("TfrmNoteneingabeLPOGruppe"),
            .job = DataJob::NotenGruppen,
            .opening = Opening::Mdi,
            .create = noteneingabe<TfrmNoteneingabeLPOGruppe>(),
            .beforeQuestion = ErgebnisseSchliessen,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Gruppe "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 1, 1); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miLPOEinzel"),
            .windowClass = QStringLiteral("TfrmNoteneingabeLPOEinzel"),
            .job = DataJob::NotenEinzel,
            .opening = Opening::Mdi,
            .create = noteneingabe<TfrmNoteneingabeLPOEinzel>(),
            .beforeQuestion = ErgebnisseSchliessen,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Einzel "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 2, 1); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miLPODoppel"),
            .windowClass = QStringLiteral("TfrmNoteneingabeLPODoppel"),
            .job = DataJob::NotenPdD,
            .opening = Opening::Mdi,
            .create = noteneingabe<TfrmNoteneingabeLPODoppel>(),
            .beforeQuestion = ErgebnisseSchliessen,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Doppel "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 3, 1); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miFEIGruppe"),
            .windowClass = QStringLiteral("TfrmNoteneingabeFEIGruppe"),
            .job = DataJob::NotenGruppen,
            .opening = Opening::Mdi,
            .create = noteneingabe<TfrmNoteneingabeFEIGruppe>(),
            .beforeQuestion = ErgebnisseSchliessen,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Gruppe (FEI) "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 1, 2); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miFEIEinzel"),
            .windowClass = QStringLiteral("TfrmNoteneingabeFEIEinzel"),
            .job = DataJob::NotenEinzel,
            .opening = Opening::Mdi,
            .create = noteneingabe<TfrmNoteneingabeFEIEinzel>(),
            .beforeQuestion = ErgebnisseSchliessen,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Einzel (FEI) "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 2, 2); },
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miFEIDoppel"),
            .windowClass = QStringLiteral("TfrmNoteneingabeFEIDoppel"),
            .job = DataJob::NotenPdD,
            .opening = Opening::Mdi,
            .create = noteneingabe<TfrmNoteneingabeFEIDoppel>(),
            .beforeQuestion = ErgebnisseSchliessen,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Doppel (FEI) "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .precondition = [](const WindowContext& c) { return TeilnehmerPruefung(c, 3, 2); },
            .marksUnsaved = true,
        },
    };
    return catalog;
}
