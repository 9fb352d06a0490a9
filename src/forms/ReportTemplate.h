#pragma once

#include <QMap>
#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A report template, "Templates/<name>.rtm": HTML with mustache tags, headed by a comment that
// declares the page and the named objects the program may show, hide or fill:
//
//   <!--nuvik-report
//   { "page": { "orientation": "landscape", "margins": [15, 10, 15, 20] },
//     "objects": { "pplblFusszeile": { "text": "", "visible": true } } }
//   -->
//   <h1>{{obj.pplblTitel.text}}</h1>
//   {{#Pferde}}<p>{{NAME}}</p>{{/Pferde}}
//   {{#obj.pplblFusszeile.visible}}<p>{{obj.pplblFusszeile.text}}</p>{{/obj.pplblFusszeile.visible}}
//
// Margins are millimetres, left, top, right, bottom. A template holds no code: mustache only
// substitutes and repeats, values are HTML-escaped, and the text document that draws the result
// runs no scripts.
class ReportTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReportObject {
    QString text;
    bool visible = true;
};

class ReportTemplate {
public:
    static constexpr const char* Extension = ".rtm";

    // Parses the text; raises ReportTemplateError on a bad header or bad mustache tags.
    static ReportTemplate parse(const QString& text);
    static ReportTemplate load(const QString& filePath);
    void save(const QString& filePath) const;

    // "<templatesDir>/<name>.rtm" for a name that came from outside the program (a database
    // column): only a plain name is accepted, one that cannot leave the templates folder.
    // Returns an empty text for anything else.
    static QString resolveName(const QString& templatesDir, const QString& name);

    QString text() const { return m_text; }
    QString body() const { return m_body; }
    bool landscape() const { return m_landscape; }
    QMarginsF marginsMm() const { return m_margins; }
    const QMap<QString, ReportObject>& objects() const { return m_objects; }

    // Fills the body's tags from a JSON context (the data sources, "obj", ...). Raises
    // ReportTemplateError when the body cannot be rendered.
    QString renderHtml(const std::string& jsonContext) const;

    // Where the body and a context do not fit, one line each: a name the context does not have
    // (with its case) prints nothing, and a section opened by a text or number is open even when
    // the text is empty. A section flag is true or false, a list or a record. Each list is
    // followed into its first element.
    QStringList problems(const std::string& jsonContext) const;

private:
    QString m_text;
    QString m_body;
    bool m_landscape = false;
    QMarginsF m_margins{15, 15, 15, 20};
    QMap<QString, ReportObject> m_objects;
};
