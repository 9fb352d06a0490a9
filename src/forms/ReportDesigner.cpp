/*
 * Shows a template's text in an editor beside a rendering of it over the report's current data.
 * Text flows from the editor through a restartable timer to updatePreview(), which parses, renders
 * and records the outcome in the error label. That label doubles as the success flag: accept()
 * renders once more and goes on only when it is empty. The report's own template stays untouched
 * until then.
 */
#include "forms/ReportDesigner.h"

#include "forms/Report.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

ReportDesigner::ReportDesigner(Report& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_editor(new QPlainTextEdit), m_preview(new QTextBrowser),
      m_error(new QLabel), m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Bericht-Designer"));
    setObjectName(QStringLiteral("Designer"));
    m_editor->setObjectName(QStringLiteral("edVorlage"));
    m_editor->setPlainText(report.reportTemplate().text());
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setObjectName(QStringLiteral("vorschau"));
    // The preview shows the report only; it follows no links and loads nothing from outside.
    m_preview->setOpenLinks(false);
    m_preview->setOpenExternalLinks(false);
    m_error->setObjectName(QStringLiteral("lblFehler"));
    m_error->setStyleSheet(QStringLiteral("color: #a00000"));
    m_error->setWordWrap(true);

    auto* split = new QSplitter(Qt::Horizontal);
    // The fields the window offers, by the names it gives them; a double-click (or Enter) puts
    // the field's tag at the cursor.
    if (!report.offeredFields().isEmpty()) {
        auto* felder = new QListWidget;
        felder->setObjectName(QStringLiteral("lbFelder"));
        for (auto it = report.offeredFields().cbegin(); it != report.offeredFields().cend(); ++it) {
            for (const auto& [field, name] : it.value()) {
                // The list, given as parent, inserts the item and owns it. The tag is kept apart
                // from the label: an entry reading "Pferde: Name" can insert "{{NAME}}".
                auto* item = new QListWidgetItem(it.key() + QStringLiteral(": ") + name, felder);
                item->setData(Qt::UserRole, QStringLiteral("{{") + field + QStringLiteral("}}"));
            }
        }
        connect(felder, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            m_editor->insertPlainText(item->data(Qt::UserRole).toString());
            m_editor->setFocus();
        });
        split->addWidget(felder);
    }
    split->addWidget(m_editor);
    split->addWidget(m_preview);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportDesigner::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportDesigner::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    resize(1100, 700);

    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &ReportDesigner::updatePreview);
    // Each change restarts the running timer, so a burst of typing renders once, after its last
    // change. The connection is made after setPlainText(), which is why the first rendering is
    // called directly below.
    connect(m_editor, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    updatePreview();
}

QString ReportDesigner::errorText() const
{
    return m_error->text();
}

void ReportDesigner::updatePreview()
{
    try {
        const ReportTemplate t = ReportTemplate::parse(m_editor->toPlainText());
        m_preview->setHtml(m_report.renderHtml(t));
        // Reached only if parsing and rendering both succeeded, so an empty label stands for a
        // good text.
        m_error->clear();
    }
    catch (const ReportTemplateError& e) {
        // The preview keeps the last good rendering while the user is in the middle of a tag.
        m_error->setText(QString::fromUtf8(e.what()));
    }
}

void ReportDesigner::accept()
{
    // Drops a pending rendering, as the next line does that work at once with the latest text.
    m_timer->stop();
    updatePreview();
    if (!m_error->text().isEmpty())
        return;
    // The same text was parsed a moment ago without an error, so no parse error is expected here.
    m_report.setTemplate(ReportTemplate::parse(m_editor->toPlainText()));
    QDialog::accept();
}
