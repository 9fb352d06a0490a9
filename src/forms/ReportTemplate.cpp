/*
 * Splits a template text into an optional JSON header and a mustache body, renders the body over a
 * JSON context and checks whether the two fit. A text with a broken header or broken tags raises
 * ReportTemplateError, so parse() and load() never hand out a half-filled template. For rendering,
 * the mustache library does the work; problems() walks the tags itself and resolves names through
 * lookUp(), because the library prints nothing for an unknown name. save() writes back the full
 * text, header included.
 */
#include "forms/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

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
    // Stays a boolean, since as text even "false" would open a section.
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
        // Searched in the untrimmed text, so the positions fit the mid() calls below. With one
        // line break ahead of the 16-character marker, it is found at 1 and the JSON starts at 17.
        const qsizetype start = text.indexOf(headerStart) + headerStart.size();
        // The first "-->" ends the header, so the JSON cannot hold these characters, not even
        // inside a text.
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
        // A bare number or a list is valid JSON too, but has no keys to read.
        if (!header.is_object())
            throw ReportTemplateError("Der Kopf der Vorlage ist fehlerhaft.");
        // This second try catches values of the wrong type, such as a text among the margins.
        // ReportTemplateError is not a JSON exception, so the message about the margin count
        // passes through unchanged. Absent keys leave the defaults of the members.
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
    // Compiled only to find errors such as an unclosed section; renderHtml() compiles the body
    // again.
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
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any of the three steps leaves the old template as it was.
    QSaveFile f(filePath);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_text.toUtf8()) < 0 || !f.commit())
        throw ReportTemplateError(
            ("Die Vorlage " + filePath + " kann nicht gespeichert werden.").toStdString());
}

QString ReportTemplate::resolveName(const QString& templatesDir, const QString& name)
{
    // The dot test turns away "..", and the loop below turns away separators, colons and control
    // characters.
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
    // Read after render(), so it covers errors in the body's tags as well as errors met while
    // rendering.
    if (!m.error_message().empty())
        throw ReportTemplateError("Die Vorlage ist fehlerhaft: " + m.error_message());
    return QString::fromStdString(out);
}

namespace {
// The tags of a mustache text in order: kind ('#', '^', '/', '!', '>', '&', '=' or 0 for a
// value) and name.
struct Tag {
    char kind = 0;
    std::string name;
};

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<Tag> tagsOf(const std::string& body)
{
    std::vector<Tag> tags;
    std::size_t pos = 0;
    while ((pos = body.find("{{", pos)) != std::string::npos) {
        // "{{{" also begins with "{{", so the longer form is tested first. "{{#Pferde}}" gives
        // kind '#' and name "Pferde"; "{{{x}}}" gives kind 0 and name "x".
        const bool triple = body.compare(pos, 3, "{{{") == 0;
        const std::string close = triple ? "}}}" : "}}";
        const std::size_t start = pos + (triple ? 3 : 2);
        const std::size_t end = body.find(close, start);
        if (end == std::string::npos)
            break;
        std::string inner = trimmed(body.substr(start, end - start));
        Tag t;
        if (!triple && !inner.empty() && std::string("#^/!>&=").find(inner.front()) != std::string::npos) {
            t.kind = inner.front();
            inner = trimmed(inner.substr(1));
        }
        t.name = inner;
        tags.push_back(t);
        pos = end + close.size();
    }
    return tags;
}

// Looks a name up as mustache does: its first part in the innermost context that has it, the
// rest inside that value.
const Json* lookUp(const std::vector<const Json*>& stack, const std::string& name)
{
    if (name == ".")
        return stack.back();
    const std::size_t dot = name.find('.');
    const std::string first = name.substr(0, dot);
    const Json* value = nullptr;
    // The search settles on the innermost context that has the first part; if the rest is missing
    // in there, outer contexts are not tried.
    for (auto it = stack.rbegin(); it != stack.rend() && !value; ++it)
        if ((*it)->is_object() && (*it)->contains(first))
            value = &(**it)[first];
    // "obj.pplblTitel.text" goes from "obj" to "pplblTitel" to "text". A trailing dot asks for a
    // part with an empty name, which is why a field "Startnr." is reached through its alias
    // "Startnr_".
    std::size_t from = dot;
    while (value && from != std::string::npos) {
        const std::size_t next = name.find('.', from + 1);
        const std::string part =
            name.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
        value = value->is_object() && value->contains(part) ? &(*value)[part] : nullptr;
        from = next;
    }
    return value;
}
} // namespace

QStringList ReportTemplate::problems(const std::string& jsonContext) const
{
    Json ctx;
    try {
        ctx = Json::parse(jsonContext);
    }
    catch (const Json::exception& e) {
        return {QString::fromUtf8(e.what())};
    }
    QStringList found;
    const auto note = [&found](const QString& line) {
        // The same tag may occur many times in a body; its message is kept once.
        if (!found.contains(line))
            found << line;
    };
    std::vector<const Json*> stack{&ctx};
    // What each open section pushed, so that its end takes it off again.
    std::vector<bool> pushed;
    for (const Tag& t : tagsOf(m_body.toStdString())) {
        const QString name = QString::fromStdString(t.name);
        switch (t.kind) {
        case '!':
        case '>':
        case '=':
            continue;
        case '/':
            if (!pushed.empty()) {
                if (pushed.back())
                    stack.pop_back();
                pushed.pop_back();
            }
            continue;
        case '#':
        case '^': {
            const Json* v = lookUp(stack, t.name);
            // Stays null for an inverted section, a boolean or an empty list, so names inside are
            // looked up in the contexts already open.
            const Json* inner = nullptr;
            if (!v)
                note(QStringLiteral("{{%1%2}}: the data has no \"%2\"").arg(QChar::fromLatin1(t.kind), name));
            else if (v->is_string() || v->is_number() || v->is_null())
                note(QStringLiteral("{{%1%2}}: opened by the text \"%3\", not by true or false")
                         .arg(QChar::fromLatin1(t.kind), name,
                              QString::fromStdString(v->is_string() ? v->get<std::string>() : v->dump())));
            else if (t.kind == '#' && v->is_array() && !v->empty())
                inner = &v->front();
            else if (t.kind == '#' && v->is_object())
                inner = v;
            if (inner)
                stack.push_back(inner);
            // Noted for each section, even one the data lacks, so that closing tags pair up. For a
            // filled list around a boolean section the flags are true, false: the inner end
            // removes just its flag, the outer end its context too.
            pushed.push_back(inner != nullptr);
            continue;
        }
        default:
            if (!lookUp(stack, t.name))
                note(QStringLiteral("{{%1}}: the data has no \"%1\"").arg(name));
        }
    }
    return found;
}
