#pragma once

#include "data/RefreshRegistry.h"
#include "forms/QuerySource.h"
#include "forms/Report.h"
#include "forms/TfrmBasisFenster.h"

#include <QTimer>

#include <memory>

class DataGrid;

class RecordSet;

// The base of every working window over database rows. The window owns its transaction (read
// committed, record versions, no wait) and a main query `qry` that locks a row as soon as its
// edit starts. Edits are posted and committed when the user leaves the row, a refresh re-reads
// the query and returns to the current row by its `RowID`, a committed save announces the
// window's job, and a refresh asked for while the user edits waits until the edit ends. The
// window also serves the main window's print, preview, designer and export commands.
//
// Every window is made with its job (what it sends after a committed save, 0: none) and its
// kind (which jobs of the others refresh it); it registers itself for those jobs at once, so a
// window cannot exist without following the changes of the others.
class TfrmBasisFensterData : public TfrmBasisFenster {
    Q_OBJECT
public:
    enum class ExportKind { Text, Excel, Html, Xml };
    static constexpr int RefreshIntervalMs = 5000;

    // transaction: the window's own (tests pass one); none: a new one of the data module.
    TfrmBasisFensterData(QWidget* parent, int job, WindowKind kind,
                         std::unique_ptr<QuerySource> transaction = {});
    ~TfrmBasisFensterData() override;

    QuerySource* FBTransaction() const { return m_transaction.get(); }
    RecordSet* qry() const { return m_qry; }
    Report& report() { return m_report; }
    QTimer& tiRefresh() { return m_tiRefresh; }

    WindowKind Kind() const { return m_kind; }

    // --- Fields set by the concrete window before FormCreate ---
    int Job;
    QString ReportFileName;
    DataGrid* MyGrid = nullptr;
    bool MitDrucken = false;
    bool MitSeitenvorschau = false;
    bool MitDesigner = false;
    bool MitExport = false;
    bool KeepNoAfterScroll = false;
    bool NoDisable = false;
    bool NoAfterScroll = false;
    bool FCreateInProcess = false;
    bool CommitInAction = false;
    bool DoRefresh = false;
    bool DoSave = false;
    QList<RecordSet*> FDetailQueries;
    QList<RecordSet*> FLookupQueries;

    // Whether the main window shows its table tab for this window; a change shows or hides it at
    // once while the window is the active one.
    bool MitContextTabelle() const { return FMitContextTabelle; }
    void SetMitContextTabelle(bool value);
    // For a focus-out of the grid: true when the focus went to another control of this window.
    bool GridVerlaesstFokusImFenster(const QEvent* focusOut) const;
    // The table tab follows the focus of this grid view: shown while it has the focus.
    void ContextTabelleFolgt(QWidget* gridView);

    // --- The virtual operations, in the order the system defines them ---
    virtual void qryBeforeScroll();
    virtual void qryAfterScroll() {}
    virtual void miDruckDesignerClick();
    virtual void DruckenAuf(Report::Device device);
    virtual bool BerichtVorbereiten();
    virtual void AnzeigeSperren();
    virtual void AnzeigeFreigeben(bool runAfterScroll);
    virtual void DetailsOeffnen();
    virtual void DetailsSchliessen();
    virtual void DetailsAktualisieren();
    virtual void LookupsOeffnen();
    virtual void LookupsSchliessen();
    virtual void LookupsAktualisieren();
    virtual void RefreshNw();
    virtual void RefreshNow();
    // A change job of another window or a station that concerns this window: the base restarts
    // the refresh timer (RefreshNow); windows that read more on certain jobs add that.
    virtual void JobErhalten(int job);
    virtual bool DetailsInEdit() { return false; }
    virtual bool Locate(const QString& rowId);
    virtual bool LocateDetails() { return false; }
    virtual bool SpeichernPruefen(bool NoCommit);
    virtual bool SpeichernPruefenDetails() { return false; }
    virtual void CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                                  bool MitOpen);

    // Query lists.
    static void RegisterQuery(RecordSet* query, QList<RecordSet*>& list);
    static void UnRegisterQuery(RecordSet* query, QList<RecordSet*>& list);
    static int GetQueryIndex(RecordSet* query, const QList<RecordSet*>& list);
    static bool IsQueryRegistered(RecordSet* query, const QList<RecordSet*>& list);

    // Command handlers the main window calls for the active window.
    void miDruckenClick();
    void miSeitenvorschauClick();
    void miExportClick(ExportKind kind);
    // The export itself: the extension of the file name picks the format; any other extension
    // writes nothing. Returns whether a file was written.
    bool ExportTo(const QString& fileName);
    // The report as a PDF file (the print path without a printer).
    virtual void DruckenAlsPdf(const QString& fileName);

    void FormActivate() override;

protected:
    void FormCreate();
    bool FormClose() override;

    // The data the report reads; the base gives the main query as "Daten", in the grid's order.
    virtual void BerichtDaten();

    virtual void qryBeforeOpen();
    virtual void qryAfterOpen();
    virtual void qryBeforePost();
    virtual void qryAfterPost();
    virtual void qryAfterCancel();
    virtual void qryAfterDelete() {}

    void AttachScrollEvents();
    void DetachScrollEvents();

    bool FMitContextTabelle = false;

private:
    void WireQuery();

    const WindowKind m_kind;
    std::unique_ptr<QuerySource> m_transaction;
    RecordSet* m_qry;
    Report m_report;
    QTimer m_tiRefresh;
    bool m_controlsDisabled = false;
};
