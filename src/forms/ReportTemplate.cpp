#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <kainjow/mustache.hpp>
#include <nlohmann/json.hpp>

namespace {
const QString headerStart = QStringLiteral("<!--nuvik-report");
const QString headerEnd = QStringLiteral("-->");

using Json = nlohmann::json;
namespace mu = kainjow::mustache;

// Mustache's own data model; JSON numbers and nulls become text, so a template never sees a
// value it cannot print.
mu::data toMustache(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::object: {
        mu::data d{mu::data::type::object};
        for (auto it = j.begin(); it != j.end(); ++it)
            d.set(it.key(), toMustache(it.value()));
        return d;
    }
    case Json::value_t::array: {
        mu::data d{mu::data::type::list};
        for (const Json& e : j)
            d.push_back(toMustache(e));
        return d;
    }
    case Json::value_t::boolean:
        return mu::data{j.get<bool>()};
    case Json::value_t::string:
        return mu::data{j.get<std::string>()};
    case Json::value_t::null:
        return mu::data{std::string{}};
    default:
        return mu::data{j.dump()};
    }
}
} // namespace

ReportTemplate ReportTemplate::parse(const QString& text)
{
    ReportTemplate t;
    t.m_text = text;
    t.m_body = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(headerStart)) {
        const qsizetype start = text.indexOf(headerStart) + headerStart.size();
        const qsizetype end = text.indexOf(headerEnd, start);
        if (end < 0)
            throw ReportTemplateError("Der Kopf der Vorlage ist nicht abgeschlossen.");
        t.m_body = text.mid(end + headerEnd.size());
        Json header;
        try {
            header = Json::parse(text.mid(start, end - start).toStdString());
        }
        catch (const Json::exception& e) {
            throw ReportTemplateError(std::string("Der Kopf der Vorlage ist fehlerhaft: ") + e.what());
        }
        if (!header.is_object())
            throw ReportTemplateError("Der Kopf der Vorlage ist fehlerhaft.");
        try {
            if (header.contains("page")) {
                const Json& page = header["page"];
                t.m_landscape = page.value("orientation", std::string("portrait")) == "landscape";
                if (page.contains("margins")) {
                    const Json& m = page["margins"];
                    if (!m.is_array() || m.size() != 4)
                        throw ReportTemplateError("Die Ränder der Vorlage brauchen vier Werte.");
                    t.m_margins = QMarginsF(m[0].get<double>(), m[1].get<double>(), m[2].get<double>(),
                                            m[3].get<double>());
                }
            }
            if (header.contains("objects")) {
                for (auto it = header["objects"].begin(); it != header["objects"].end(); ++it) {
                    ReportObject o;
                    o.text = QString::fromStdString(it.value().value("text", std::string()));
                    o.visible = it.value().value("visible", true);
                    t.m_objects.insert(QString::fromStdString(it.key()), o);
                }
            }
        }
        catch (const Json::exception& e) {
            throw ReportTemplateError(std::string("Der Kopf der Vorlage ist fehlerhaft: ") + e.what());
        }
    }
    mu::mustache check{t.m_body.toStdString()};
    if (!check.is_valid())
        throw ReportTemplateError("Die Vorlage ist fehlerhaft: " + check.error_message());
    return t;
}

ReportTemplate ReportTemplate::load(const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportTemplateError(("Die Vorlage " + filePath + " kann nicht geöffnet werden.").toStdString());
    return parse(QString::fromUtf8(f.readAll()));
}

void ReportTemplate::save(const QString& filePath) const
{
    QSaveFile f(filePath);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_text.toUtf8()) < 0 || !f.commit())
        throw ReportTemplateError(
            ("Die Vorlage " + filePath + " kann nicht gespeichert werden.").toStdString());
}

QString ReportTemplate::resolveName(const QString& templatesDir, const QString& name)
{
    if (name.isEmpty() || name.size() > 100 || name.startsWith(QLatin1Char('.')))
        return {};
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || !c.isPrint())
            return {};
    }
    const QString dir = QDir::cleanPath(QFileInfo(templatesDir).absoluteFilePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name + QLatin1String(Extension));
    // A link inside the folder must not lead out of it either.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realDir = QFileInfo(dir).canonicalFilePath();
    if (!real.isEmpty() && !realDir.isEmpty() && !real.startsWith(realDir + QLatin1Char('/')))
        return {};
    return path;
}

QString ReportTemplate::renderHtml(const std::string& jsonContext) const
{
    Json ctx;
    try {
        ctx = Json::parse(jsonContext);
    }
    catch (const Json::exception& e) {
        throw ReportTemplateError(e.what());
    }
    mu::mustache m{m_body.toStdString()};
    std::string out = m.render(toMustache(ctx));
    if (!m.error_message().empty())
        throw ReportTemplateError("Die Vorlage ist fehlerhaft: " + m.error_message());
    return QString::fromStdString(out);
}
