#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTimer;
class Report;

// The report designer: edits a template's text beside a live preview of what it makes of the
// report's current data. OK hands the edited template back to the report (the caller decides
// whether it goes back to its file); a template that does not parse cannot be taken over.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(Report& report, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QTextBrowser* preview() const { return m_preview; }
    QString errorText() const;
    // Renders the edited text now (the editor does it 300 ms after the last key stroke).
    void updatePreview();

    void accept() override;

private:
    Report& m_report;
    QPlainTextEdit* m_editor;
    QTextBrowser* m_preview;
    QLabel* m_error;
    QTimer* m_timer;
};
