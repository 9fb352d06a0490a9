#pragma once

#include "forms/TfrmBasisFensterData3.h"
#include "windows/administration/TeilnehmerZeigen.h"

#include <QHash>
#include <QPoint>
#include <QStringList>

#include <array>

class DataFieldLink;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;

// "Starterlisten": the start lists of one entry kind (tabs groups, individual vaulters, pas de
// deux). Left the lists, right the current list's header and its rows in start order with
// estimated start times, pause and prize-giving rows. Rows are reordered by dragging one or
// several of them onto another row. Every committed change sends job 72.
class TfrmStartfolgen : public TfrmBasisFensterData3TabControl {
    Q_OBJECT
public:
    static const QString Caption;
    static const QString msgWirklichLoeschen;
    static const QString msgZeileLoeschen;
    static const QString msgZeilenLoeschen;
    static const QString msgSortierspalte;

    // startnrProPruefung: the option "a number per start" (the entry's start number is shown);
    // teilnehmerZeigen: what a double click on a participant's row opens (nothing when empty).
    explicit TfrmStartfolgen(QWidget* parent = nullptr, bool startnrProPruefung = false,
                             TeilnehmerZeigen teilnehmerZeigen = {},
                             std::unique_ptr<QuerySource> transaction = {});
    ~TfrmStartfolgen() override;

    RecordSet* qryDetail() const { return m_qryDetail; }
    RecordSet* qryVoltis() const { return m_qryVoltis; }
    DataGrid* grdKopf() const { return m_grdKopf; }
    DataGrid* ActiveDetailView() const;
    DataGrid* detailView(int art) const { return m_views[art - 1]; }
    QLabel* lblAnzTeilnehmer() const { return m_lblAnz; }
    QComboBox* dbcbDatum() const { return m_dbcbDatum; }
    QTimeEdit* dbedBeginn() const { return m_dbedBeginn; }
    QCheckBox* chbAutoZeit() const { return m_chbAutoZeit; }
    QPushButton* btnNeu() const { return m_btnNeu; }
    QPushButton* btnSTP() const { return m_btnSTP; }
    QPushButton* btnPause() const { return m_btnPause; }
    QPushButton* btnEhrung() const { return m_btnEhrung; }
    QPushButton* btnSortieren() const { return m_btnSortieren; }
    QPushButton* btnResetSort() const { return m_btnResetSort; }
    const QStringList& Tage() const { return m_tage; }
    const QStringList& CutList() const { return F_CutList; }

    // --- Operations of the window ---
    void NewStartList();
    // "Pause einfügen" (prizeGiving false) and "Siegerehr. anfügen".
    void btnNewLineClick(bool prizeGiving);
    void StartzeitVergeben();
    void Sortieren();
    void btnResetSortClick();
    // Deleting the selected rows of the list, or the current one (with the confirmation; on the
    // groups' tab one row at a time), and the current list.
    void ZeileLoeschen();
    void ListeLoeschen();
    // Moves the selected rows before the row at viewRow of the current view, as a drop does.
    void DropAuf(int viewRow);
    // The double click on the row at viewRow: the participants window on its entry.
    void viewDblClick(int viewRow);

    // --- Overrides of the data window bases ---
    int FolgenId() const;
    void ArtAnwenden() override;
    void qryAfterScroll() override;
    bool DetailsInEdit() override;
    bool LocateDetails() override;
    bool SpeichernPruefenDetails() override;
    void CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                          bool MitOpen) override;
    bool BerichtVorbereiten() override;

protected:
    void BerichtDaten() override;
    void qryAfterOpen() override;
    void qryBeforePost() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void defineLists();
    void defineRows();
    void defineRowCalculations();
    void connectRowEvents();
    void defineMembers();
    void buildLayout();
    void addNewListCommand();
    void baueKopf(QWidget* parent);
    DataGrid* baueView(int art);
    void EnableHeaderControls();
    void KopfAnzeigen();
    void BeginnVerlassen();
    void CommitMitJob();
    // After a change of the order: new start times when the list assigns them itself, else
    // the commit with the job.
    void NachAenderung();
    // After the moves of one drop; alleAusgefuehrt: no call failed.
    void NachVerschiebung(bool alleAusgefuehrt);
    // Takes the places and times of the current list's rows and its end and count from the
    // database; false when the list no longer holds the rows shown.
    bool PlaetzeUebernehmen(int folgeId);
    void SelectCutRows();
    void MoveCutRows();
    void CutListeAufbauen(DataGrid* grid);
    int viewRowAt(DataGrid* grid, const QPoint& viewportPos) const;
    bool aufGemeldet(DataGrid* grid, const QPoint& viewportPos) const;
    // The grid with its navigator below: delete, the two bookmark buttons, and on the list of
    // lists the filter.
    QWidget* mitNavigator(DataGrid* grid, RecordSet* set, bool kopf);
    void GemeldetGeaendert(const QVariant& value);

    bool m_startnrProPruefung;
    TeilnehmerZeigen m_teilnehmerZeigen;
    RecordSet* m_qryDetail;
    RecordSet* m_qryVoltis;
    DataGrid* m_grdKopf = nullptr;
    std::array<DataGrid*, 3> m_views{};
    QStackedWidget* m_viewStack = nullptr;
    QList<DataFieldLink*> m_links;
    QLineEdit* m_edTitel = nullptr;
    QLabel* m_lblAnz = nullptr;
    QComboBox* m_dbcbDatum = nullptr;
    QLineEdit* m_edInDerPruefung = nullptr;
    QLabel* m_lblInDerPruefung = nullptr;
    QTimeEdit* m_dbedBeginn = nullptr;
    QCheckBox* m_chbAutoZeit = nullptr;
    QCheckBox* m_chbZeitDrucken = nullptr;
    QPushButton* m_btnNeu = nullptr;
    QPushButton* m_btnSTP = nullptr;
    QPushButton* m_btnPause = nullptr;
    QPushButton* m_btnEhrung = nullptr;
    QPushButton* m_btnSortieren = nullptr;
    QPushButton* m_btnResetSort = nullptr;
    QList<QWidget*> m_kopfControls;
    QStringList m_tage;

    QStringList F_CutList;
    QString F_InsertPlatz;
    bool FDragStartAllowed = false;
    bool m_dragging = false;
    QPoint FDragStartPos;
    QVariant FDetailID;
    QHash<const DataGrid*, QVariant> m_lesezeichen;
};
