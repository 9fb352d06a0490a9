#pragma once

#include "administration/NenngeldListen.h"
#include "forms/TfrmBasisFensterData.h"

#include <QHash>
#include <QMap>

class DataGrid;
class QLabel;
class QTabWidget;

// "Noch zu zahlen ...": the participants who still owe (or were paid too much), grouped by
// club with the sums of what is due, paid and outstanding below every club and below the list;
// a participant's fee items open under its row with the plus sign. A working window; the main window opens a
// new one each time. It only reads, so it sends no job; a change of the participants refreshes it.
class TfrmNochZuZahlen : public TfrmBasisFensterData {
    Q_OBJECT
public:
    static const QString Caption;

    explicit TfrmNochZuZahlen(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    DataGrid* grd() const { return MyGrid; }
    RecordSet* qryKassenposten() const { return m_qryDetail; }
    // The sums of the rows the list shows, as the footer shows them.
    const NenngeldListen::Summen& Summen() const { return m_summen; }
    QString FooterText() const;

    bool BerichtVorbereiten() override;
    void CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                          bool MitOpen) override;

protected:
    enum class Liste { NochZuZahlen, AlleNenngelder };
    TfrmNochZuZahlen(QWidget* parent, std::unique_ptr<QuerySource> transaction, Liste liste);

    void BerichtDaten() override;
    void qryBeforeOpen() override;
    void qryAfterOpen() override;

    QTabWidget* m_tabs = nullptr;
    RecordSet* m_qryPosten = nullptr; // fee items of the overview, else none
    DataGrid* m_grdPosten = nullptr;
    QLabel* m_lblPostenSumme = nullptr;

private:
    void SummenAktualisieren();
    void KassenpostenLesen();
    QVariant Vereinssumme(const QString& fieldName, const QList<int>& rows) const;

    Liste m_liste;
    RecordSet* m_qryDetail;
    // Every participant's fee items above 0, by participant: the rows under the plus sign.
    QHash<qint64, QList<QMap<QString, QVariant>>> m_kassenposten;
    QLabel* m_lblSummen;
    NenngeldListen::Summen m_summen;
};
