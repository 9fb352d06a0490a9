/*
 * Turns a NeonFile into the bytes of a sectioned text file with '|' between the fields, and makes
 * such values from a seed. write walks the sections in a fixed order and collects the text in an
 * Out, which joins fields, ends lines and formats amounts; the columns depend on f.version and on
 * the kind of participant. generate builds its lists in the order they depend on each other:
 * competitions, horses and lungers, participants, entries, then fees. It files participants,
 * entries and fees under their kind's value minus one, and write emits the three lists in that
 * order.
 */
#include "NeonWriter.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <cstdlib>

namespace {

// A missing number becomes an empty field, so the columns after it keep their places; a zero is a
// value and is written as "0".
QString num(const std::optional<std::int64_t>& v)
{
    return v ? QString::number(*v) : QString();
}
QString num(const std::optional<int>& v)
{
    return v ? QString::number(*v) : QString();
}
// An invalid date, such as a default QDate, becomes an empty field; 7 June 2025 becomes
// "07.06.2025".
QString date(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Collects the text of one file. Fields are joined as they are, without quoting or escaping, so a
// value that holds a '|' spreads over more than one column.
class Out {
public:
    explicit Out(bool comma) : m_comma(comma) {}
    void line(const QStringList& fields) { m_text += fields.join(QLatin1Char('|')) + QStringLiteral("\r\n"); }
    void raw(const QString& text) { m_text += text + QStringLiteral("\r\n"); }
    void gap(const QString& next) // the empty line ending a section and two header lines of the next
    {
        raw(QString());
        raw(QStringLiteral("[%1]").arg(next));
        raw(QStringLiteral("----"));
    }
    // No amount gives an empty field, while an amount of zero with two decimals gives "0,00", so
    // the two stay apart in the file.
    QString amount(const std::optional<NeonAmount>& a) const
    {
        return a ? NeonWriter::amount(*a, m_comma) : QString();
    }
    QByteArray bytes() const { return m_text.toUtf8(); }

private:
    bool m_comma;
    QString m_text;
};

} // namespace

// Builds the text from the integer units, so no floating-point rounding comes in: 1250 units with
// 2 decimals give "12,50".
QString NeonWriter::amount(const NeonAmount& a, bool decimalComma)
{
    QString digits = QString::number(std::llabs(a.units));
    if (a.decimals > 0) {
        // Pads to one digit more than the decimals, so that a digit stands before the separator: 5
        // units with 2 decimals go from "5" over "005" to "0,05".
        digits = digits.rightJustified(a.decimals + 1, QLatin1Char('0'));
        digits.insert(digits.size() - a.decimals, decimalComma ? QLatin1Char(',') : QLatin1Char('.'));
    }
    // The sign is added last because the padding above must count digits only: -5 units with 2
    // decimals give "-0,05".
    return (a.units < 0 ? QStringLiteral("-") : QString()) + digits;
}

// Version 2 has sections for horses, lungers, fee items and fees, and its entries point to horses
// and lungers by number. Version 1 has none of these, so its entries carry both as text. A section
// whose list is empty still gets its heading.
QByteArray NeonWriter::write(const NeonFile& f, bool decimalComma)
{
    Out out(decimalComma);
    const bool v2 = f.version >= 2;
    if (v2) {
        out.raw(QStringLiteral("NEON %1").arg(f.version));
        out.raw(QStringLiteral("Schnittstellendatei"));
        out.raw(QStringLiteral("erstellt"));
        out.raw(QStringLiteral("[Veranstalter]"));
    }
    else {
        out.raw(QStringLiteral("TURNIER"));
        out.raw(QStringLiteral("[Veranstalter]"));
    }
    const NeonOrganiser& o = f.organiser;
    out.line({o.vereinsnummer, o.veranstalter, o.ansprechpartner, o.adresse, o.vnr, o.veranstort,
              date(o.datumVon), date(o.datumBis)});
    out.raw(QString());
    out.raw(QStringLiteral("[Prüfungen]"));
    out.raw(QStringLiteral("----"));
    for (const NeonCompetition& c : f.competitions)
        out.line({QString::number(c.id), num(c.nummer), num(c.durchgang), c.titel, date(c.datum), c.regelwerk,
                  out.amount(c.nenngeld), out.amount(c.lkabgabe), c.lkabgabeInkl, c.nenngeldBeiNennung});
    if (v2) {
        out.gap(QStringLiteral("Pferde"));
        for (const NeonHorse& h : f.horses) {
            QStringList l{QString::number(h.id),
                          h.name,
                          h.verein,
                          h.besitzer,
                          num(h.age),
                          h.geschl,
                          h.farbe,
                          num(h.kopfnummer),
                          h.fnNummer,
                          h.feiNr,
                          h.chipNr1,
                          h.chipNr2,
                          h.landesverband,
                          h.ersatz};
            // Each element takes a column of its own, so the length of betrieb and halter decides
            // where the four fields after them land.
            for (const QString& s : h.betrieb)
                l << s;
            for (const QString& s : h.halter)
                l << s;
            l << num(h.halterPersonenNr) << num(h.nennerPersonenNr) << h.nennerName << h.nennerVorname;
            out.line(l);
        }
        out.gap(QStringLiteral("Longenführer"));
        for (const NeonLunger& l : f.lungers)
            out.line({QString::number(l.id), l.name, l.verein, l.ersatz});
        out.gap(QStringLiteral("Gebühren"));
        for (const NeonFeeItem& k : f.feeItems)
            out.line({k.fnid, k.bezeichnung, out.amount(k.betrag)});
    }
    // One pass for each kind of participant. The headings are the same in all three passes, so
    // only their order in the file tells which kind a section holds.
    for (int i = 0; i < 3; ++i) {
        out.gap(QStringLiteral("Teilnehmer"));
        for (const NeonParticipant& p : f.participants[i]) {
            QStringList l;
            // Version 1 rows lead with a key of their own, which the entries repeat in datenId;
            // version 2 rows start with fnNummer at once.
            if (!v2)
                l << num(p.id);
            l << num(p.fnNummer);
            // The kind decides the width of this part: three columns for a group, six for an
            // individual, eight for a pair with its second person. The columns after it shift
            // accordingly.
            if (p.art == NeonGruppe)
                l << p.gruppe << p.verein << p.lk;
            else if (p.art == NeonEinzel)
                l << p.name << p.vorname << p.verein << p.geschlecht << p.gebjahr << p.lk;
            else
                l << p.name << p.vorname << p.verein << num(p.fnNummer2) << p.name2 << p.vorname2 << p.verein2
                  << p.lk;
            l << p.landesverband << num(p.fnNummerAp) << p.ansprechpartner << p.telefon << p.handy << p.email;
            if (v2)
                l << out.amount(p.gezahlt);
            // The remark stays the last field: a '|' inside it then cannot move any other column.
            l << p.bemerkung;
            out.line(l);
        }
        out.gap(QStringLiteral("Nennungen"));
        for (const NeonEntry& e : f.entries[i]) {
            QStringList l{QString::number(e.pruefungId)};
            // A pair in version 2 is named by the numbers of both persons and takes two columns
            // here; all other entries take one.
            if (v2 && e.art == NeonDoppel)
                l << num(e.fnNummer1) << num(e.fnNummer2);
            else
                l << num(e.datenId);
            if (v2)
                l << num(e.longenfuehrerId) << num(e.pferdId);
            else
                l << e.lfNummer << e.lfName << e.ersatzLfNummer << e.ersatzLfName << e.pferdName << e.pferdFn
                  << e.ersatzPferdName << e.ersatzPferdFn;
            if (e.art == NeonGruppe) {
                // Version 1 group rows have six empty columns before the number of members, which
                // moves that number and the members to the right.
                if (!v2)
                    for (int k = 0; k < 6; ++k)
                        l << QString();
                l << num(e.voltis);
                // Slots without a member are written too, as three empty fields or four in version
                // 2, so the row's width does not depend on voltis.
                for (const NeonMember& m : e.members) {
                    l << m.name << m.vorname << m.jahrgang;
                    if (v2)
                        l << num(m.fnNummer);
                }
            }
            out.line(l);
        }
        if (v2) {
            out.gap(QStringLiteral("Nenngelder"));
            for (const NeonFee& g : f.fees[i]) {
                QStringList l;
                // The same two-number rule for pairs as in the entries, without a version check
                // because this section exists in version 2 only.
                if (g.art == NeonDoppel)
                    l << num(g.fnNummer1) << num(g.fnNummer2);
                else
                    l << num(g.datenId);
                l << g.fnid << num(g.anzahl) << out.amount(g.preis);
                out.line(l);
            }
        }
    }
    out.gap(QStringLiteral("Ende"));
    return out.bytes();
}

NeonFile NeonGenerator::generate(const Sizes& sizes, quint32 seed, int version)
{
    // Every random value comes from this one generator, so the order of the draws is part of the
    // result: a draw added, dropped or moved changes the values after it for the same seed.
    QRandomGenerator rnd(seed);
    const bool v2 = version >= 2;
    auto pick = [&](const QStringList& list) { return list.at(rnd.bounded(int(list.size()))); };
    const QStringList surnames{QStringLiteral("Müller"), QStringLiteral("Schäfer"),
                               QStringLiteral("Weiß"),   QStringLiteral("Böhm"),
                               QStringLiteral("Krüger"), QStringLiteral("Schmidt"),
                               QStringLiteral("Becker"), QStringLiteral("Hoffmann"),
                               QStringLiteral("Wagner"), QStringLiteral("Öztürk")};
    const QStringList firstnames{QStringLiteral("Anna"), QStringLiteral("Jürgen"), QStringLiteral("Lea"),
                                 QStringLiteral("Zoë"),  QStringLiteral("Lukas"),  QStringLiteral("Sören"),
                                 QStringLiteral("Mia"),  QStringLiteral("Ida")};
    const QStringList clubs{QStringLiteral("RV Grün-Weiß Kleinstadt"), QStringLiteral("VV Überlingen"),
                            QStringLiteral("RFV Lindenhof"), QStringLiteral("PSV Auetal")};
    const QStringList horseNames{QStringLiteral("Amadeus"), QStringLiteral("Bärbel"),
                                 QStringLiteral("Cäsar"),   QStringLiteral("Donnerhall"),
                                 QStringLiteral("Esprit"),  QStringLiteral("Fürst")};

    NeonFile f;
    f.version = version;
    f.organiser = {0,
                   QStringLiteral("1234567"),
                   QStringLiteral("RV Grün-Weiß Kleinstadt"),
                   QStringLiteral("Jürgen Schäfer"),
                   QStringLiteral("Hauptstraße 1, 12345 Kleinstadt"),
                   QStringLiteral("325001"),
                   QStringLiteral("Kleinstadt"),
                   QDate(2025, 6, 7),
                   QDate(2025, 6, 8)};

    // Competitions: a third of each kind, titles that name the kind and class.
    QList<int> byKind[3];
    for (int i = 0; i < sizes.competitions; ++i) {
        NeonCompetition c;
        c.id = 100 + i;
        // Two competitions in a row share a number and differ in durchgang: i = 0, 1, 2 give 1/1,
        // 1/2 and 2/1.
        c.nummer = i / 2 + 1;
        c.durchgang = i % 2 + 1;
        // The kinds take turns by value 1, 2, 3, so with four competitions the first kind gets two
        // and the others one each.
        const int art = i % 3 + 1;
        static const char* const classes[] = {"Kl.L", "Kl.M", "Kl.A", "Junior", "Kl.E"};
        // The bound must match the length of classes, as the array is indexed without a check.
        const QString klasse = QString::fromLatin1(classes[rnd.bounded(5)]);
        c.titel = (art == NeonEinzel   ? QStringLiteral("Einzelvoltigieren %1")
                   : art == NeonDoppel ? QStringLiteral("Doppelvoltigieren %1")
                                       : QStringLiteral("Gruppenvoltigieren %1"))
                      .arg(klasse) +
                  (rnd.bounded(4) == 0 ? QStringLiteral(" Kür") : QString());
        c.datum = QDate(2025, 6, 7 + i % 2);
        c.regelwerk = rnd.bounded(8) == 0 ? QStringLiteral("Sonstige") : QStringLiteral("LPO");
        // Amounts count hundredths here: 1000 to 1950 units are 10,00 to 19,50, and the line below
        // gives 0,00 to 2,99.
        c.nenngeld = NeonAmount{1000 + 50 * rnd.bounded(20), 2};
        c.lkabgabe = NeonAmount{rnd.bounded(300), 2};
        c.lkabgabeInkl = rnd.bounded(2) ? QStringLiteral("1") : QStringLiteral("0");
        c.nenngeldBeiNennung = QStringLiteral("1");
        byKind[art - 1] << c.id;
        f.competitions << c;
    }

    // At least one of each, because the entries take k modulo these counts and, in version 2,
    // index the lists with the result. 300 participants give 100 horses and 75 lungers.
    const int horses = std::max(1, sizes.participants / 3);
    const int lungers = std::max(1, sizes.participants / 4);
    if (v2) {
        for (int i = 0; i < horses; ++i) {
            NeonHorse h;
            h.id = 1 + i;
            h.name = pick(horseNames) + QStringLiteral(" %1").arg(i + 1);
            h.verein = pick(clubs);
            h.besitzer = pick(surnames);
            h.age = 5 + rnd.bounded(15);
            h.geschl = QStringLiteral("W");
            h.farbe = QStringLiteral("Schimmel");
            h.kopfnummer = i + 1;
            h.fnNummer = QStringLiteral("DE %1").arg(431000000 + i);
            h.ersatz = i % 10 == 9 ? QStringLiteral("1") : QStringLiteral("0");
            h.betrieb = {QStringLiteral("Hof Linde"), QStringLiteral("12"),    QStringLiteral("Weg"),
                         QStringLiteral("1"),         QStringLiteral("12345"), QStringLiteral("Kleinstadt")};
            h.halter = {
                pick(surnames),         pick(firstnames),        QStringLiteral("Weg"),
                QStringLiteral("2"),    QStringLiteral("12345"), QStringLiteral("Kleinstadt"),
                QStringLiteral("0123"), QStringLiteral("0170"),  QStringLiteral("halter@example.org")};
            // Every seventh horse, starting with the first, has no number here, so the file also
            // holds empty optional fields.
            h.halterPersonenNr = i % 7 == 0 ? std::nullopt : std::optional<std::int64_t>(5000000000LL + i);
            h.nennerPersonenNr = 6000000000LL + i;
            h.nennerName = pick(surnames);
            h.nennerVorname = pick(firstnames);
            f.horses << h;
        }
        for (int i = 0; i < lungers; ++i)
            f.lungers << NeonLunger{0, 7000000000LL + i,
                                    pick(surnames) + QStringLiteral(", ") + pick(firstnames), pick(clubs),
                                    i % 8 == 7 ? QStringLiteral("1") : QStringLiteral("0")};
        // The two items differ in decimals on purpose of form: 9000 with 2 is written as "90,00",
        // 5 with 0 as plain "5".
        f.feeItems << NeonFeeItem{0, QStringLiteral("B01"), QStringLiteral("Boxenmiete"), NeonAmount{9000, 2}}
                   << NeonFeeItem{0, QStringLiteral("S02"), QStringLiteral("Stallplakette"),
                                  NeonAmount{5, 0}};
    }

    // Participants: a fifth groups, three fifths individuals, a fifth pairs; federation numbers
    // partly above 2^31, keys unique over all kinds.
    std::int64_t nextFn = 10000001;
    // Version 1 keys count from 1 over all kinds together, so no two participants share one.
    int nextV1Key = 1;
    for (int i = 0; i < sizes.participants; ++i) {
        const int r = i % 5;
        NeonParticipant p;
        p.art = r == 0 ? NeonGruppe : r == 4 ? NeonDoppel : NeonEinzel;
        // Odd participants get the high range: i = 0 gives 10000001 and i = 1 gives 3010000002,
        // which no longer fits a signed 32-bit integer. The counter runs on for every number given
        // out, a pair's second one included.
        p.fnNummer = (i % 2 ? 3000000000LL : 0) + nextFn++;
        if (!v2)
            p.id = nextV1Key++;
        else if (p.art != NeonDoppel)
            p.id = p.fnNummer;
        p.verein = pick(clubs);
        if (p.art == NeonGruppe) {
            p.gruppe = pick(clubs) + QStringLiteral(" %1").arg(i);
            p.lk = v2 ? QString::number(rnd.bounded(8)) : QStringLiteral("M");
        }
        else {
            p.name = pick(surnames);
            p.vorname = pick(firstnames);
            p.geschlecht = rnd.bounded(2) ? QStringLiteral("W") : QStringLiteral("M");
            p.gebjahr = QString::number(1995 + rnd.bounded(20));
            p.lk = v2 ? QString::number(1 + rnd.bounded(3)) : QStringLiteral("SP/VO");
            if (p.art == NeonDoppel) {
                p.fnNummer2 = 4000000000LL + nextFn++;
                p.name2 = pick(surnames);
                p.vorname2 = pick(firstnames);
                p.verein2 = p.verein;
                // Replaces the value set above for all single persons; the draw made there has
                // still moved the generator on.
                p.lk = QStringLiteral("S");
            }
        }
        p.landesverband = QStringLiteral("Hannover");
        p.fnNummerAp = 8000000000LL + i;
        p.ansprechpartner = pick(firstnames) + QLatin1Char(' ') + pick(surnames);
        p.telefon = QStringLiteral("0511 12345");
        p.handy = QStringLiteral("0170 12345");
        p.email = QStringLiteral("tn%1@example.org").arg(i);
        if (v2)
            p.gezahlt = NeonAmount{rnd.bounded(5) == 0 ? 1500 : 0, 2};
        // Every eleventh remark contains the field separator itself, which write passes through
        // unchanged.
        p.bemerkung = i % 11 == 0 ? QStringLiteral("Anreise Freitag | Box neben Pferd 3") : QString();
        f.participants[p.art - 1] << p;
    }

    // Entries: every participant one after the other in the competitions of its kind until the
    // wanted number is reached; no participant twice in a competition.
    QList<const NeonParticipant*> all;
    // The pointers lead into the lists of f.participants, so nothing may be added to or removed
    // from those lists while all is in use.
    for (const auto& list : f.participants)
        for (const NeonParticipant& p : list)
            all << &p;
    QSet<QPair<std::int64_t, int>> taken;
    int made = 0;
    // A round gives each participant at most one entry. The limit on rounds ends the loop when the
    // combinations run out, so fewer entries than wanted can result: five participants and three
    // competitions, one per kind, give at most five.
    for (int round = 0; made < sizes.entries && !all.isEmpty() && round < sizes.competitions; ++round) {
        for (int k = 0; k < all.size() && made < sizes.entries; ++k) {
            const NeonParticipant& p = *all.at(k);
            const QList<int>& comps = byKind[p.art - 1];
            if (comps.isEmpty() || round >= comps.size())
                continue;
            // Starting at k spreads the participants over the competitions, and adding the round
            // moves each one on: k = 4 with three competitions takes the indexes 1, 2 and 0.
            const int pr = comps.at((k + round) % comps.size());
            // Version 2 pairs have no id, so their first person's number stands in as the key.
            const std::int64_t who = p.id ? *p.id : *p.fnNummer;
            if (taken.contains({who, pr}))
                continue;
            taken.insert({who, pr});
            NeonEntry e;
            e.art = p.art;
            e.pruefungId = pr;
            if (v2 && p.art == NeonDoppel) {
                e.fnNummer1 = p.fnNummer;
                e.fnNummer2 = p.fnNummer2;
            }
            else {
                e.datenId = p.id;
            }
            if (v2) {
                // The choice depends on k and not on the round, so a participant keeps the same
                // lunger and horse in all its entries.
                e.longenfuehrerId = f.lungers.at(k % lungers).id;
                e.pferdId = f.horses.at(k % horses).id;
            }
            else {
                // Version 1 has no lists to point to, so the entry spells out names and numbers
                // itself.
                e.lfNummer = QString::number(7000000000LL + k % lungers);
                e.lfName = surnames.at(k % surnames.size());
                e.pferdName = horseNames.at(k % horseNames.size()) + QStringLiteral(" %1").arg(k % horses);
                e.pferdFn = QStringLiteral("DE %1").arg(431000000 + k % horses);
            }
            if (p.art == NeonGruppe) {
                // Six to eight members; the slots after them stay empty and are skipped below.
                e.voltis = 6 + rnd.bounded(3);
                for (int m = 0; m < 12; ++m) {
                    NeonMember& mem = e.members[m];
                    if (m >= *e.voltis)
                        continue;
                    mem.name = pick(surnames);
                    mem.vorname = pick(firstnames);
                    mem.jahrgang = QString::number(2005 + rnd.bounded(10));
                    if (v2)
                        mem.fnNummer = 9000000000LL + made * 12 + m;
                }
            }
            f.entries[p.art - 1] << e;
            ++made;
        }
    }

    if (v2)
        for (const auto& list : f.participants)
            for (const NeonParticipant& p : list) {
                // One fee for each participant, whether or not it has an entry.
                NeonFee g;
                g.art = p.art;
                if (p.art == NeonDoppel) {
                    g.fnNummer1 = p.fnNummer;
                    g.fnNummer2 = p.fnNummer2;
                }
                else {
                    g.datenId = p.id;
                }
                // Refers to the first fee item above by its fnid and repeats its price of 90,00.
                g.fnid = QStringLiteral("B01");
                g.anzahl = 1 + rnd.bounded(2);
                g.preis = NeonAmount{9000, 2};
                f.fees[p.art - 1] << g;
            }
    return f;
}
