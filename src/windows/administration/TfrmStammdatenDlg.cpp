/*
 * Adds printing, template editing and grid export to a data dialog, and steers its record
 * handling. Printing, preview and PDF share BerichtVorbereiten, which loads the template and fills
 * it with the rows of DruckSql, sorted like the grid; the designer starts from the same report and
 * saves to the file the next print loads. On the data side the hooks run the base class first,
 * except that qryBeforePost stores pending input before it. ID links saving and cancelling, and
 * m_aktiviert separates the first activation of a showing from later ones.
 */
#include "windows/administration/TfrmStammdatenDlg.h"

#include "administration/StammdatenDruck.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/GridExport.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "forms/ReportDesigner.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const QString TfrmStammdatenDlg::msgRisiko = QStringLiteral(
    "Das Ändern der Vorlage geschieht auf eigenes Risiko.||Wir können bei geänderten Vorlagen keinen Support "
    "leisten.||||Möchten Sie dennoch fortfahren?");
const QString TfrmStammdatenDlg::msgAenderungenSpeichern = QStringLiteral("Änderungen speichern?");
const QString TfrmStammdatenDlg::msgExportFormat = QStringLiteral(
    "Die Datei \"%1\" kann nicht exportiert werden.||Bitte wählen Sie eine Datei mit der Endung "
    "txt, xlsx, htm oder html.");
const QString TfrmStammdatenDlg::ExportFilter =
    QStringLiteral("Text-Tabelle (*.txt);;Excel-Arbeitsmappe (*.xlsx);;HTML Datei (*.htm *.html)");

namespace {
// The Alt+F4 hot key is off while a report, the preview or the designer is shown.
class HotKeyOff {
public:
    HotKeyOff() { FormsHost::current().SetAltF4Enabled(false); }
    ~HotKeyOff() { FormsHost::current().SetAltF4Enabled(true); }
    // A copy would switch the hot key on again when it is destroyed, while the first object still
    // needs it off. The class keeps no count and no former state, so two objects must not overlap.
    HotKeyOff(const HotKeyOff&) = delete;
    HotKeyOff& operator=(const HotKeyOff&) = delete;
};
} // namespace

// The base takes over the transaction. Panel and buttons are created without a parent and get one
// when the layouts below take them in.
TfrmStammdatenDlg::TfrmStammdatenDlg(QWidget* parent, int job, std::unique_ptr<QuerySource> transaction,
                                     const QString& table, const QStringList& knownColumns,
                                     const QString& templateName)
    : TfrmBasisDialogData(parent, job, std::move(transaction)), m_table(table), m_known(knownColumns),
      m_templateName(templateName), m_details(new QGroupBox(QStringLiteral("Details"))),
      m_btnDrucken(new QPushButton(QStringLiteral("Dr&ucken"))),
      m_btnSeitenvorschau(new QPushButton(QStringLiteral("&Vorschau"))),
      m_btnAnpassen(new QPushButton(QStringLiteral("&Designer"))),
      m_btnExport(new QPushButton(QStringLiteral("E&xport")))
{
    m_details->setObjectName(QStringLiteral("grpDetails"));
    // The new row offered for typing is no horse or lunger until something is typed into it: a
    // click on another row drops it.
    qry()->setDropUntouchedInsert(true);
    // Sorted by another column (a club, an age), the names stay in alphabetical order inside each
    // value; a stored layout's sort comes through here too.
    connect(grd()->view()->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        // Looked up at each change of the sorting; a grid without a NAME column gets no tie break.
        const int name = grd()->model()->columnOf(QStringLiteral("NAME"));
        if (name >= 0)
            grd()->proxy()->setTieBreak(section, {name});
    });
    if (auto* body = qobject_cast<QVBoxLayout*>(Body()->layout()))
        body->insertWidget(0, m_details);
    m_btnDrucken->setObjectName(QStringLiteral("btnDrucken"));
    m_btnSeitenvorschau->setObjectName(QStringLiteral("btnSeitenvorschau"));
    m_btnAnpassen->setObjectName(QStringLiteral("btnAnpassen"));
    m_btnExport->setObjectName(QStringLiteral("btnExport"));
    // The counter puts the four buttons at positions 0 to 3, ahead of those the row already has.
    int at = 0;
    for (QPushButton* b : {m_btnDrucken, m_btnSeitenvorschau, m_btnAnpassen, m_btnExport}) {
        // Keeps Enter from triggering one of these buttons merely because it has the focus.
        b->setAutoDefault(false);
        ButtonRow()->insertWidget(at++, b);
    }
    connect(m_btnDrucken, &QPushButton::clicked, this, [this] { DruckenAuf(Report::Device::Printer); });
    connect(m_btnSeitenvorschau, &QPushButton::clicked, this, [this] { DruckenAuf(Report::Device::Screen); });
    connect(m_btnAnpassen, &QPushButton::clicked, this, [this] { btnAnpassenClick(); });
    connect(m_btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
}

QString TfrmStammdatenDlg::TemplateFile() const
{
    return AppPath() + QStringLiteral("Templates/") + m_templateName + QStringLiteral(".rtm");
}

QString TfrmStammdatenDlg::DruckSql() const
{
    // Inside equal values of the sorted column the names run alphabetically, as in the grid.
    QList<QPair<QString, bool>> order = grd()->sortedFields();
    // Sorted by VEREIN, the order becomes VEREIN, then NAME. A list sorted by NAME first, or not
    // sorted at all, is passed on unchanged.
    if (!order.isEmpty() && order.first().first != QLatin1String("NAME"))
        order.append({QStringLiteral("NAME"), false});
    return StammdatenDruck::DruckSql(m_table, m_known, order);
}

void TfrmStammdatenDlg::BerichtVorbereiten(Report& report) const
{
    report.loadTemplate(TemplateFile());
    // The user can change the template in the designer, so the footer object may be gone; its text
    // is set only where it exists.
    if (report.hasObject(QString::fromLatin1(Report::FooterObjectName)))
        report.setObjectText(QString::fromLatin1(Report::FooterObjectName), Report::FooterLine());
    const QueryResult rows = FBTransaction()->select(DruckSql(), {});
    ReportData daten;
    // The field names must be complete before the rows are read, because each value finds its
    // field by its column position.
    for (const QueryColumn& c : rows.columns)
        daten.fields << c.name;
    const RecordSet* q = qry();
    for (const QVariantList& row : rows.rows) {
        QStringList texts;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString& name = daten.fields[c];
            // The list's formats (three-digit head numbers, "Ja"/"Nein") where it has the field.
            texts << (q->hasField(name) ? q->field(name).displayText(row[c]) : row[c].toString());
        }
        daten.rows << texts;
    }
    report.setDataSource(QStringLiteral("Daten"), daten);
}

void TfrmStammdatenDlg::DruckenAuf(Report::Device device)
{
    // The hot key goes off only once the report is prepared, so a failure during preparation never
    // touches it. The guard is declared after the report and therefore ends first.
    UserAction([&] {
        Report report;
        BerichtVorbereiten(report);
        HotKeyOff off;
        report.show(device, this);
    });
}

void TfrmStammdatenDlg::DruckenAlsPdf(const QString& fileName)
{
    // No UserAction here, unlike DruckenAuf: an error from the template or the query goes on to
    // the caller.
    Report report;
    BerichtVorbereiten(report);
    report.printToPdf(fileName);
}

void TfrmStammdatenDlg::btnAnpassenClick()
{
    // The key contains the object name, so dialogs with different names keep separate answers.
    // Only a yes ends the asking: a no is stored as false and the question returns at the next
    // click.
    const QString key = objectName() + QStringLiteral("/ReportBuilder");
    if (!SettingsStore::value(key, QStringLiteral("Risiko"), false).toBool()) {
        const bool ja = AskWarningYesNoDefaultNo(msgRisiko) == mrYes;
        SettingsStore::setValue(key, QStringLiteral("Risiko"), ja);
        if (!ja)
            return;
    }
    HotKeyOff off;
    Report report;
    // If the report cannot be prepared, the designer does not open.
    if (!UserAction([&] { BerichtVorbereiten(report); }))
        return;
    // The designer works on this report object itself, so after it closes the report's template
    // holds the edits that are saved below. The report is declared first because it has to outlive
    // the designer.
    ReportDesigner designer(report, this);
    designer.setObjectName(QStringLiteral("Designer"));
    designer.setWindowTitle(QStringLiteral("Bericht anpassen"));
    designer.exec();
    // "No" leaves the file as it is: the next print loads it again.
    if (AskYesNo(msgAenderungenSpeichern) == mrYes)
        UserAction([&] { report.reportTemplate().save(TemplateFile()); });
}

bool TfrmStammdatenDlg::ExportNach(const QString& fileName)
{
    const GridExport::Format format = GridExport::formatForFile(fileName);
    if (format != GridExport::Format::Text && format != GridExport::Format::Html &&
        format != GridExport::Format::Xlsx) {
        // The message names the file without its folder.
        ShowError(msgExportFormat.arg(QFileInfo(fileName).fileName()));
        return false;
    }
    // Stays false when the export breaks off before it returns a result, so the caller sees that
    // nothing was confirmed as written.
    bool written = false;
    UserAction([&] { written = GridExport::exportGrid(*grd()->view(), fileName); });
    return written;
}

void TfrmStammdatenDlg::btnExportClick()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(ExportFilter);
    // A name typed without an extension gets this one: "Liste" becomes "Liste.txt" and is exported
    // as text. An extension the user types is kept and checked in ExportNach.
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    ExportNach(dlg.selectedFiles().first());
}

void TfrmStammdatenDlg::FormActivate()
{
    // Has to be tested before the flag is set below; the other order would never reset
    // DataChanged.
    if (!m_aktiviert)
        DataChanged = false;
    m_aktiviert = true;
    SetEscStatus();
    ApplyTableOptions(grd()->view());
    if (qry()->state() == RecordSet::State::Insert && NameEditor())
        NameEditor()->setFocus();
}

bool TfrmStammdatenDlg::event(QEvent* e)
{
    // The base handles the event first and its result is returned unchanged, so FormActivate acts
    // on the state the base leaves behind. Hiding clears the flag, which makes the next showing
    // start with a first activation again.
    const bool handled = TfrmBasisDialogData::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    if (e->type() == QEvent::Hide)
        m_aktiviert = false;
    return handled;
}

void TfrmStammdatenDlg::qryAfterInsert()
{
    TfrmBasisDialogData::qryAfterInsert();
    RecordSet* q = qry();
    // These values follow the base's own work on the new row, so they win over anything it has set
    // in the two fields.
    q->setValue(QStringLiteral("VEREIN"), Verein);
    q->setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    if (NameEditor())
        NameEditor()->setFocus();
}

// The order matters: first every bound edit hands over its text, then the base runs, then the
// required fields are checked, so the check sees what was typed last. An edit that cannot store
// its text ends the save before the other steps.
void TfrmStammdatenDlg::qryBeforePost()
{
    // "&Speichern" from the keyboard while an edit still holds typed text: that text is saved too.
    for (DataFieldLink* link : findChildren<DataFieldLink*>())
        if (!link->store())
            throw AbortOperation();
    TfrmBasisDialogData::qryBeforePost();
    QString first;
    if (!CheckRequiredFields(*qry(), &first)) {
        // The focus moves only if an editor was registered for the first missing field and the
        // dialog is visible. The save is given up in either case.
        if (QWidget* editor = m_editorOf.value(first); editor && isVisible())
            editor->setFocus();
        throw AbortOperation();
    }
}

void TfrmStammdatenDlg::qryAfterPost()
{
    TfrmBasisDialogData::qryAfterPost();
    // Remembers the saved record, so cancelling a later insert returns to it.
    ID = qry()->value(QStringLiteral("ID")).toLongLong();
}

void TfrmStammdatenDlg::qryAfterCancel()
{
    TfrmBasisDialogData::qryAfterCancel();
    // 0 means no record is known, and the position stays where the base left it. With ID 17 saved
    // last, a cancelled new row leads back to record 17.
    if (ID > 0)
        qry()->locate(QStringLiteral("ID"), ID);
}

void TfrmStammdatenDlg::viewCellDblClick()
{
    // Goes through the button instead of calling its handler, so a double click does nothing while
    // the button is disabled.
    btnOK()->click();
}
