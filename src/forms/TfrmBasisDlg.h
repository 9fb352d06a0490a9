#pragma once

#include "forms/PropertyStore.h"

#include <QDialog>
#include <QStringList>

// The base of every dialog: settings kept under the dialog's class name, the tips at the
// first activation, and the silent cancel (the connection to the server was lost: the dialog
// throws its changes away and closes without a question).
//
// A concrete dialog builds its controls in its constructor and then calls FormCreate(); the
// base classes never call it themselves, so the dialog's own fields are set by then.
class TfrmBasisDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBasisDlg(QWidget* parent = nullptr);
    ~TfrmBasisDlg() override;

    PropertyStore& cxPropStore() { return m_propStore; }
    QString ClassName() const;

    // Closes with Cancel after throwing the changes away, without asking.
    void SilentCancel();
    bool IsSilentCancel() const { return FIsSilentCancel; }

    // The tips shown at the first activation, when the options say so.
    void setTips(const QStringList& tips) { m_tips = tips; }

protected:
    void FormCreate();

    virtual void StoreSettings();
    virtual void RestoreSettings();
    virtual void BeginSilentCancel();
    virtual void DiscardChanges();
    virtual void EndSilentCancel();

    // Runs the closing bookkeeping once (dialog flag back to the main window, settings stored).
    void FormClose();

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool event(QEvent* event) override;

    bool FTipps = false;
    bool FIsSilentCancel = false;
    bool FDialogWirdGezeigt = false;
    QString FDialogName;
    bool FResetDialog = true;

private:
    void ShowTips();

    PropertyStore m_propStore;
    QStringList m_tips;
};
