/*
 * Builds the main window around a table of named commands and maintains their enabled state, the
 * status line, the recent files and the stored settings. Commands are created first, because the
 * menu, the ribbon and the handlers fetch them by name. A triggered command is announced by name
 * through a signal, and some also act here on the active working window, the window area or the
 * desktop. Work that needs the network, the database or the tournament data goes out through hooks
 * and callbacks. Closing asks its questions first and then shuts down once, in fixed order.
 */
#include "app/TfrmMain.h"

#include "app/ChatPanel.h"
#include "app/Dokumentation.h"
#include "app/ProgramIcons.h"
#include "app/Ribbon.h"
#include "app/StartTurnier.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/AltF4HotKey.h"
#include "forms/TfrmBasisFensterData.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// These keys name groups of the settings store: the window's own values sit under frmMain, those
// of ribbon and status line under frmMain/Menu. Renaming one loses what users have stored.
const QString frmMainKey = QStringLiteral("frmMain");
const QString menuKey = QStringLiteral("frmMain/Menu");
const QString recentKey = QStringLiteral("Menü");
// Upper limit for the numbered entries read at start. The list itself is not cut to this length:
// with twelve files used, twelve are written and the next start reads numbers 1 to 9.
constexpr int maxRecentAtStart = 9;

// Colours of the command families.
const QColor cDatei(0x2b, 0x6c, 0xc4);
const QColor cVorbereitung(0x3f, 0x8f, 0x4a);
const QColor cWettkampf(0xc2, 0x6b, 0x12);
const QColor cFei(0x9c, 0x3d, 0x8a);
const QColor cAuswertung(0xb8, 0x32, 0x32);
const QColor cBearbeiten(0x4b, 0x5e, 0x7a);
const QColor cNetz(0x1d, 0x86, 0x8c);
const QColor cFenster(0x5a, 0x6f, 0x9c);
const QColor cHilfe(0x6b, 0x55, 0xa8);

// Commands whose windows come with later parts of the program: disabled until then.
const QStringList notYetAvailable = {
    QStringLiteral("miVeranstalter"),
    QStringLiteral("miMeisterschaftenDef"),
    QStringLiteral("miNochZuZahlen"),
    QStringLiteral("miPruefungen"),
    QStringLiteral("miTeilnehmer"),
    QStringLiteral("miPferde"),
    QStringLiteral("miLongenfuehrer"),
    QStringLiteral("miRangfolgenDef"),
    QStringLiteral("miRangfolgen"),
    QStringLiteral("miMeisterschaften"),
    QStringLiteral("miNenngeldUebersicht"),
    QStringLiteral("miKassenvorbereitung"),
    QStringLiteral("miBewertungsbogen"),
    QStringLiteral("miSerienEmail"),
    QStringLiteral("miNeu"),
    QStringLiteral("miNetzwerkUebersicht"), // enabled once the network server exists
};

// Disabled in the design: enabled by the active working window.
const QStringList disabledInDesign = {
    QStringLiteral("miDrucken"),         QStringLiteral("miSeitenvorschau"),
    QStringLiteral("miErgebnisDrucken"), QStringLiteral("miDesigner"),
    QStringLiteral("miExportExcel"),     QStringLiteral("miExportHTML"),
    QStringLiteral("miExportText"),      QStringLiteral("miExportXML"),
    QStringLiteral("miVorlesen"),        QStringLiteral("miErgebnisSenden"),
    QStringLiteral("miNotenTauschen"),   QStringLiteral("miTauschA"),
    QStringLiteral("miTauschB"),         QStringLiteral("miTauschC"),
    QStringLiteral("miTauschD"),         QStringLiteral("miTauschE"),
    QStringLiteral("miTauschF"),         QStringLiteral("miAktualisieren"),
    QStringLiteral("miAutoUpdate"),
};

const QStringList windowCommandsOne = {QStringLiteral("miSchliessen"), QStringLiteral("miAlleSchliessen"),
                                       QStringLiteral("miSymbole")};
const QStringList windowCommandsTwo = {QStringLiteral("miNaechstes"), QStringLiteral("miVorheriges"),
                                       QStringLiteral("miUebereinander"), QStringLiteral("miHorizontal"),
                                       QStringLiteral("miVertikal")};

// The order is fixed: captions and glyphs in buildRoleActions follow it by index, and
// RichterTisch() counts on the six judges' tables starting at index 2. The names are also part of
// the settings keys, so a changed name forgets the stored role.
const QStringList roleNames = {QStringLiteral("miNormal"),        QStringLiteral("miAnsage"),
                               QStringLiteral("miRichterTisch1"), QStringLiteral("miRichterTisch2"),
                               QStringLiteral("miRichterTisch3"), QStringLiteral("miRichterTisch4"),
                               QStringLiteral("miRichterTisch5"), QStringLiteral("miRichterTisch6")};

QKeySequence key(const char* k)
{
    return QKeySequence(QLatin1String(k));
}

// "Dokumentation": a missing document is ignored. The desktop's viewer shows it; without one the
// user learns where it is rather than getting no answer at all.
void showDocumentation()
{
    const QString pdf = Dokumentation::Datei();
    if (!QFileInfo::exists(pdf))
        return;
    // Both must hold to skip the hint: a viewer is set up, and openUrl reports that it passed the
    // file on. If openUrl returns false, the user still gets the path.
    if (Dokumentation::BetrachterEingerichtet() != false &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(pdf)))
        return;
    ShowInfo(Dokumentation::HinweisFuer(QDir::toNativeSeparators(pdf)));
}

// "Taschenrechner": the first calculator of the desktop that starts.
void startCalculator()
{
    // The order is the preference. A program that is found but fails to start does not end the
    // search; if none starts, nothing is shown.
    for (const char* calc :
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(calc));
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return;
    }
}
} // namespace

const QString TfrmMain::Titel = QStringLiteral("NUVIK 2025");
const QString TfrmMain::FrageNetzwerkBeenden = QStringLiteral(
    "ACHTUNG: Es sind noch User im Netzwerk verbunden.||Wenn Sie das Programm jetzt beenden, kann es zu "
    "Datenverlusten kommen.||||Möchten Sie dennoch beenden (nicht empfohlen)?");
const QString TfrmMain::FrageTurnierSpeichern = QStringLiteral("Turnier speichern?");

namespace {
// Lets a window come into being only with its required hooks set, so later code calls them without
// testing. A missing one throws std::invalid_argument with its name before the constructor body
// builds any widget.
TfrmMain::Hooks checked(TfrmMain::Hooks hooks)
{
    const std::pair<const char*, bool> required[] = {
        {"connectedClients", static_cast<bool>(hooks.connectedClients)},
        {"lostClients", static_cast<bool>(hooks.lostClients)},
        {"turnierSpeichern", static_cast<bool>(hooks.turnierSpeichern)},
        {"stopNetwork", static_cast<bool>(hooks.stopNetwork)},
        {"disconnectDatabase", static_cast<bool>(hooks.disconnectDatabase)},
        {"autoUpdateCheck", static_cast<bool>(hooks.autoUpdateCheck)},
    };
    for (const auto& [name, given] : required)
        if (!given)
            throw std::invalid_argument(std::string("TfrmMain: hook missing: ") + name);
    return hooks;
}
} // namespace

// Gives m_status its ways to the screen. The closures hold only this and look the widgets up when
// they run, so the constructor may call this before the status line exists; showText and
// showProgress must not run until buildStatusLine has finished.
StatusSlots::Display TfrmMain::statusDisplay()
{
    StatusSlots::Display d;
    d.showText = [this](const QString& t) {
        m_statusItems.value(QStringLiteral("statInfo"))->setText(t);
        emit statusTextShown(t);
    };
    d.showProgress = [this](int position, int max) {
        // A progress bar paints itself at once on every new value; here it is painted with the
        // rest of the line.
        statProgress->setUpdatesEnabled(false);
        // Negative limits count as 0, and the position is kept within 0 to the limit. With
        // position 12 and limit 10 the bar shows 10; with limit 0 or less it is set to 0 and
        // hidden.
        statProgress->setMaximum(std::max(max, 0));
        statProgress->setValue(std::clamp(position, 0, std::max(max, 0)));
        statProgress->setUpdatesEnabled(true);
        statProgress->setVisible(max > 0);
    };
    // Lets the window repaint and timers run during long work, but holds back keys and mouse
    // clicks, so the user cannot start another command in the middle of it.
    d.pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    d.pumpIntervalMs = StatusPumpMs;
    d.repaint = [this] { statusBar()->repaint(); };
    d.repaintIntervalMs = StatusRepaintMs;
    // Leaves the rest of the output to the event loop: the timer calls m_status.flush() once.
    // Starting it again while it is pending restarts it, so several requests end in one flush.
    d.later = [this] { m_statusFlush.start(); };
    return d;
}

// Sets the window up in dependent steps: widgets, commands, menu, ribbon and status line first,
// stored state next, timers last. m_status and m_busy are made before any of that and are given
// closures that fetch actions and widgets at the time of the call.
TfrmMain::TfrmMain(Hooks hooks, QWidget* parent)
    : QMainWindow(parent), m_hooks(checked(std::move(hooks))), m_status(statusDisplay()),
      m_busy([this] { return ribbonActions(); }, [] { QCoreApplication::processEvents(); },
             // The bracket put the window commands back as they were before it: the next tick
             // sets them for the windows open then, whatever their count (-1 is no count).
             [this] { MyChildCount = -1; })
{
    setObjectName(frmMainKey);
    setWindowTitle(Titel);
    resize(1280, 800);

    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(0xab, 0xc4, 0xe2));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The working windows and, at the right edge, the chat (collapsed at first).
    auto* splChat = new QSplitter(Qt::Horizontal, this);
    splChat->setObjectName(QStringLiteral("splChat"));
    splChat->setChildrenCollapsible(true);
    splChat->addWidget(m_mdi);
    // The work area cannot be dragged shut, while the chat can. Index 0 exists only after
    // addWidget, so the order of the two lines matters.
    splChat->setCollapsible(0, false);
    m_chat = new ChatPanel(splChat);
    setCentralWidget(splChat);

    // The order matters. The menu and the ribbon ask for commands by name, and action() throws for
    // one not made yet; the ribbon also takes over the finished application menu.
    buildActions();
    buildApplicationMenu();
    buildRibbon();
    buildStatusLine();

    // Creation, in the order the window has always done it.
    MyChildCount = 0;
    m_ribbon->restoreLayout(menuKey);
    m_statuszeileAction->setChecked(SettingsStore::readString(menuKey, QStringLiteral("Statuszeile"),
                                                              QStringLiteral("1")) != QLatin1String("0"));
    // Needed besides the action: toggled is not emitted when the check mark stays as buildRibbon
    // set it, and the line's visibility has to match in that case too.
    statusBar()->setVisible(m_statuszeileAction->isChecked());
    if (RegReadBool(QStringLiteral("Start"), QStringLiteral("StartFirst"), true))
        RegWriteBool(QStringLiteral("Start"), QStringLiteral("StartFirst"), false);
    // Runs from 9 down to 1 because each file is put in front: number 1, the latest, is read last
    // and ends up first. Gaps in the numbers are skipped.
    for (int n = maxRecentAtStart; n >= 1; --n) {
        const QString file = SettingsStore::readString(recentKey, QString::number(n));
        if (!file.isEmpty())
            m_recentFiles.prepend(file);
    }
    m_ribbon->setCurrentPage(QStringLiteral("Turnier"));
    UpdateCaption();
    restoreSettings();
    m_chat->restoreSettings(frmMainKey);
    statusItem(QStringLiteral("statClients"))->hide();

    tiChildCount.setInterval(1000);
    connect(&tiChildCount, &QTimer::timeout, this, &TfrmMain::childCountTick);
    tiChildCount.start();
    // Zero delay and single shot: the flush runs as soon as events are processed again, once for a
    // start, and not inside the code that asked for it.
    m_statusFlush.setSingleShot(true);
    m_statusFlush.setInterval(0);
    connect(&m_statusFlush, &QTimer::timeout, this, [this] { m_status.flush(); });
    // Configured here and started by StatusTextFlash; it clears slot 6, the same slot the flash
    // writes.
    tiStatusbar.setInterval(2000);
    tiStatusbar.setSingleShot(true);
    connect(&tiStatusbar, &QTimer::timeout, this, [this] { StatusTextReset(6); });
    // Not started here. DatenOeffnen may be unset and the file may be gone, so both are tested
    // when the timer fires.
    tiAutostart.setInterval(10);
    tiAutostart.setSingleShot(true);
    connect(&tiAutostart, &QTimer::timeout, this, [this] {
        if (QFileInfo::exists(autostartFile) && DatenOeffnen)
            DatenOeffnen(autostartFile);
    });
    // Like tiAutostart, only configured at this point. The hook needs no test, as checked() has
    // refused a window without it.
    tiAutoUpdateCheck.setInterval(500);
    tiAutoUpdateCheck.setSingleShot(true);
    connect(&tiAutoUpdateCheck, &QTimer::timeout, this, [this] { m_hooks.autoUpdateCheck(); });
}

// The recent files are written here and not in shutDown, so they are saved even if the window goes
// without a close event. keepRunningMark leaves the running mark in place.
TfrmMain::~TfrmMain()
{
    writeRecentFiles();
    if (!keepRunningMark)
        RunningMark::clear();
}

// Creates a command and enters it in m_actions under its name, from where action(), the busy
// bracket and the settings reach it. Names must be unique: a second command of the same name would
// replace the first in the table. An empty glyph gives no drawn tile, an empty key sequence no
// shortcut.
QAction* TfrmMain::makeAction(const QString& name, const QString& caption, const QString& glyph,
                              const QColor& colour, const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    // Buttons show the caption as written; Qt would drop a closing "..." from it.
    a->setIconText(QString(caption).remove(QLatin1Char('&')));
    QIcon icon = ProgramIcons::themeIcon(ProgramIcons::commandIconName(name));
    // A build that was not staged has no theme: a drawn tile stands in.
    if (icon.isNull() && !glyph.isEmpty())
        icon = ProgramIcons::tileIcon(glyph, colour);
    a->setIcon(icon);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    a->setIconVisibleInMenu(true);
    addAction(a); // shortcuts work while the ribbon page is not shown
    m_actions.insert(name, a);
    // Connected first, so commandTriggered is emitted before the handlers added later, for example
    // before miBeenden closes the window. Commands such as miOeffnen get no other handler from the
    // functions below.
    connect(a, &QAction::triggered, this, [this, name] { emit commandTriggered(name); });
    return a;
}

// Throws std::out_of_range for an unknown name, so a misspelt name in a menu or ribbon list fails
// at once instead of returning null.
QAction* TfrmMain::action(const QString& name) const
{
    QAction* a = m_actions.value(name);
    if (!a)
        throw std::out_of_range("TfrmMain: no command named " + name.toStdString());
    return a;
}

// The whole table, including commands that stand only in the application menu. Statuszeile, the
// recent files and the window list entries are made without makeAction and are not part of it.
// m_busy works on this list.
QList<QAction*> TfrmMain::ribbonActions() const
{
    return m_actions.values();
}

// Unlike action() it returns null for an unknown name, so callers must spell names as in
// buildStatusLine. The progress bar is not among the items.
QLabel* TfrmMain::statusItem(const QString& name) const
{
    return m_statusItems.value(name);
}

// The commands must exist before the last four calls: the first of these switches them off by
// name, and the others connect to them.
void TfrmMain::buildActions()
{
    buildTurnierActions();
    buildBearbeitenActions();
    buildDatenExportActions();
    buildRoleActions();
    buildFensterActions();
    buildHilfeActions();
    buildTabelleActions();
    buildApplicationMenuActions();
    disableUnavailableCommands();
    connectDataWindowCommands();
    connectWindowCommands();
    connectHelpCommands();
}

// The page "Turnier": file, preparation, competition, evaluation.
void TfrmMain::buildTurnierActions()
{
    makeAction(QStringLiteral("miNeu"), QStringLiteral("Neu"), QStringLiteral("N"), cDatei);
    makeAction(QStringLiteral("miOeffnen"), QStringLiteral("Öffnen"), QStringLiteral("Ö"), cDatei,
               key("Ctrl+O"));
    makeAction(QStringLiteral("miSpeichern"), QStringLiteral("Speichern"), QStringLiteral("S"), cDatei,
               key("Ctrl+S"));
    makeAction(QStringLiteral("miSpeichernUnter"), QStringLiteral("Speichern &unter ..."),
               QStringLiteral("S…"), cDatei);
    makeAction(QStringLiteral("miBackupEinspielen"), QStringLiteral("Backup einspielen"), QStringLiteral("B"),
               cDatei);
    makeAction(QStringLiteral("miNeOn"), QStringLiteral("NeOn"), QStringLiteral("Ne"), cVorbereitung);
    makeAction(QStringLiteral("miVeranstalter"), QStringLiteral("Veranstalterdaten"), QStringLiteral("V"),
               cVorbereitung);
    makeAction(QStringLiteral("miMeisterschaftenDef"), QStringLiteral("Meisterschaften"), QStringLiteral("M"),
               cVorbereitung);
    makeAction(QStringLiteral("miNochZuZahlen"), QStringLiteral("Noch zu zahlen ..."), QStringLiteral("€"),
               cVorbereitung);
    makeAction(QStringLiteral("miPruefungen"), QStringLiteral("Prüfungen"), QStringLiteral("P"),
               cVorbereitung);
    makeAction(QStringLiteral("miTeilnehmer"), QStringLiteral("Teilnehmer"), QStringLiteral("T"),
               cVorbereitung, key("Ctrl+Shift+T"));
    makeAction(QStringLiteral("miPferde"), QStringLiteral("Liste der Pferde"), QStringLiteral("Pf"),
               cVorbereitung);
    makeAction(QStringLiteral("miLongenfuehrer"), QStringLiteral("Liste der LF"), QStringLiteral("LF"),
               cVorbereitung);
    makeAction(QStringLiteral("miRangfolgenDef"), QStringLiteral("Platzierung festlegen"),
               QStringLiteral("Pl"), cVorbereitung);
    makeAction(QStringLiteral("miStartfolgen"), QStringLiteral("Starterlisten"), QStringLiteral("St"),
               cVorbereitung);
    makeAction(QStringLiteral("miVordruck"), QStringLiteral("Vordruck"), QStringLiteral("Vd"), cVorbereitung,
               key("Ctrl+Shift+V"));
    makeAction(QStringLiteral("miLPOGruppe"), QStringLiteral("Gruppe"), QStringLiteral("G"), cWettkampf,
               key("Ctrl+Shift+G"));
    makeAction(QStringLiteral("miLPOEinzel"), QStringLiteral("Einzel"), QStringLiteral("E"), cWettkampf,
               key("Ctrl+Shift+E"));
    makeAction(QStringLiteral("miLPODoppel"), QStringLiteral("Doppel"), QStringLiteral("D"), cWettkampf,
               key("Ctrl+Shift+D"));
    makeAction(QStringLiteral("miFEIGruppe"), QStringLiteral("Gruppe (FEI)"), QStringLiteral("G"), cFei);
    makeAction(QStringLiteral("miFEIEinzel"), QStringLiteral("Einzel (FEI)"), QStringLiteral("E"), cFei);
    makeAction(QStringLiteral("miFEIDoppel"), QStringLiteral("Doppel (FEI)"), QStringLiteral("D"), cFei);
    makeAction(QStringLiteral("miRangfolgen"), QStringLiteral("Prüfungen"), QStringLiteral("R"), cAuswertung,
               key("Ctrl+Shift+R"));
    makeAction(QStringLiteral("miFNMeldeboegen"), QStringLiteral("FN-Meldebögen"), QStringLiteral("FN"),
               cAuswertung);
    makeAction(QStringLiteral("miMeisterschaften"), QStringLiteral("Meisterschaften"), QStringLiteral("M"),
               cAuswertung);
    makeAction(QStringLiteral("miPresse"), QStringLiteral("Presse-Übersicht"), QStringLiteral("Pr"),
               cAuswertung);
    makeAction(QStringLiteral("miNenngeldUebersicht"), QStringLiteral("Nenngeld-Übersicht"),
               QStringLiteral("€"), cAuswertung);
}

// The page "Bearbeiten": printing, refresh, scores, table export.
void TfrmMain::buildBearbeitenActions()
{
    makeAction(QStringLiteral("miDrucken"), QStringLiteral("Drucken"), QStringLiteral("Dr"), cBearbeiten,
               key("Ctrl+P"));
    makeAction(QStringLiteral("miSeitenvorschau"), QStringLiteral("Seitenvorschau"), QStringLiteral("Sv"),
               cBearbeiten);
    makeAction(QStringLiteral("miErgebnisDrucken"), QStringLiteral("Ergebnis drucken"), QStringLiteral("Ed"),
               cBearbeiten, key("Ctrl+Shift+P"));
    makeAction(QStringLiteral("miErgebnisSenden"), QStringLiteral("Ergebnis verschicken"),
               QStringLiteral("Ev"), cBearbeiten);
    makeAction(QStringLiteral("miDesigner"), QStringLiteral("Bericht-Designer"), QStringLiteral("BD"),
               cBearbeiten);
    makeAction(QStringLiteral("miAktualisieren"), QStringLiteral("Aktualisieren"), QStringLiteral("↻"),
               cBearbeiten, key("F5"));
    QAction* tauschen =
        makeAction(QStringLiteral("miNotenTauschen"), QStringLiteral("Noten tauschen mit ..."),
                   QStringLiteral("⇄"), cBearbeiten);
    auto* tauschMenu = new QMenu(this);
    // Creates miTauschA to miTauschF. The names must match disabledInDesign, which switches them
    // off by name. With no glyph and no colour they get a theme icon or none.
    for (const QChar r : QStringLiteral("ABCDEF"))
        tauschMenu->addAction(
            makeAction(QStringLiteral("miTausch") + r, QStringLiteral("... Richter &") + r, {}, {}));
    tauschen->setMenu(tauschMenu);
    makeAction(QStringLiteral("miVorlesen"), QStringLiteral("Noten vorlesen"), QStringLiteral("♪"),
               cBearbeiten, key("Ctrl+L"));
    makeAction(QStringLiteral("miExportExcel"), QStringLiteral("Excel"), QStringLiteral("X"), cBearbeiten);
    makeAction(QStringLiteral("miExportHTML"), QStringLiteral("HTML"), QStringLiteral("H"), cBearbeiten);
    makeAction(QStringLiteral("miExportText"), QStringLiteral("Text"), QStringLiteral("Tx"), cBearbeiten);
    makeAction(QStringLiteral("miExportXML"), QStringLiteral("XML"), QStringLiteral("<>"), cBearbeiten);
}

// The page "Daten-Export": the participants' data as text and Excel tables.
void TfrmMain::buildDatenExportActions()
{
    // Two passes of three commands each: suffix Text gives miExportTextGruppen, miExportTextEinzel
    // and miExportTextDoppel, the second pass the same with Excel. buildRibbon asks for these
    // composed names.
    for (const auto& [suffix, label] : {std::pair{QStringLiteral("Text"), QStringLiteral("Tx")},
                                        std::pair{QStringLiteral("Excel"), QStringLiteral("X")}}) {
        makeAction(QStringLiteral("miExport") + suffix + QStringLiteral("Gruppen"),
                   QStringLiteral("Teilnehmerdaten der Gruppen"), label, cBearbeiten);
        makeAction(QStringLiteral("miExport") + suffix + QStringLiteral("Einzel"),
                   QStringLiteral("Teilnehmerdaten der Einzelvoltigierer"), label, cBearbeiten);
        makeAction(QStringLiteral("miExport") + suffix + QStringLiteral("Doppel"),
                   QStringLiteral("Teilnehmerdaten der Doppelvoltigierer"), label, cBearbeiten);
    }
}

// The page "Netzwerk": the workplace role, exactly one button down, and the overview.
void TfrmMain::buildRoleActions()
{
    m_roleGroup = new QActionGroup(this);
    m_roleGroup->setExclusive(true);
    const QStringList roleCaptions = {
        QStringLiteral("Normaler Arbeitsplatz"), QStringLiteral("Ansage"),
        QStringLiteral("Richtertisch bei A"),    QStringLiteral("Richtertisch bei B"),
        QStringLiteral("Richtertisch bei C"),    QStringLiteral("Richtertisch bei D"),
        QStringLiteral("Richtertisch bei E"),    QStringLiteral("Richtertisch bei F")};
    const QStringList roleGlyphs = {QStringLiteral("N"), QStringLiteral("An"), QStringLiteral("A"),
                                    QStringLiteral("B"), QStringLiteral("C"),  QStringLiteral("D"),
                                    QStringLiteral("E"), QStringLiteral("F")};
    for (int i = 0; i < roleNames.size(); ++i) {
        QAction* a = makeAction(roleNames[i], roleCaptions[i], roleGlyphs[i], cNetz);
        a->setCheckable(true);
        m_roleGroup->addAction(a);
        m_roleActions << a;
        // Connected to triggered, which setChecked does not emit: restoring the stored role at
        // start neither closes windows nor reports a change.
        connect(a, &QAction::triggered, this, [this] {
            // Every click closes the score-entry windows, the same role chosen again too.
            if (closeScoreEntryWindows)
                closeScoreEntryWindows();
            // Sent after the windows are closed and after the group has moved the check mark, so
            // RichterTisch() gives the new role: 1 to 6, or -1 for the other two.
            emit rolleGeaendert(RichterTisch());
        });
    }
    // The default role, kept when restoreSettings finds none stored.
    m_roleActions.first()->setChecked(true);
    makeAction(QStringLiteral("miNetzwerkUebersicht"), QStringLiteral("Übersicht"), QStringLiteral("Ü"),
               cNetz);
}

// The page "Fenster".
void TfrmMain::buildFensterActions()
{
    makeAction(QStringLiteral("miVorheriges"), QStringLiteral("Vorheriges"), QStringLiteral("◀"), cFenster,
               key("Ctrl+Shift+F6"));
    makeAction(QStringLiteral("miNaechstes"), QStringLiteral("Nächstes"), QStringLiteral("▶"), cFenster,
               key("Ctrl+F6"));
    makeAction(QStringLiteral("miHorizontal"), QStringLiteral("Fenster horizontal anordnen"),
               QStringLiteral("☰"), cFenster);
    makeAction(QStringLiteral("miVertikal"), QStringLiteral("Fenster vertikal anordnen"), QStringLiteral("‖"),
               cFenster);
    makeAction(QStringLiteral("miSchliessen"), QStringLiteral("Schließen"), QStringLiteral("×"), cFenster,
               key("Ctrl+F4"));
    makeAction(QStringLiteral("miUebereinander"), QStringLiteral("Fenster übereinander"), QStringLiteral("❐"),
               cFenster);
    makeAction(QStringLiteral("miSymbole"), QStringLiteral("Symbole anordnen"), QStringLiteral("▦"),
               cFenster);
    makeAction(QStringLiteral("miAlleSchliessen"), QStringLiteral("Alle schließen"), QStringLiteral("××"),
               cFenster);
    QAction* liste = makeAction(QStringLiteral("miFensterListe"), QStringLiteral("Liste der Fenster"),
                                QStringLiteral("≡"), cFenster);
    auto* listMenu = new QMenu(this);
    // Filled anew at each opening, as windows come and go and change their titles.
    connect(listMenu, &QMenu::aboutToShow, this, [this, listMenu] { fillWindowList(listMenu); });
    liste->setMenu(listMenu);
}

// The page "Hilfe".
void TfrmMain::buildHilfeActions()
{
    makeAction(QStringLiteral("miDokumentation"), QStringLiteral("Dokumentation"), QStringLiteral("?"),
               cHilfe, key("F1"));
    makeAction(QStringLiteral("miUpdateCheck"), QStringLiteral("Auf Updates prüfen"), QStringLiteral("U"),
               cHilfe);
    makeAction(QStringLiteral("miAutoUpdate"), QStringLiteral("Automatisches Update starten"),
               QStringLiteral("AU"), cHilfe);
    makeAction(QStringLiteral("miReparieren"), QStringLiteral("Noteneingabe reparieren"), QStringLiteral("✓"),
               cHilfe);
    makeAction(QStringLiteral("miTaschenrechner"), QStringLiteral("Taschenrechner"), QStringLiteral("±"),
               cHilfe);
    makeAction(QStringLiteral("miInfo"), QStringLiteral("Info"), QStringLiteral("i"), cHilfe);
}

// The context page "Tabelle": the font of the active grid.
void TfrmMain::buildTabelleActions()
{
    for (const auto& [name, caption, glyph] :
         {std::tuple{"miFett", "Fett", "F"}, std::tuple{"miKursiv", "Kursiv", "K"},
          std::tuple{"miUnterstrichen", "Unterstrichen", "U"}}) {
        QAction* a =
            makeAction(QLatin1String(name), QLatin1String(caption), QLatin1String(glyph), cBearbeiten);
        a->setCheckable(true);
    }
}

// The commands that only the application menu shows.
void TfrmMain::buildApplicationMenuActions()
{
    makeAction(QStringLiteral("miKassenvorbereitung"), QStringLiteral("Kassenvorbereitung"),
               QStringLiteral("€"), cDatei);
    makeAction(QStringLiteral("miBewertungsbogen"), QStringLiteral("Bewertungsbogenverwaltung"),
               QStringLiteral("Bb"), cDatei);
    makeAction(QStringLiteral("miSerienEmail"), QStringLiteral("Serien-E-Mail"), QStringLiteral("@"), cDatei);
    makeAction(QStringLiteral("miEmailAlle"), QStringLiteral("E-Mail an alle Ansprechpartner"),
               QStringLiteral("@"), cDatei);
    makeAction(QStringLiteral("miAdministration"), QStringLiteral("Administration"), QStringLiteral("Ad"),
               cDatei);
    makeAction(QStringLiteral("miOptionen"), QStringLiteral("&Optionen"), QStringLiteral("O"), cDatei);
    // Alt+F4 belongs to the data module's hot key alone (AltF4HotKey), which modal dialogs and
    // prints switch off; a shortcut of the command as well would make the key ambiguous.
    QAction* beenden =
        makeAction(QStringLiteral("miBeenden"), QStringLiteral("&Beenden"), QStringLiteral("⏻"), cDatei);
    beenden->setToolTip(QStringLiteral("Beenden (Alt+F4)"));
    // close() leads to closeEvent, so leaving by this command puts the same questions as closing
    // the window at its frame.
    connect(beenden, &QAction::triggered, this, &QWidget::close);
}

// Sets the state at start. value() gives null for an unknown name and is used unchecked, so each
// name in the lists must have been made in buildActions.
void TfrmMain::disableUnavailableCommands()
{
    for (const QString& n : notYetAvailable + disabledInDesign + windowCommandsOne + windowCommandsTwo)
        m_actions.value(n)->setEnabled(false);
    for (const QString& n :
         {QStringLiteral("miFett"), QStringLiteral("miKursiv"), QStringLiteral("miUnterstrichen")})
        m_actions.value(n)->setEnabled(false);
}

// The handlers ask for the attached window at the click, not when connected, so they serve
// whichever window AttachDataWindow set last and do nothing without one.
void TfrmMain::connectDataWindowCommands()
{
    // The active data window's commands.
    connect(action(QStringLiteral("miDrucken")), &QAction::triggered, this, [this] {
        if (TfrmBasisFensterData* w = m_attached.data())
            w->miDruckenClick();
    });
    connect(action(QStringLiteral("miSeitenvorschau")), &QAction::triggered, this, [this] {
        if (TfrmBasisFensterData* w = m_attached.data())
            w->miSeitenvorschauClick();
    });
    connect(action(QStringLiteral("miDesigner")), &QAction::triggered, this, [this] {
        if (TfrmBasisFensterData* w = m_attached.data())
            w->miDruckDesignerClick();
    });
    for (const auto& [name, kind] : {std::pair{"miExportExcel", TfrmBasisFensterData::ExportKind::Excel},
                                     std::pair{"miExportHTML", TfrmBasisFensterData::ExportKind::Html},
                                     std::pair{"miExportText", TfrmBasisFensterData::ExportKind::Text},
                                     std::pair{"miExportXML", TfrmBasisFensterData::ExportKind::Xml}}) {
        // kind is copied into the handler, which outlives the loop; C++17 does not allow a
        // structured binding to be captured by its plain name.
        connect(action(QLatin1String(name)), &QAction::triggered, this, [this, kind = kind] {
            if (m_attached)
                m_attached->miExportClick(kind);
        });
    }
    // The working window that becomes active binds the commands it serves.
    // The one that was active before lets go first (a score-entry window saves its typed row).
    connect(m_mdi, &QMdiArea::subWindowActivated, this,
            [previous = QPointer<QMdiSubWindow>()](QMdiSubWindow* w) mutable {
                // The QPointer turns null when the old window has been destroyed, so no call goes
                // to a dead window. A repeated signal for the same window skips FormDeactivate but
                // runs FormActivate again.
                if (previous && previous != w)
                    if (auto* f = qobject_cast<TfrmBasisFenster*>(previous->widget()))
                        f->FormDeactivate();
                previous = w;
                // w is null when no window is active any more; then the old one has let go and no
                // new one binds.
                if (auto* f = w ? qobject_cast<TfrmBasisFenster*>(w->widget()) : nullptr)
                    f->FormActivate();
            });
}

void TfrmMain::connectWindowCommands()
{
    connect(action(QStringLiteral("miVorheriges")), &QAction::triggered, m_mdi,
            &QMdiArea::activatePreviousSubWindow);
    connect(action(QStringLiteral("miNaechstes")), &QAction::triggered, m_mdi,
            &QMdiArea::activateNextSubWindow);
    connect(action(QStringLiteral("miUebereinander")), &QAction::triggered, m_mdi,
            &QMdiArea::cascadeSubWindows);
    connect(action(QStringLiteral("miSchliessen")), &QAction::triggered, m_mdi,
            &QMdiArea::closeActiveSubWindow);
    connect(action(QStringLiteral("miAlleSchliessen")), &QAction::triggered, this,
            [this] { AlleSchliessen(); });
    connect(action(QStringLiteral("miHorizontal")), &QAction::triggered, this,
            [this] { tileSubWindows(true); });
    connect(action(QStringLiteral("miVertikal")), &QAction::triggered, this,
            [this] { tileSubWindows(false); });
    connect(action(QStringLiteral("miSymbole")), &QAction::triggered, this, [this] { arrangeIcons(); });
}

// The shown (not minimised) working windows one below the other, or side by side.
void TfrmMain::tileSubWindows(bool horizontal)
{
    const auto windows = m_mdi->subWindowList();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : windows)
        if (!w->isMinimized())
            shown << w;
    if (shown.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    // Multiplying before dividing keeps the tiles spread over the area in whole pixels. With
    // height 800 and three windows the tops are 0, 266 and 533 and each is 266 high, so a pixel or
    // so stays free; i / n first would give 0 for each.
    for (int i = 0; i < n; ++i) {
        // A maximised window has to return to normal before it can take a tile's place.
        shown[i]->showNormal();
        if (horizontal)
            shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

// The minimised working windows in a row along the bottom edge.
void TfrmMain::arrangeIcons()
{
    // Windows are set with their lower edge on the lower edge of the area. Three icons each 160
    // wide go to x = 0, 160 and 320; there is no wrap to a second row.
    int x = 0;
    const int bottom = m_mdi->viewport()->height();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

void TfrmMain::connectHelpCommands()
{
    connect(action(QStringLiteral("miDokumentation")), &QAction::triggered, this,
            [] { showDocumentation(); });
    connect(action(QStringLiteral("miTaschenrechner")), &QAction::triggered, this, [] { startCalculator(); });
}

void TfrmMain::buildApplicationMenu()
{
    m_appMenu = new QMenu(this);
    for (const char* n : {"miNeu", "miOeffnen", "miSpeichern", "miSpeichernUnter", "miBackupEinspielen"})
        m_appMenu->addAction(action(QLatin1String(n)));
    m_appMenu->addSeparator();
    for (const char* n : {"miKassenvorbereitung", "miBewertungsbogen", "miSerienEmail", "miEmailAlle"})
        m_appMenu->addAction(action(QLatin1String(n)));
    m_appMenu->addSeparator();
    m_appMenu->addAction(action(QStringLiteral("miAdministration")));
    m_recentMenu = m_appMenu->addMenu(QStringLiteral("Zuletzt geöffnete Dateien"));
    // Rebuilt at each opening because files and the busy state change between openings. The
    // actions belong to the menu, so clear() deletes the old ones.
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] {
        m_recentMenu->clear();
        for (int i = 0; i < m_recentFiles.size(); ++i) {
            const QString file = m_recentFiles[i];
            // The label counts from 1. The number is put in before the path, so a percent sign and
            // digit in a file name are not taken as a place marker.
            QAction* a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(file));
            a->setEnabled((static_cast<bool>(OpenRecentFile) || static_cast<bool>(DatenOeffnen)) &&
                          !F_blWait());
            // File and position are copied, as the list may change while the file is opened.
            // OpenRecentFile goes before DatenOeffnen and gets the zero-based position, the form
            // removeRecentFile takes too.
            connect(a, &QAction::triggered, this, [this, file, i] {
                if (OpenRecentFile)
                    OpenRecentFile(file, i);
                else if (DatenOeffnen)
                    DatenOeffnen(file);
            });
        }
    });
    m_appMenu->addSeparator();
    m_appMenu->addAction(action(QStringLiteral("miOptionen")));
    m_appMenu->addAction(action(QStringLiteral("miBeenden")));
}

void TfrmMain::buildRibbon()
{
    m_ribbon = new Ribbon(this);
    m_ribbon->setApplicationMenu(QStringLiteral("Datei"), m_appMenu);
    const auto large = [this](RibbonGroup* g, std::initializer_list<const char*> names) {
        for (const char* n : names)
            g->addLarge(action(QLatin1String(n)));
    };
    const auto small = [this](RibbonGroup* g, std::initializer_list<const char*> names) {
        for (const char* n : names)
            g->addSmall(action(QLatin1String(n)));
    };

    QWidget* turnier = m_ribbon->addPage(QStringLiteral("Turnier"));
    large(m_ribbon->addGroup(turnier, QStringLiteral("Datei")), {"miNeu", "miOeffnen", "miSpeichern"});
    RibbonGroup* vorbereitung = m_ribbon->addGroup(turnier, QStringLiteral("Vorbereitung"));
    large(vorbereitung, {"miPruefungen", "miTeilnehmer", "miStartfolgen"});
    small(vorbereitung, {"miNeOn", "miVeranstalter", "miMeisterschaftenDef", "miNochZuZahlen", "miPferde",
                         "miLongenfuehrer", "miRangfolgenDef", "miVordruck"});
    RibbonGroup* wettkampf = m_ribbon->addGroup(turnier, QStringLiteral("Wettkampf"));
    large(wettkampf, {"miLPOGruppe", "miLPOEinzel", "miLPODoppel"});
    small(wettkampf, {"miFEIGruppe", "miFEIEinzel", "miFEIDoppel"});
    RibbonGroup* auswertung = m_ribbon->addGroup(turnier, QStringLiteral("Auswertung"));
    large(auswertung, {"miRangfolgen"});
    small(auswertung, {"miFNMeldeboegen", "miMeisterschaften", "miPresse", "miNenngeldUebersicht"});

    QWidget* bearbeiten = m_ribbon->addPage(QStringLiteral("Bearbeiten"));
    RibbonGroup* drucken = m_ribbon->addGroup(bearbeiten, QStringLiteral("Drucken"));
    large(drucken, {"miDrucken", "miSeitenvorschau"});
    small(drucken, {"miErgebnisDrucken", "miErgebnisSenden", "miDesigner"});
    large(m_ribbon->addGroup(bearbeiten, QStringLiteral("Listen")), {"miAktualisieren"});
    large(m_ribbon->addGroup(bearbeiten, QStringLiteral("Noten")), {"miNotenTauschen", "miVorlesen"});
    small(m_ribbon->addGroup(bearbeiten, QStringLiteral("Tabellen-Export")),
          {"miExportExcel", "miExportHTML", "miExportText", "miExportXML"});

    QWidget* export_ = m_ribbon->addPage(QStringLiteral("Daten-Export"));
    small(m_ribbon->addGroup(export_, QStringLiteral("Text-Tabelle")),
          {"miExportTextGruppen", "miExportTextEinzel", "miExportTextDoppel"});
    small(m_ribbon->addGroup(export_, QStringLiteral("Excel-Tabelle")),
          {"miExportExcelGruppen", "miExportExcelEinzel", "miExportExcelDoppel"});

    QWidget* netz = m_ribbon->addPage(QStringLiteral("Netzwerk"));
    RibbonGroup* rolle = m_ribbon->addGroup(netz, QStringLiteral("Art des Arbeitsplatzes"));
    large(rolle, {"miNormal", "miAnsage"});
    small(rolle, {"miRichterTisch1", "miRichterTisch2", "miRichterTisch3", "miRichterTisch4",
                  "miRichterTisch5", "miRichterTisch6"});
    large(m_ribbon->addGroup(netz, QStringLiteral("Netzwerk")), {"miNetzwerkUebersicht"});

    QWidget* fenster = m_ribbon->addPage(QStringLiteral("Fenster"));
    RibbonGroup* fg = m_ribbon->addGroup(fenster, QStringLiteral("Fenster"));
    large(fg, {"miVorheriges", "miNaechstes"});
    small(fg,
          {"miHorizontal", "miVertikal", "miUebereinander", "miSymbole", "miSchliessen", "miAlleSchliessen"});
    large(fg, {"miFensterListe"});

    QWidget* hilfe = m_ribbon->addPage(QStringLiteral("Hilfe"));
    large(m_ribbon->addGroup(hilfe, QStringLiteral("Dokumentation")), {"miDokumentation"});
    large(m_ribbon->addGroup(hilfe, QStringLiteral("Updates")), {"miUpdateCheck", "miAutoUpdate"});
    large(m_ribbon->addGroup(hilfe, QStringLiteral("Sonstiges")),
          {"miReparieren", "miTaschenrechner", "miInfo"});

    // Created as a context page: AttachDataWindow shows it according to the window's grid and
    // ResetBtn hides it.
    QWidget* tabelle = m_ribbon->addPage(QStringLiteral("Tabelle"), true);
    RibbonGroup* schrift = m_ribbon->addGroup(tabelle, QStringLiteral("Schrift"));
    auto* fontName = new QFontComboBox;
    fontName->setObjectName(QStringLiteral("Schriftart"));
    fontName->setToolTip(QStringLiteral("Schriftart"));
    auto* fontSize = new QComboBox;
    fontSize->setObjectName(QStringLiteral("Schriftgröße"));
    fontSize->setToolTip(QStringLiteral("Schriftgröße"));
    fontSize->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        fontSize->addItem(QString::number(s));
    auto* fontBox = new QWidget;
    auto* fontLayout = new QVBoxLayout(fontBox);
    fontLayout->setContentsMargins(2, 4, 2, 4);
    fontLayout->addWidget(fontName);
    fontLayout->addWidget(fontSize);
    schrift->addWidget(fontBox);
    small(schrift, {"miFett", "miKursiv", "miUnterstrichen"});

    // Quick-access toolbar.
    for (const char* n : {"miSpeichern", "miDrucken", "miPruefungen", "miTeilnehmer", "miStartfolgen",
                          "miVordruck", "miLPOGruppe", "miLPOEinzel", "miLPODoppel", "miRangfolgen",
                          "miAktualisieren", "miNetzwerkUebersicht"})
        m_ribbon->quickAccess()->addAction(action(QLatin1String(n)));

    // With this policy a right click on the ribbon lists the ribbon's own actions, which is why
    // Statuszeile is added to it below.
    m_ribbon->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Not in m_actions, so it is neither announced by commandTriggered nor handed to m_busy.
    auto* statuszeile = new QAction(QStringLiteral("Statuszeile"), m_ribbon);
    statuszeile->setCheckable(true);
    // Checked before the connection exists, so this default does not write to the settings.
    statuszeile->setChecked(true);
    connect(statuszeile, &QAction::toggled, this, [this](bool on) {
        statusBar()->setVisible(on);
        SettingsStore::writeString(menuKey, QStringLiteral("Statuszeile"),
                                   on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    m_ribbon->addAction(statuszeile);
    m_statuszeileAction = statuszeile;
    setMenuWidget(m_ribbon);
}

// The order of the calls is the order from left to right, and the items are found later by name
// through statusItem(). statInfo alone stretches and takes the width left over.
void TfrmMain::buildStatusLine()
{
    QStatusBar* bar = statusBar();
    bar->setStyleSheet(QStringLiteral("QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                      "stop:0 #dfe9f5, stop:1 #c7d8ee); color: #15428b; }"
                                      "QStatusBar::item { border-right: 1px solid #a9c2e4; }"));
    const auto item = [this, bar](const QString& name, const QString& text, int minWidth,
                                  bool stretch = false) {
        auto* l = new QLabel(text, bar);
        l->setObjectName(name);
        l->setMinimumWidth(minWidth);
        l->setContentsMargins(4, 0, 4, 0);
        m_statusItems.insert(name, l);
        bar->addWidget(l, stretch ? 1 : 0);
        return l;
    };
    item(QStringLiteral("statVeranstalter"), {}, 160);
    item(QStringLiteral("statDatum"), {}, 100);
    item(QStringLiteral("statPruefung"), {}, 50);
    item(QStringLiteral("statDurchgang"), {}, 50);
    statProgress = new QProgressBar(bar);
    statProgress->setObjectName(QStringLiteral("statProgress"));
    statProgress->setMaximumWidth(160);
    statProgress->setMaximumHeight(14);
    statProgress->setTextVisible(false);
    statProgress->hide();
    bar->addWidget(statProgress);
    item(QStringLiteral("statInfo"), {}, 200, true);
    QLabel* netIssue = item(QStringLiteral("statNetIssue"), QStringLiteral("Timeouts"), 60);
    netIssue->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    netIssue->hide();
    item(QStringLiteral("statClients"), QStringLiteral("Verbundene Clients: 0/0"), 140);
    item(QStringLiteral("statLastSaved"), QStringLiteral("Zuletzt gespeichert: n/a"), 150);
}

// Returns ribbon and status line to their defaults. Visibility and setting are set outright,
// because setChecked(true) emits nothing when the mark was already on, and then the toggled
// handler would not do it.
void TfrmMain::resetStatuszeile()
{
    m_statuszeileAction->setChecked(true);
    statusBar()->setVisible(true);
    m_ribbon->resetLayout();
    SettingsStore::writeString(menuKey, QStringLiteral("Statuszeile"), QStringLiteral("1"));
}

QString TfrmMain::statusText() const
{
    return statusItem(QStringLiteral("statInfo"))->text();
}

// Shows a text for about two seconds in slot 6. start() restarts a running timer: a second text
// after 1.5 seconds gets its full time, and the slot is cleared 3.5 seconds after the first.
void TfrmMain::StatusTextFlash(const QString& text)
{
    StatusTextSet(text, 6);
    tiStatusbar.start();
}

// No tone when the option is off or the workplace is a judge's table. The signal goes out only
// together with the beep.
void TfrmMain::ClientVerlustWarnung(bool tonOption)
{
    if (!tonOption || istRichterTisch())
        return;
    QApplication::beep();
    emit warnTonGespielt();
}

// Gives the judge's table of this workplace as 1 to 6, or -1 for the normal workplace and Ansage.
// Those two hold indexes 0 and 1, hence i + 1: with miRichterTisch3 down, index 4 is checked and 3
// is returned.
int TfrmMain::RichterTisch() const
{
    for (int i = 1; i <= 6; ++i)
        if (m_roleActions[i + 1]->isChecked())
            return i;
    return -1;
}

// Enabled state and bracket tag change as a pair: locked means disabled and tag 1, unlocked means
// enabled and tag 0. The chosen role keeps its check mark.
void TfrmMain::applyNetworkLock(bool locked)
{
    for (QAction* a : m_roleActions) {
        a->setEnabled(!locked);
        BusyBracket::setTag(a, locked ? 1 : 0);
    }
}

// Has to be called after a change of AktuelleDatei, which it only reads. An empty name gives
// [Neues Turnier], otherwise the name stands in the brackets as it is.
void TfrmMain::UpdateCaption()
{
    setWindowTitle(Titel + QStringLiteral(" - Netzwerk - [") +
                   (AktuelleDatei.isEmpty() ? QStringLiteral("Neues Turnier") : AktuelleDatei) +
                   QLatin1Char(']'));
}

// Binds the print, export and table commands to a window and takes their state from its flags.
// Null only detaches and leaves the buttons as they are; ResetBtn is the way to switch them off.
// The other commands in disabledInDesign, such as miVorlesen, are not touched here.
void TfrmMain::AttachDataWindow(TfrmBasisFensterData* window)
{
    m_attached = window;
    if (!window)
        return;
    action(QStringLiteral("miDrucken"))->setEnabled(window->MitDrucken);
    action(QStringLiteral("miSeitenvorschau"))->setEnabled(window->MitSeitenvorschau);
    action(QStringLiteral("miDesigner"))->setEnabled(window->MitDesigner);
    for (const char* n : {"miExportExcel", "miExportHTML", "miExportText", "miExportXML"})
        action(QLatin1String(n))->setEnabled(window->MitExport);
    // The table tab while the window's grid has the focus (the window says so again on every change).
    m_ribbon->setContextVisible(QStringLiteral("Tabelle"), window->MitContextTabelle());
    for (const char* n : {"miFett", "miKursiv", "miUnterstrichen"})
        action(QLatin1String(n))->setEnabled(window->MitContextTabelle());
    emit contextTabelleChanged(window->MitContextTabelle());
}

// Brings the commands back to the state without a data window; childCountTick calls it when the
// last window is gone.
void TfrmMain::ResetBtn()
{
    m_attached = nullptr;
    // miAutoUpdate does not depend on a working window. Its state is kept in the settings, so
    // switching it off here would lose it at the next storeSettings.
    for (const QString& n : disabledInDesign)
        if (n != QLatin1String("miAutoUpdate"))
            action(n)->setEnabled(false);
    for (const QString& n :
         {QStringLiteral("miFett"), QStringLiteral("miKursiv"), QStringLiteral("miUnterstrichen")})
        action(n)->setEnabled(false);
    m_ribbon->setContextVisible(QStringLiteral("Tabelle"), false);
    emit contextTabelleChanged(false);
    statusItem(QStringLiteral("statPruefung"))->clear();
    statusItem(QStringLiteral("statDurchgang"))->clear();
}

// Runs a dialog and turns a standard exception from it into an error message. The result is then
// 0, which equals QDialog::Rejected, so callers see a cancelled dialog.
int TfrmMain::ShowModalDialog(QDialog& dialog)
{
    try {
        // The leading :: calls the free function; without it the method would call itself
        // endlessly.
        return ::ShowModalDialog(dialog);
    }
    catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return 0;
    }
}

// Compares the window count with the last one handled and sets the window commands on a change.
// One window enables closing and icon arrangement, two or more also switching and tiling, zero
// disables both groups and resets the data commands.
void TfrmMain::childCountTick()
{
    const int count = static_cast<int>(m_mdi->subWindowList().size());
    // During a wait the tick returns before MyChildCount is updated, so the change is noticed
    // again and handled by the first tick afterwards.
    if (count == MyChildCount || F_blWait())
        return;
    MyChildCount = count;
    for (const QString& n : windowCommandsOne)
        action(n)->setEnabled(count > 0);
    for (const QString& n : windowCommandsTwo)
        action(n)->setEnabled(count > 1);
    if (count == 0)
        ResetBtn();
}

void TfrmMain::fillWindowList(QMenu* menu)
{
    menu->clear();
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        QAction* a = menu->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == active);
        connect(a, &QAction::triggered, this, [this, w] {
            // A minimised window is restored first, so that choosing it makes its contents
            // visible.
            if (w->isMinimized())
                w->showNormal();
            m_mdi->setActiveSubWindow(w);
        });
    }
}

// Works on a copy of the list, since closing changes the one in m_mdi, and goes from the end to
// the front. The result is true once no window is left.
bool TfrmMain::AlleSchliessen()
{
    const auto windows = m_mdi->subWindowList();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (!(*it)->close())
            break; // a window that refuses to close stops the loop
    while (!m_mdi->subWindowList().isEmpty()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (!m_mdi->subWindowList().isEmpty() && m_mdi->subWindowList().size() == windows.size())
            return false; // nothing closed: the user kept a window open
    }
    return true;
}

// Moves the file to the front without a duplicate: [a, b, c] becomes [c, a, b] when c is opened
// again. The comparison is exact, so the same file under another spelling counts as another entry.
void TfrmMain::addRecentFile(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
}

void TfrmMain::removeRecentFile(int index)
{
    if (index >= 0 && index < m_recentFiles.size())
        m_recentFiles.removeAt(index);
}

// Writes the list as values 1, 2, 3 and so on, the latest first. The old group is removed
// beforehand, because after a shorter list the higher old numbers would remain and come back at
// the next start.
void TfrmMain::writeRecentFiles()
{
    auto s = SettingsStore::open();
    s->remove(recentKey);
    for (int i = 0; i < m_recentFiles.size(); ++i)
        s->setValue(recentKey + QLatin1Char('/') + QString::number(i + 1), m_recentFiles[i]);
    SettingsStore::sync(*s);
}

void TfrmMain::restoreSettings()
{
    const int w = SettingsStore::readInt(frmMainKey, QStringLiteral("Width"), 0);
    const int h = SettingsStore::readInt(frmMainKey, QStringLiteral("Height"), 0);
    // Without stored values both read as 0, so size and position from the constructor stay. Bounds
    // of 200 or less in one direction are dropped as a whole, position included: 1200 by 150
    // changes nothing.
    if (w > 200 && h > 200) {
        move(SettingsStore::readInt(frmMainKey, QStringLiteral("Left"), 0),
             SettingsStore::readInt(frmMainKey, QStringLiteral("Top"), 0));
        // Done before maximising, so the window has these bounds to return to.
        resize(w, h);
    }
    // The first start fills the screen; later starts keep the user's choice.
    if (SettingsStore::readString(frmMainKey, QStringLiteral("WindowState"), QStringLiteral("wsMaximized")) ==
        QLatin1String("wsMaximized"))
        setWindowState(windowState() | Qt::WindowMaximized);
    // The group is exclusive, so with several roles stored as down the last one in order wins;
    // with none the first button stays down.
    for (QAction* a : m_roleActions)
        if (RegReadBool(frmMainKey + QLatin1Char('/') + a->objectName(), QStringLiteral("Down"), false))
            a->setChecked(true);
    action(QStringLiteral("miAutoUpdate"))
        ->setEnabled(
            RegReadBool(frmMainKey + QStringLiteral("/miAutoUpdate"), QStringLiteral("Enabled"), false));
}

void TfrmMain::storeSettings()
{
    auto s = SettingsStore::open();
    // normalGeometry() gives the bounds of the unmaximised window. With geometry() a maximised
    // window would come back screen-sized after being restored.
    const QRect g = normalGeometry();
    const auto put = [&s](const QString& key, const QString& name, const QVariant& v) {
        s->setValue(key + QLatin1Char('/') + name, v);
    };
    put(frmMainKey, QStringLiteral("Left"), g.x());
    put(frmMainKey, QStringLiteral("Top"), g.y());
    put(frmMainKey, QStringLiteral("Width"), g.width());
    put(frmMainKey, QStringLiteral("Height"), g.height());
    put(frmMainKey, QStringLiteral("WindowState"),
        isMaximized() ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
    // A value is written for each role, 0 as well, so the button that was down last time is not
    // found down again.
    for (QAction* a : m_roleActions)
        put(frmMainKey + QLatin1Char('/') + a->objectName(), QStringLiteral("Down"),
            a->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // A busy bracket may hold the command disabled; the stored state is the command's own.
    put(frmMainKey + QStringLiteral("/miAutoUpdate"), QStringLiteral("Enabled"),
        action(QStringLiteral("miAutoUpdate"))->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
    SettingsStore::sync(*s);
    // Written out and released before the chat and the ribbon store their own part.
    s.reset();
    m_chat->storeSettings(frmMainKey);
    m_ribbon->storeLayout(menuKey);
}

bool TfrmMain::closeQuestions()
{
    const int connected = m_hooks.connectedClients();
    const int lost = m_hooks.lostClients();
    // Asked only while at least one connected client is not counted as lost: 3 connected and 1
    // lost asks, 3 and 3 does not. An answer other than yes keeps the window open.
    if (connected > 0 && lost < connected && AskWarningYesNoDefaultNo(FrageNetzwerkBeenden) != mrYes)
        return false;
    if (!DatenSindNeu()) {
        switch (AskYesNoCancel(FrageTurnierSpeichern)) {
        case mrYes:
            // Until the tournament can be saved the window stays open rather than drop the data.
            if (!m_hooks.turnierSpeichern())
                return false;
            break;
        // No goes on without saving; cancel, like any other answer, keeps the window open.
        case mrNo:
            break;
        default:
            return false;
        }
    }
    return true;
}

// A second close event after the questions have been answered does not ask again. closed is
// emitted for each accepted event, while shutDown does its work once.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        if (!closeQuestions()) {
            event->ignore();
            return;
        }
        m_closing = true;
    }
    shutDown();
    event->accept();
    emit closed();
}

// Windows close first, while network and database are still there for what they save on closing;
// the settings come last.
void TfrmMain::shutDown()
{
    if (m_shutDown)
        return;
    // Set before the work starts: closing windows can process events, and a second call coming in
    // that way must return at once.
    m_shutDown = true;
    AlleSchliessen();
    m_hooks.stopNetwork();
    m_hooks.disconnectDatabase();
    storeSettings();
}

// shown is emitted after Qt has handled the event, and again for each later show event, so
// receivers must allow for repeats.
void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    emit shown();
}
