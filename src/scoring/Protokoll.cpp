/*
 * Counts, checks and helps to type the cells of the difficulty protocol, working on texts and
 * settings alone. Counting and checking read cells through zelle, trimmed and in capitals, so "s"
 * and " S " are the same mark. All three tasks look at the previous cell, because a number after
 * "F" is a fall deduction and follows other rules than an execution deduction. ProtokollZaehlen is
 * the one function that changes the cells; ProtokollTaste returns the wanted changes for the
 * caller to carry out.
 */
#include "scoring/Protokoll.h"

#include <Qt>

#include <algorithm>

namespace {

// A whole number written with digits only; a sign makes the text a non-number ("-1").
std::optional<int> ganzeZahl(const QString& t)
{
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // Digits alone do not guarantee a value: a number too large for int fails here and counts as
    // no number.
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

enum class Klasse { HS, S, M, L, X, Keine };

// The first matching test wins, and each looks for its letter anywhere in the text, so the order
// decides for cells with two letters. "HS" counts as HS when countH is on, because H is tested
// before S; with countH off and countS on it counts as S.
Klasse klasseVon(const QString& t, const ProtokollEinstellungen& e, bool pnlDoDVisible)
{
    // With countXAll the letters R, H, S, D, M, L and E skip their own class and are caught by the
    // loop at the end. P and X are tested without this flag and keep their class.
    const bool eigen = !e.countXAll;
    auto hat = [&t](char c) { return t.contains(QLatin1Char(c)); };
    if (e.countR && eigen && hat('R'))
        return Klasse::HS;
    if (e.countH && eigen && hat('H'))
        return Klasse::HS;
    if (e.countS && eigen && hat('S'))
        return Klasse::S;
    if (e.countD && eigen && hat('D'))
        return Klasse::S;
    if (e.countM && eigen && hat('M'))
        return Klasse::M;
    if (e.countP && hat('P'))
        return Klasse::HS;
    if (e.countL && eigen && hat('L'))
        return Klasse::L;
    if (e.countE && eigen && hat('E'))
        return Klasse::L;
    // This must stand before the countX test: with both flags on, X counts as L while the panel is
    // hidden and as X while it is shown.
    if (e.countXpnlDoD && !pnlDoDVisible && hat('X'))
        return Klasse::L;
    if (e.countX && hat('X'))
        return Klasse::X;
    if (e.countXAll) {
        const std::pair<char, bool> letters[] = {{'R', e.countR}, {'H', e.countH}, {'S', e.countS},
                                                 {'D', e.countD}, {'M', e.countM}, {'L', e.countL},
                                                 {'E', e.countE}};
        for (const auto& [c, on] : letters)
            if (on && hat(c))
                return Klasse::X;
    }
    return Klasse::Keine;
}

// An index outside the list gives an empty text, so callers may ask for the cell before the first
// one.
QString zelle(const QStringList& cells, int i) // 1-based
{
    return i >= 1 && i <= cells.size() ? cells[i - 1].trimmed().toUpper() : QString();
}

bool istZiffernTaste(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

} // namespace

// "F" is not among these letters, since it marks a fall and not a difficulty; callers that accept
// it test for it themselves.
bool ProtokollBuchstabeZulaessig(QChar c, const ProtokollEinstellungen& e, bool pnlDoDVisible)
{
    switch (c.toUpper().unicode()) {
    case 'D':
        return e.countD;
    case 'E':
        return e.countE;
    case 'H':
        return e.countH;
    case 'L':
        return e.countL;
    case 'M':
        return e.countM;
    case 'P':
        return e.countP;
    case 'R':
        return e.countR;
    case 'S':
        return e.countS;
    case 'X':
        return e.countX || (e.countXpnlDoD && !pnlDoDVisible);
    default:
        return false;
    }
}

ProtokollErgebnis ProtokollZaehlen(QStringList& cells, const ProtokollEinstellungen& e,
                                   const ProtokollLage& lage)
{
    ProtokollErgebnis r;
    int hs = 0, s = 0, m = 0, l = 0, x = 0;
    double ausf = 0, sturz = 0;
    const int n = std::min<int>(e.maxFields, static_cast<int>(cells.size()));
    for (int i = 1; i <= n; ++i) {
        const QString t = zelle(cells, i);
        // The list is 0-based, so cells[i] is already the next cell, and i < n keeps the split
        // within the counted fields. "10" stays whole because it is a valid deduction.
        if (i < n && t.size() == 2 && t[0] == QLatin1Char('1') && t[1] != QLatin1Char('0') &&
            cells[i].trimmed().isEmpty()) {
            cells[i] = QString(t[1]);
            cells[i - 1] = QStringLiteral("1");
            r.geteilt = i + 1;
            continue;
        }
        switch (klasseVon(t, e, lage.pnlDoDVisible)) {
        case Klasse::HS:
            ++hs;
            continue;
        case Klasse::S:
            ++s;
            continue;
        case Klasse::M:
            ++m;
            continue;
        case Klasse::L:
            ++l;
            continue;
        case Klasse::X:
            ++x;
            continue;
        case Klasse::Keine:
            break;
        }
        if (t.isEmpty())
            continue;
        // "F", other unreadable text and 0 all end up as 0 here and add nothing to either sum.
        const int wert = ganzeZahl(t).value_or(0);
        if (wert <= 0)
            continue;
        // A number right after "F" is in tenths: "F" then "20" adds 2.0 to sturz, while a "3"
        // after any other cell adds 3 to ausf.
        if (i == 1 || zelle(cells, i - 1) != QLatin1String("F"))
            ausf += wert;
        else
            sturz += wert / 10.0;
    }
    // With total set, two S and three M give ANZAHLL = 5 and the other counts stay 0, which
    // nurAnzahlL tells the caller.
    if (e.total) {
        r.nurAnzahlL = true;
        r.ANZAHLL = hs + s + m + l + x;
    }
    else {
        r.ANZAHLHS = hs;
        r.ANZAHLS = s;
        r.ANZAHLM = m;
        r.ANZAHLL = l;
        r.ANZAHLX = x;
    }
    r.AUSF = ausf;
    r.sturz = std::min(sturz, 10.0);
    r.sturzInAbzugKuer =
        lage.panelName == QLatin1String("pnlKuerL") || lage.panelName == QLatin1String("pnlKuerEA");
    return r;
}

std::vector<bool> ProtokollPruefen(const QStringList& cells, const ProtokollEinstellungen& e,
                                   const ProtokollLage& lage)
{
    const int n = std::min<int>(e.maxFields, static_cast<int>(cells.size()));
    // The result has one entry per checked cell, so it is shorter than the list when there are
    // more cells than maxFields.
    std::vector<bool> ok(static_cast<std::size_t>(n), true);
    for (int i = 1; i <= n; ++i) {
        const QString t = zelle(cells, i);
        const QString p = zelle(cells, i - 1);
        bool zulaessig = true;
        if (t.isEmpty()) {
            // Empty cells pass even after "F", so a fall whose deduction is not typed yet is not
            // marked.
            zulaessig = true;
        }
        else if (p == QLatin1String("F")) {
            // These are tenths, as in the count, so 20 stands for 2.0. The set depends on entry
            // kind and panel: 1 passes for groups only, and 6 only in the last set.
            std::vector<int> erlaubt;
            if (lage.artId == 1)
                erlaubt = {1, 2, 4, 10, 20};
            else if (lage.artId == 2 && lage.panelName == QLatin1String("pnlTechScore"))
                erlaubt = {10, 20, 30, 50};
            else
                erlaubt = {2, 4, 6, 10, 20};
            const auto wert = ganzeZahl(t);
            zulaessig = wert && std::find(erlaubt.begin(), erlaubt.end(), *wert) != erlaubt.end();
        }
        else if (const auto wert = ganzeZahl(t)) {
            // Signs never get this far because ganzeZahl refuses them, so the range is 0 to 10.
            zulaessig = *wert <= 10;
        }
        else if (t == QLatin1String("HS")) {
            zulaessig = e.countH;
        }
        else {
            zulaessig = t.size() == 1 && (t[0] == QLatin1Char('F') ||
                                          ProtokollBuchstabeZulaessig(t[0], e, lage.pnlDoDVisible));
        }
        ok[static_cast<std::size_t>(i - 1)] = zulaessig;
    }
    return ok;
}

// The order of the steps is part of the behaviour, as each one returns before the later ones can
// see the key.
ProtokollTastenAktion ProtokollTaste(const ProtokollTastenEingabe& in, const ProtokollEinstellungen& e,
                                     const ProtokollLage& lage)
{
    ProtokollTastenAktion a;
    a.text = in.rowInEdit ? in.text.trimmed() : in.text;
    const bool ziffer = istZiffernTaste(in.key);
    // This comes before the fall rule, so a second digit moves the focus on even after "F".
    if (a.text.size() == 2 && ziffer) {
        a.weiter = true;
        return a;
    }
    if (e.countH && a.text.size() == 1 && in.key == Qt::Key_H) {
        a.text = QStringLiteral("HS");
        a.weiter = true;
        return a;
    }
    const QString vorher = in.vorher.trimmed().toUpper();
    // After a fall the deduction may have two digits: the judge moves on himself.
    if (in.panelVisible && vorher == QLatin1String("F"))
        return a;
    // A "1" has already moved the focus on, so the 0 of a 10 lands in the next cell. It is carried
    // back: "1" and "0" become "10" and an empty cell, and the focus stays here.
    if (in.index > 1 && a.text.size() == 1 && vorher == QLatin1String("1") && in.key == Qt::Key_0) {
        a.vorherText = QStringLiteral("10");
        a.text.clear();
        return a;
    }
    // Qt's codes for letter keys equal the capital letters, so the key converts directly to the
    // character to test.
    const bool buchstabe = in.key >= Qt::Key_A && in.key <= Qt::Key_Z &&
                           ProtokollBuchstabeZulaessig(QChar(in.key), e, lage.pnlDoDVisible);
    if (ziffer || in.key == Qt::Key_F || buchstabe) {
        a.weiter = true;
        return a;
    }
    // Reached only by keys that are not protocol marks under these settings: with countP on, P has
    // already moved the focus on and does not jump to a technique cell.
    if (in.einzelTechnikAmRichterTisch) {
        const std::pair<int, const char*> technik[] = {{Qt::Key_A, "dbedTNA"},
                                                       {Qt::Key_N, "dbedTNN"},
                                                       {Qt::Key_O, "dbedTNO"},
                                                       {Qt::Key_P, "dbedTNP"},
                                                       {Qt::Key_Z, "dbedTNZ"}};
        for (const auto& [key, name] : technik)
            if (in.key == key) {
                a.technikZelle = QString::fromLatin1(name);
                a.text.clear();
            }
    }
    return a;
}
