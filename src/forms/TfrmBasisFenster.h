#pragma once

#include "forms/PropertyStore.h"

#include <QStringList>
#include <QWidget>

// The base of every working window (the main window's MDI children): settings and grid
// layouts kept under the window's class name, a one-time reset of stored layouts when the
// window's layout version rises, the tips once per run, the entry in the main window's window
// list, and freeing the window when it is closed.
//
// A concrete window builds its controls and sets its fields (FResetSettingsVersion, ...) in
// its constructor and then calls FormCreate(); the base classes never call it themselves.
class TfrmBasisFenster : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* ResetSettingsValue = "ResetSettings";

    explicit TfrmBasisFenster(QWidget* parent = nullptr);
    ~TfrmBasisFenster() override;

    QString ClassName() const;
    PropertyStore& cxPropStore() { return m_propStore; }

    // The main window calls it when the window becomes the active MDI child.
    virtual void FormActivate();
    // The main window calls it when another working window (or none) becomes active.
    virtual void FormDeactivate() {}

    virtual void EinstellungenSpeichern();
    virtual void EinstellungenLaden();

    void setTips(const QStringList& tips) { m_tips = tips; }

protected:
    void FormCreate();
    bool ResetSettingsFaellig();
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Stores the settings and lets the window go; the data window saves first and keeps the
    // window open (false) when the save fails.
    virtual bool FormClose();

    int FResetSettingsVersion = 0;
    bool FTipps = false;
    bool FBinAmSchliessen = false;

private:
    PropertyStore m_propStore;
    QStringList m_tips;
};
