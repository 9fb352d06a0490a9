#pragma once

#include "app/BusyBracket.h"
#include "app/StatusSlots.h"
#include "forms/TfrmBasisFensterData.h"
#include "scoring/StatusBar.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class ChatPanel;
class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class Ribbon;

// The main window: the ribbon over every command, the frame of the working windows, the status
// line with its priority slots, the workplace role, the unsaved-changes state and the busy
// bracket. Created first at start and alive until the program ends. It is also the status bar
// of the long calculations (rankings, championships).
class TfrmMain : public QMainWindow, public StatusBar {
    Q_OBJECT
public:
    // What the window needs from the rest of the program; the program start gives all of them
    // when it makes the window (a missing one is refused at once).
    struct Hooks {
        std::function<int()> connectedClients;    // signed-on stations
        std::function<int()> lostClients;         // of those, counted as lost
        std::function<bool()> turnierSpeichern;   // save the tournament; false: not saved
        std::function<void()> stopNetwork;        // TCP, then UDP server
        std::function<void()> disconnectDatabase; // and stop the private server
        std::function<void()> autoUpdateCheck;    // the silent update check after start
    };

    static const QString FrageNetzwerkBeenden;
    static const QString FrageTurnierSpeichern;
    static const QString Titel;
    // During long work on the GUI thread the status line is painted at most this often (about
    // 25 times a second), and pending events are processed at most every StatusPumpMs.
    static constexpr int StatusRepaintMs = 40;
    static constexpr int StatusPumpMs = 250;

    // Throws std::invalid_argument when a hook is missing.
    explicit TfrmMain(Hooks hooks, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Unsaved changes: true while nothing is unsaved.
    bool DatenSindNeu() const { return FDatenSindNeu; }
    void setDatenSindNeu(bool value) { FDatenSindNeu = value; }
    QString AktuelleDatei;
    QString NwAktuelleDatei;
    bool NetCloseAbort = false;
    QStringList Vereinsliste;
    QStringList Longenliste;

    // 1..6 at the judge tables A..F, otherwise -1.
    int RichterTisch() const;
    bool istRichterTisch() const { return RichterTisch() > 0; }

    void StatusTextSet(const QString& text, int prio) override { m_status.StatusTextSet(text, prio); }
    void StatusTextReset(int prio) override { m_status.StatusTextReset(prio); }
    void StatusProgressMax(int max, int prio, bool blMitNull)
    {
        m_status.StatusProgressMax(max, prio, blMitNull);
    }
    void StatusProgressMax(int max, int prio) override { m_status.StatusProgressMax(max, prio, false); }
    void StatusProgressPosition(int position, int prio) override
    {
        m_status.StatusProgressPosition(position, prio);
    }
    void StatusProgressStep(int prio) override { m_status.StatusProgressStep(prio); }
    void StatusTextFlash(const QString& text);
    const StatusSlots& statusSlots() const { return m_status; }
    QString statusText() const;

    void DisableDateiItems() { m_busy.DisableDateiItems(); }
    void EnableDateiItems() { m_busy.EnableDateiItems(); }
    bool F_blWait() const { return m_busy.F_blWait(); }

    void UpdateCaption();
    void ResetBtn();
    // The active data window's print, preview, designer and export commands (as far as it serves
    // them) and the table context; ResetBtn detaches it again.
    void AttachDataWindow(TfrmBasisFensterData* window);
    TfrmBasisFensterData* attachedDataWindow() const { return m_attached; }
    // Shows a dialog modally; 0 when showing it failed.
    int ShowModalDialog(QDialog& dialog);

    // Recent tournament files, newest first ("Menü"/"1" ...).
    QStringList recentFiles() const { return m_recentFiles; }
    void addRecentFile(const QString& path);
    void removeRecentFile(int index);

    // The command of that name; an unknown name is a fault of the caller (std::out_of_range).
    QAction* action(const QString& name) const;
    QList<QAction*> ribbonActions() const;
    Ribbon* ribbon() const { return m_ribbon; }
    QMdiArea* mdiArea() const { return m_mdi; }
    // The chat at the right edge; a score-entry window puts its result into it.
    ChatPanel* chat() const { return m_chat; }
    QLabel* statusItem(const QString& name) const;

    // First start of a new program version: the status line returns to its design layout.
    void resetStatuszeile();
    // The role buttons follow the administration's network lock.
    void applyNetworkLock(bool locked);
    // The questions before the program ends (stations connected, "Turnier speichern?"); false:
    // the user keeps the program running. The hand-over to the update program asks them too.
    bool closeQuestions();
    // Closes all working windows, last first, and waits until none is left.
    bool AlleSchliessen();

    // Ends the work of the window: working windows closed, network servers stopped, database
    // disconnected, window settings stored. Runs once; the close and the program's end call it.
    void shutDown();
    // Set when the program ends without the user closing it (a signal): the running mark stays,
    // so the next start offers the data of this run.
    bool keepRunningMark = false;

    // A station went away without good-bye: with the option set, a normal or announcer workplace
    // hears the warning sound (the judges' tables stay quiet).
    void ClientVerlustWarnung(bool tonOption);

    // Called when the role changes (score-entry windows close then); set by their issue.
    std::function<void()> closeScoreEntryWindows;

signals:
    void rolleGeaendert(int richterTisch);
    void commandTriggered(const QString& name);
    void shown();
    void closed();
    // The status line shows another text (any slot).
    void statusTextShown(const QString& text);
    // The warning sound of a lost station was played.
    void warnTonGespielt();
    // The context "Tabelle" came or went for the active data window's grid.
    void contextTabelleChanged(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildActions();
    void buildTurnierActions();
    void buildBearbeitenActions();
    void buildDatenExportActions();
    void buildRoleActions();
    void buildFensterActions();
    void buildHilfeActions();
    void buildTabelleActions();
    void buildApplicationMenuActions();
    // Commands whose window is not there yet or that the active working window enables.
    void disableUnavailableCommands();
    // Print, preview, designer and export go to the attached data window.
    void connectDataWindowCommands();
    void connectWindowCommands();
    void connectHelpCommands();
    void tileSubWindows(bool horizontal);
    void arrangeIcons();
    void buildRibbon();
    void buildApplicationMenu();
    void buildStatusLine();
    void restoreSettings();
    void storeSettings();
    void writeRecentFiles();
    void childCountTick();
    void fillWindowList(QMenu* menu);
    QAction* makeAction(const QString& name, const QString& caption, const QString& glyph,
                        const QColor& colour, const QKeySequence& shortcut = {});
    Hooks m_hooks;
    bool FDatenSindNeu = true;
    int MyChildCount = 0;
    bool m_closing = false;
    bool m_shutDown = false;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_roleActions;
    QActionGroup* m_roleGroup = nullptr;
    QMenu* m_appMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QStringList m_recentFiles;
    Ribbon* m_ribbon = nullptr;
    QAction* m_statuszeileAction = nullptr;
    QMdiArea* m_mdi = nullptr;
    ChatPanel* m_chat = nullptr;
    QHash<QString, QLabel*> m_statusItems;
    QProgressBar* statProgress = nullptr;
    StatusSlots::Display statusDisplay();
    StatusSlots m_status;
    QTimer m_statusFlush; // shows what the status line holds once the event loop is free
    BusyBracket m_busy;
    QTimer tiChildCount;
    QTimer tiStatusbar;
    QPointer<TfrmBasisFensterData> m_attached;

public:
    QTimer tiAutostart;       // opens the file named on the command line
    QTimer tiAutoUpdateCheck; // the silent update check after start
    QString autostartFile;
    std::function<void(const QString&)> DatenOeffnen; // opens a tournament file
    // Opens an entry of the recent files (file, its index there).
    std::function<void(const QString&, int)> OpenRecentFile;
};
