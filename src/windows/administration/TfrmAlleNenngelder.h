#pragma once

#include "windows/administration/TfrmNochZuZahlen.h"

// "Nenngeld-Übersicht": every participant with what is due and paid, and on a second tab the
// fee items with their quantities and amounts over all participants.
class TfrmAlleNenngelder : public TfrmNochZuZahlen {
    Q_OBJECT
public:
    static const QString Caption;

    explicit TfrmAlleNenngelder(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    QTabWidget* tabs() const { return m_tabs; }
    DataGrid* grdAbrechnungsposten() const { return m_grdPosten; }
    RecordSet* qryAbrechnungsposten() const { return m_qryPosten; }
    // The sum of all items' amounts, as the second tab's footer shows it.
    QString PostenFooterText() const;
};
