#pragma once

#include "forms/ReportTemplate.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QPrinter;
class QTextDocument;
class QWidget;

// The rows a report reads under one name (a data pipeline): field names and display texts.
struct ReportData {
    QStringList fields;
    QList<QStringList> rows;
    // The fields that are flags: a template opens a section on them only while the value is "1";
    // every other value ("" or "0" included) is false. All other fields are texts.
    QStringList flags{};

    // The visible columns of a model in their order, titled by the model's headers or, when
    // fieldRole is given, by that role's text of the header.
    static ReportData fromModel(const QAbstractItemModel& model, int fieldRole = -1);
};

// A report: one template, the data it reads under names, and the texts and visibility the
// window sets on the template's named objects. Renders to the printer, the preview or a PDF.
class Report {
public:
    enum class Device { Printer, Screen };

    // The template label that carries the installation's footer line, and that line (an
    // installation setting: "Settings"/"Fusszeile").
    static constexpr const char* FooterObjectName = "pplblFusszeile";
    static QString FooterLine();

    Report();
    ~Report();

    // Loads "<file>"; raises ReportTemplateError when it is missing or invalid.
    void loadTemplate(const QString& filePath);
    void setTemplate(const ReportTemplate& t);
    const ReportTemplate& reportTemplate() const { return m_template; }
    QString templateFile() const { return m_file; }
    bool hasTemplate() const { return m_loaded; }

    void setDataSource(const QString& name, const ReportData& data);
    // Nests the detail's rows into each master row under the detail's name, joined by field.
    void setDetail(const QString& master, const QString& detail, const QString& masterField,
                   const QString& detailField);
    void clearData();
    // The rows given under a name (none when nothing was given under it).
    ReportData dataSource(const QString& name) const { return m_data.value(name); }

    // The fields of a pipeline that the designer offers, each with the name it shows for it
    // (field, name); a pipeline without such a list offers nothing by name.
    void setOfferedFields(const QString& pipeline, const QList<QPair<QString, QString>>& fields);
    const QMap<QString, QList<QPair<QString, QString>>>& offeredFields() const { return m_offered; }

    bool hasObject(const QString& name) const;
    void setObjectText(const QString& name, const QString& text);
    void setObjectVisible(const QString& name, bool visible);
    // A named object as it prints: as the window set it, else as the template declares it.
    ReportObject object(const QString& name) const
    {
        return m_objects.value(name, m_template.objects().value(name));
    }

    // Page orientation and margins come from the template unless the window sets them.
    void setLandscape(bool landscape) { m_landscapeOverride = landscape ? 1 : 0; }
    // Draws the whole report into this rectangle of the sheet (millimetres from the top left
    // corner of the paper) instead of the margins: a result printed into one of the fields of
    // a pre-printed sheet. An empty rectangle restores the margins.
    void setPlacementMm(const QRectF& rect) { m_placement = rect; }
    void setDocumentName(const QString& name) { m_documentName = name; }

    // Pages made beforehand, each from the template with data and objects of its own (a
    // pre-printed sheet per judge position): the report prints them one after another, each on
    // a new page. An empty list goes back to one pass of the template over the data.
    void setPages(const QStringList& pagesHtml) { m_pages = pagesHtml; }

    // The HTML the template makes of the current data (the designer's live preview shows it).
    QString renderHtml() const;
    QString renderHtml(const ReportTemplate& t) const;

    // Where the template and the data the window gave it do not fit (ReportTemplate::problems):
    // a data source without rows is taken as one row of its fields, so a name inside its list is
    // checked even when the list is empty today.
    QStringList templateProblems(const ReportTemplate& t) const;
    // Called with every template a report renders and the HTML it made of it.
    static void
    setRenderHook(std::function<void(const Report&, const ReportTemplate&, const QString& html)> hook);

    // Lays the report out for the printer and prints it; the printer's page settings follow
    // the template. Raises ReportTemplateError.
    void print(QPrinter& printer) const;
    void printToPdf(const QString& fileName) const;
    // "Printer": the system's print dialog, then the printer. "Screen": the preview window,
    // maximised at 100 %. Without a template nothing happens.
    void show(Device device, QWidget* parent = nullptr) const;
    // Straight onto the default printer, without a dialog; on a computer that has no printer the
    // preview instead, from which the pages can still be printed into a file.
    void printNow(QWidget* parent = nullptr) const;

    // Called around printing, preview and the designer: the data module switches its Alt+F4
    // hot key off while they are shown.
    static void setModalHook(std::function<void(bool shown)> hook);
    static void notifyModal(bool shown);

private:
    // schema: a data source or detail without rows gets one row of empty fields.
    std::string contextJson(bool schema = false) const;
    void setupPrinter(QPrinter& printer) const;

    struct Link {
        QString detail, masterField, detailField;
    };
    ReportTemplate m_template;
    QString m_file;
    bool m_loaded = false;
    QMap<QString, ReportData> m_data;
    QMap<QString, Link> m_links; // master -> detail link
    QMap<QString, ReportObject> m_objects;
    QMap<QString, QList<QPair<QString, QString>>> m_offered;
    int m_landscapeOverride = -1;
    QRectF m_placement;
    QString m_documentName;
    QStringList m_pages;
};
