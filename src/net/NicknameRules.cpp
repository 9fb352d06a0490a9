/*
 * Reduces a nickname to a comparison key and judges names by it, keeping no state between calls.
 * Equality, the default-name test and the reserved-word checks use the key, so variants in case or
 * width get the same verdict. Blankness, length and hidden characters are checked on the raw name.
 */
#include "net/NicknameRules.h"

#include "net/NetProtocol.h"

#include <QHostAddress>

#include <algorithm>

namespace NicknameRules {

namespace {
// Characters that draw nothing or turn the text around: formatting characters (zero-width
// spaces and joiners, direction marks and overrides, soft hyphen ...), controls, and the
// unassigned and private ones that a font may show as anything.
bool IsHidden(char32_t ch)
{
    switch (QChar::category(ch)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}
} // namespace

QString Key(const QString& name)
{
    QString key = name.normalized(QString::NormalizationForm_KC);
    QString visible;
    // Whole code points, because each half of a surrogate pair would count as hidden and be
    // dropped.
    for (const char32_t ch : key.toUcs4())
        if (!IsHidden(ch))
            visible.append(QString::fromUcs4(&ch, 1));
    // Tabs are controls and already gone: "A\tb" gives "ab", "A  b" gives "a b".
    return visible.toCaseFolded().simplified();
}

bool SameName(const QString& a, const QString& b)
{
    return Key(a) == Key(b);
}

bool LooksLikeDefaultName(const QString& name)
{
    const QString key = Key(name);
    // The last colon, as IPv6 hosts contain colons: "[::1]:5000" splits into "[::1]" and "5000".
    const auto colon = key.lastIndexOf(u':');
    // Without the second test an empty port would pass all_of.
    if (colon <= 0 || colon == key.size() - 1)
        return false;
    const QString port = key.mid(colon + 1);
    if (!std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    QString host = key.left(colon).trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    return !QHostAddress(host).isNull();
}

bool IsValid(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > maxLength)
        return false;
    // Key would silently remove these characters.
    const auto points = name.toUcs4();
    if (std::any_of(points.begin(), points.end(), IsHidden))
        return false;
    const QString key = Key(name);
    // The key also turns a full-width bar into "|".
    return !key.isEmpty() && key != NetProtocol::VersionOk && !key.contains(NetProtocol::ChatSeparator) &&
           key != QStringLiteral("server") && !LooksLikeDefaultName(name);
}

} // namespace NicknameRules
