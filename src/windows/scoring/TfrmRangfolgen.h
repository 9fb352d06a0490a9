#pragma once

#include "forms/Aktualisierbar.h"
#include "forms/TfrmBasisFensterData3.h"
#include "windows/scoring/RangfolgenRechner.h"

#include <QFont>

#include <functional>
#include <optional>

class DataGrid;
class QAction;
class QStackedWidget;
class QTimer;

// What the rankings window needs of the running program.
struct RangfolgenUmgebung {
    RangfolgenRechner Rechnen;
    // The option "Rangfolgen automatisch aktualisieren, wenn geöffnet", read when a refresh comes.
    std::function<bool()> AutomatischAktualisieren;
    // "Startnummern (Einzel / Doppel)" set to "Für jede Prüfung neu vergeben": the entry's number.
    bool StartnummerProPruefung = false;
    // The options' font for rankings; none: the window's own.
    std::optional<QFont> Schrift;
};

// "Rangfolgen": the rankings of one kind per tab (groups, individual vaulters, pas de deux, best
// compulsory, best horse), on the left the rankings, on the right the rows of the chosen one.
// It keeps the rows current through the ranking calculation: on every refresh when the option
// asks for it, before printing, and on the main window's refresh command.
class TfrmRangfolgen : public TfrmBasisFensterData3TabControl, public Aktualisierbar {
    Q_OBJECT
public:
    static const QString SqlKopf;
    static const QString SqlVoltis;
    static const QString SqlRangfolgeVoltis;
    static QString SqlDetail(bool startnummerProPruefung);

    explicit TfrmRangfolgen(RangfolgenUmgebung umgebung, QWidget* parent = nullptr,
                            std::unique_ptr<QuerySource> transaction = {});

    DataGrid* grdKopf() const { return m_grdKopf; }
    // The row view of the current tab (viewGruppe .. viewBestesPferd).
    DataGrid* grdDetail() const { return MyGrid; }
    DataGrid* grdVoltis() const { return m_grdVoltis; }
    RecordSet* qryDetail() const { return m_qryDetail; }
    RecordSet* qryVoltis() const { return m_qryVoltis; }
    QAction* miBestePflicht() const { return m_miBestePflicht; }
    QAction* miBestesPferd() const { return m_miBestesPferd; }

    // The ranking shown (0: none).
    int FolgenID() const;

    // The main window's refresh command: the current ranking recalculated, then committed,
    // re-read and announced to the others.
    void Aktualisieren() override;

    // Printing recalculates first when rows are flagged as changed.
    void DruckenAuf(Report::Device device) override;
    void DruckenAlsPdf(const QString& fileName) override;
    bool BerichtVorbereiten() override;
    void RefreshNw() override;

    // The template for the tab and judge count: "Templates/Plg3.rtm" and so on.
    static QString Vorlage(int art, int richteranzahl);

protected:
    void ArtAnwenden() override;
    void qryAfterOpen() override;
    void qryAfterScroll() override;
    void BerichtDaten() override;

private:
    void addKindTabs();
    void defineRankings();
    void buildRankingList();
    void defineRows();
    void defineRowTexts();
    void buildRowViews();
    void buildMemberList();
    void applyFont();
    void buildLayout();
    // Before a print: the flagged rows of the ranking recalculated, committed and announced.
    void VorDemDrucken();
    void RangfolgeAnwenden();
    // The rows read again after a refresh, once for several refreshes in a row.
    void SpaeterNeuLesen();
    void NeuLesen();
    // A re-read still to come, done now.
    void NeuLesenNachholen();

    RangfolgenUmgebung m_umgebung;
    DataGrid* m_grdKopf;
    QStackedWidget* m_ansichten;
    QList<DataGrid*> m_views; // one per kind
    RecordSet* m_qryDetail;
    RecordSet* m_qryVoltis;
    DataGrid* m_grdVoltis;
    QAction* m_miBestePflicht;
    QAction* m_miBestesPferd;
    QTimer* m_neuLesen;
    // A refresh command's calculation is running.
    bool m_rechnet = false;
};
