#pragma once

#include "forms/Report.h"
#include "forms/TfrmBasisDialogData.h"

#include <QMap>
#include <QStringList>

class QGroupBox;
class QPushButton;

// What the horse and lunger lists share beyond the data dialog: the panel "Details" above the
// list, and the buttons that print the list in the order the grid shows, edit its report
// template and export the grid.
class TfrmStammdatenDlg : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static const QString msgRisiko;
    static const QString msgAenderungenSpeichern;
    static const QString msgExportFormat;
    static const QString ExportFilter;

    // The club a new record receives (set by the caller).
    QString Verein;
    // The record shown again after a cancel: the caller's current one, then the last saved one.
    qint64 ID = 0;

    // Each activation: the list is read again (the base), the administration's table options
    // apply to the grid, and a new record has the name's edit. Only the first activation of a
    // showing forgets the changes: the list is activated again when a question or the sort
    // options close, and what they changed must still be committed and announced.
    void FormActivate();

    QGroupBox* grpDetails() const { return m_details; }
    QPushButton* btnDrucken() const { return m_btnDrucken; }
    QPushButton* btnSeitenvorschau() const { return m_btnSeitenvorschau; }
    QPushButton* btnAnpassen() const { return m_btnAnpassen; }
    QPushButton* btnExport() const { return m_btnExport; }

    // The print query's statement for the grid's current sorting.
    QString DruckSql() const;
    // The report with the template and the print query's rows; raises ReportTemplateError.
    void BerichtVorbereiten(Report& report) const;
    void DruckenAuf(Report::Device device);
    void DruckenAlsPdf(const QString& fileName);
    // The report designer, after the one-time question about changing templates.
    void btnAnpassenClick();
    // The grid export in the format of the file's extension (TXT, HTM, HTML, XLSX); any other
    // extension writes nothing and tells the user so. True when a file was written.
    bool ExportNach(const QString& fileName);

protected:
    // table: "PFERDE"; templateName: "Pferde" ("Templates/Pferde.rtm").
    TfrmStammdatenDlg(QWidget* parent, int job, std::unique_ptr<QuerySource> transaction,
                      const QString& table, const QStringList& knownColumns, const QString& templateName);

    QString TemplateFile() const;
    virtual void btnExportClick();

    // The edit of the panel "Details" bound to a field, for the focus after a failed check.
    void SetEditorOf(const QString& field, QWidget* editor) { m_editorOf.insert(field, editor); }
    QWidget* NameEditor() const { return m_editorOf.value(QStringLiteral("NAME")); }

    void qryAfterInsert() override;
    void qryBeforePost() override;
    void qryAfterPost() override;
    void qryAfterCancel() override;
    void viewCellDblClick() override;
    bool event(QEvent* event) override;

private:
    QString m_table;
    QStringList m_known;
    QString m_templateName;
    QGroupBox* m_details;
    QPushButton* m_btnDrucken;
    QPushButton* m_btnSeitenvorschau;
    QPushButton* m_btnAnpassen;
    QPushButton* m_btnExport;
    QMap<QString, QWidget*> m_editorOf;
    bool m_aktiviert = false; // activated since it was shown
};
