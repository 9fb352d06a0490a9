/*
 * Selects the all-fees variant of the base window, which builds both tabs itself, and hands out
 * the second tab's footer text.
 */
#include "windows/administration/TfrmAlleNenngelder.h"

#include <QLabel>

const QString TfrmAlleNenngelder::Caption = QStringLiteral("Nenngeld-Übersicht");

TfrmAlleNenngelder::TfrmAlleNenngelder(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmNochZuZahlen(parent, std::move(transaction), Liste::AlleNenngelder)
{
}

QString TfrmAlleNenngelder::PostenFooterText() const
{
    return m_lblPostenSumme->text();
}
