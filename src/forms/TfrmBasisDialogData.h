#pragma once

#include "forms/QuerySource.h"
#include "forms/TfrmBasisDialog.h"

#include <QAbstractItemView>

#include <memory>

class DataGrid;
class QAction;
class QMenu;

class RecordSet;

// A modal data dialog over one query with a transaction of its own: "&Schließen" commits,
// "&Abbruch" rolls back (both keeping the transaction for the dialog's life), "&Speichern"
// posts the row being edited. A new row whose key collides takes the key generator's next
// value and tries again, up to 50 times.
//
// Closing the dialog with the window manager takes the cancel path (the edit is cancelled,
// the user is asked about posted changes, the transaction is rolled back), so nothing the
// user meant to throw away is committed when the dialog goes.
class TfrmBasisDialogData : public TfrmBasisDialog {
    Q_OBJECT
public:
    static constexpr int MaxIDRuns = 50;

    // job: what the dialog sends after OK with changes (0: none). The horse, lunger and
    // competitions dialogs also follow their own job: a change made elsewhere (another dialog's
    // OK, a station) re-reads their list.
    // transaction: the dialog's own (tests pass one); none: a new one of the data module.
    TfrmBasisDialogData(QWidget* parent, int job, std::unique_ptr<QuerySource> transaction = {});
    ~TfrmBasisDialogData() override;

    RecordSet* qry() const { return m_qry; }
    DataGrid* grd() const { return m_grd; }
    QuerySource* FBTransaction() const { return m_transaction.get(); }
    QMenu* ppm() const { return m_ppm; }
    QAction* miSpeichern() const { return m_miSpeichern; }
    QAction* miAbbrechen() const { return m_miAbbrechen; }
    QAction* miEinfuegen() const { return m_miEinfuegen; }
    QAction* miLoeschen() const { return m_miLoeschen; }

    bool OKIsSelect() const { return FOKIsSelect; }
    void SetOKIsSelect(bool value);
    // Re-reads the list now, or after the current edit when a row is being edited.
    void Refresh();
    // A change job that concerns the dialog: its list is read again while it is shown.
    virtual void JobErhalten(int job);

    int Job;
    bool DataChanged = false;
    int FIDRuns = 0;
    bool DoRefresh = false;
    bool blKeepAfterScrollNil = false;

protected:
    // Opens the transaction and the query; the concrete dialog calls it last in its constructor.
    void FormCreate();

    virtual void qryBeforeOpen();
    virtual void qryAfterScroll() {}
    virtual void viewCellDblClick() {}
    virtual void qryAfterInsert();
    virtual void qryBeforePost() {}
    virtual void qryAfterPost();
    virtual void qryAfterCancel();

    void BeginSilentCancel() override;
    void DiscardChanges() override;
    void EndSilentCancel() override;
    void btnOKClick() override;
    void btnAbbruchClick() override;

    void SetEscStatus();
    void SetButtonCaptions();

    // Esc: cancels the edit, else acts as the cancel button of the moment.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void WireQuery();

    std::unique_ptr<QuerySource> m_transaction;
    RecordSet* m_qry;
    DataGrid* m_grd;
    QMenu* m_ppm;
    QAction* m_miSpeichern;
    QAction* m_miAbbrechen;
    QAction* m_miEinfuegen;
    QAction* m_miLoeschen;
    bool FOKIsSelect = false;
    bool m_savedAutoEdit = true;
    QMetaObject::Connection m_dblClick;
    QAbstractItemView::EditTriggers m_editTriggers;
};
