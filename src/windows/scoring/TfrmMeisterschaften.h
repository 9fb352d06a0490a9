#pragma once

#include "forms/Aktualisierbar.h"
#include "forms/TfrmBasisFensterData3.h"

#include <QFont>

#include <functional>

class DataGrid;
class QSplitter;

// What the championships window needs of the running program.
struct MeisterschaftenUmgebung {
    // Brings championship id up to date (silent: without status texts), in a transaction of the
    // calculation's own; raises what the calculation raises.
    std::function<void(int id, bool silent)> Rechnen;
    // The option "Meisterschaften automatisch aktualisieren, wenn geöffnet".
    std::function<bool()> AutomatischAktualisieren;
    // The options' ranking font for both grids; none: the grids keep theirs.
    std::function<QFont()> Schrift;
};

// "Meisterschaften": the championships of one entry kind (tabs) on the left; right of them the
// participants of the chosen championship with pre-scores, round results, final result and
// places. Recalculates championships whose rows are marked as changed: when it refreshes and
// the option asks for it, before it prints, and on the main window's "Aktualisieren".
class TfrmMeisterschaften : public TfrmBasisFensterData3TabControl, public Aktualisierbar {
    Q_OBJECT
public:
    static constexpr int JobMeisterschaften = 77;
    static const QString SqlKopf;
    static const QString SqlDetail;
    static const QString SqlGruppenVoltis;
    static const QString SqlGeaendert;

    explicit TfrmMeisterschaften(MeisterschaftenUmgebung umgebung, QWidget* parent = nullptr,
                                 std::unique_ptr<QuerySource> transaction = {});
    ~TfrmMeisterschaften() override;

    RecordSet* qryDetail() const { return m_detail; }
    RecordSet* qryVoltis() const { return m_voltis; }
    DataGrid* grdKopf() const { return m_grdKopf; }
    DataGrid* grdDetail() const { return m_grdDetail; }
    DataGrid* grdVoltis() const { return m_grdVoltis; }
    // Whether a column of the participants is shown, and its caption.
    bool SpalteSichtbar(const QString& field) const;
    QString SpaltenTitel(const QString& field) const;

    // The main window's "Aktualisieren": recalculates the current championship, then commits,
    // reads the rows again and tells the others (job 77). Raises what the calculation raises.
    void Aktualisieren() override;

    void ArtAnwenden() override;
    void RefreshNw() override;
    void DruckenAuf(Report::Device device) override;
    bool BerichtVorbereiten() override;
    bool LocateDetails() override;
    void CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                          bool MitOpen) override;

protected:
    void qryAfterScroll() override;
    void BerichtDaten() override;

private:
    // Recalculates the current championship when rows of it are marked as changed (before a
    // print): then commits, reads again and sends the job.
    void GeaenderteRechnen();
    void SpaltenAnwenden();
    void setColumnHidden(const QString& field, bool hidden);

    MeisterschaftenUmgebung m_umgebung;
    RecordSet* m_detail;
    RecordSet* m_voltis;
    DataGrid* m_grdKopf;
    DataGrid* m_grdDetail;
    DataGrid* m_grdVoltis;
    QSplitter* m_split;
    QVariant m_detailId; // the participant to return to after a refresh
};
