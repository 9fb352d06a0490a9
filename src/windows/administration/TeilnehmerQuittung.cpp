#include "windows/administration/TeilnehmerQuittung.h"

#include "administration/TeilnehmerDruck.h"
#include "common/CommonRoutines.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"

#include <QPushButton>

namespace {
const QString fID = QStringLiteral("ID");
const QString fOffen = QStringLiteral("NochZuZahlen");
const QString fZuZahlen = QStringLiteral("ZUZAHLEN");
} // namespace

TeilnehmerQuittung::TeilnehmerQuittung(TfrmTeilnehmer& fenster) : m_fenster(fenster) {}

void TeilnehmerQuittung::Anzeigen(TfrmTeilnehmer::Seite& s) const
{
    RecordSet* q = m_fenster.qry();
    const bool row = q->isOpen() && !q->isEmpty() && q->recNo() >= 0;
    const bool offen = row && q->value(fOffen).toDouble() > 0.0001;
    const bool zuZahlen = row && q->value(fZuZahlen).toDouble() > 0.0001;
    s.btnQuittung->setEnabled(zuZahlen);
    // A new style sheet polishes the field again, which takes a while on every row step.
    const QString stil = offen ? QStringLiteral("background-color: #E6E6E6; color: red; font-weight: bold;")
                               : QStringLiteral("background-color: #E6E6E6;");
    if (QWidget* ed = s.editoren.value(fOffen); ed && ed->styleSheet() != stil)
        ed->setStyleSheet(stil);
}

bool TeilnehmerQuittung::Vorbereiten(Report& report)
{
    m_fenster.SpeichernPruefen(false);
    RecordSet* q = m_fenster.qry();
    if (!q->isOpen() || q->isEmpty() || q->isEditing())
        return false;
    // The template is read anew each time, so a changed one is used at once.
    report.loadTemplate(AppPath() + TeilnehmerDruck::VorlageQuittung);
    report.clearData();
    const ReportData posten = TeilnehmerDruck::Quittung(m_fenster.FBTransaction()->select(
        TeilnehmerDruck::SqlQuittung, {{QStringLiteral("ID"), q->value(fID)}}));
    report.setDataSource(QStringLiteral("plQuittung"), posten);
    // The head and the sums once, from the first item.
    ReportData kopf{posten.fields, {}};
    if (!posten.rows.isEmpty())
        kopf.rows << posten.rows.first();
    report.setDataSource(QStringLiteral("plQuittungKopf"), kopf);
    return true;
}

void TeilnehmerQuittung::Drucken()
{
    Report report;
    if (!Vorbereiten(report))
        return;
    report.printNow(&m_fenster);
}

void TeilnehmerQuittung::AlsPdf(const QString& fileName)
{
    Report report;
    if (Vorbereiten(report))
        report.printToPdf(fileName);
}
