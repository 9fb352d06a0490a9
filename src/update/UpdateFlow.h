#pragma once

#include "transfer/FtpClient.h"
#include "update/UpdateFlags.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class EchoProbe;

// What the update program's window shows of the flow. Called on the GUI thread only.
class UpdateFlowUi {
public:
    virtual ~UpdateFlowUi() = default;
    virtual void setStatusText(const QString& text) = 0;         // lblBlink
    virtual void setPhase(const QString& text) = 0;              // lblUpdate
    virtual void setProgress(qint64 received, qint64 total) = 0; // lblKB and the bar
    virtual void setCancelEnabled(bool enabled) = 0;             // "&Abbrechen"
};

// The update program's whole run: the installation kind checked, a running main program ended,
// the update server checked, the FTP account read from the update list, each archive the update
// flags name downloaded (off the GUI thread; the window stays responsive and can cancel),
// verified, unpacked, and its flag cleared; then the restart of the main program offered.
class UpdateFlow {
public:
    static const QString KeineVerbindung;
    static const QString KeineListe;
    static const QString Erfolgreich;
    static const QString Unvollstaendig;
    static const QString StatusVerbindung;
    static const QString StatusLaden;
    static const QString FrageAbbrechen;

    UpdateFlow(UpdateFlowUi& ui, const EchoProbe& probe, QString appPath);

    // Runs the flow for the program's arguments (without the program name); returns when the
    // window is to close.
    void run(const QStringList& arguments);

    // "&Abbrechen" after the user confirmed: the download stops and the program ends; the flags of
    // this and the later steps stay set.
    void cancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel; }

    // Replaceable for tests: ends a running main program; starts the main program again.
    std::function<bool()> endMainProgram;
    std::function<void(const QString& program)> startMainProgram;

    // The archives that failed in this run, each with its reason.
    QStringList failures() const { return m_failures; }
    static QString programArchive(int kind);

private:
    bool installAll(UpdateFlags& flags, int kind, const QString& programVersion);
    bool installRange(UpdateFlags& flags, UpdateFlags::Range& range, int defaultVersion,
                      const QString& archive, const QString& phase);
    bool installArchive(const QString& name, const QString& version);
    bool runInBackground(const std::function<void()>& work);
    void offerRestart();

    UpdateFlowUi& m_ui;
    const EchoProbe& m_probe;
    QString m_appPath;
    FtpAccount m_account;
    QString Ordner; // line 4 of the list; kept, not used
    QStringList m_failures;
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_received{0};
    qint64 Groesse = 0;
};
