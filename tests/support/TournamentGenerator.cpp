/*
 * Fills a tournament database with invented competitions, participants, entries, marks, start
 * lists, rankings and championships. Master data follows from the loop counters, while entries and
 * marks are drawn from one generator started with the seed. The order of the steps matters:
 * competitions are sorted by kind into byKind, participants get their kind in kindOf, and the
 * entries match the two. Marks go into the judge rows found after the entries, and the lists and
 * rankings are made after the marks. Everything runs in one transaction object that is committed
 * twice on the way and once at the end.
 */
#include "TournamentGenerator.h"

#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {

const QStringList kNames = {
    QStringLiteral("Müller"),  QStringLiteral("Schmidt"),    QStringLiteral("Schneider"),
    QStringLiteral("Fischer"), QStringLiteral("Weber"),      QStringLiteral("Meyer"),
    QStringLiteral("Wagner"),  QStringLiteral("Becker"),     QStringLiteral("Schäfer"),
    QStringLiteral("Koch"),    QStringLiteral("Bauer"),      QStringLiteral("Richter"),
    QStringLiteral("Klein"),   QStringLiteral("Wolf"),       QStringLiteral("Schröder"),
    QStringLiteral("Neumann"), QStringLiteral("Zimmermann"), QStringLiteral("Krüger"),
    QStringLiteral("Öztürk"),  QStringLiteral("Hartmann")};
const QStringList kFirstNames = {QStringLiteral("Anna"),   QStringLiteral("Lena"),   QStringLiteral("Marie"),
                                 QStringLiteral("Sophie"), QStringLiteral("Jonas"),  QStringLiteral("Lukas"),
                                 QStringLiteral("Paul"),   QStringLiteral("Jürgen"), QStringLiteral("Mia"),
                                 QStringLiteral("Emma"),   QStringLiteral("Hannah"), QStringLiteral("Jörg")};

// Sheets by kind (1 groups, 2 individuals, 3 pas de deux): national, freestyle, other rules, FEI.
struct SheetChoice {
    // Goes into BEWERTUNGSBOGEN_ID; generate also derives from its number whether the competition
    // has a horse judge and an artistic judge.
    int sheet;
    const char* rule; // ISTLPO
    int judges;
};
// The group and individual tables hold four choices each because generate indexes them with i % 4;
// a table of another length needs another modulus there.
const std::array<SheetChoice, 4> kGroupSheets{{{1, "1", 3}, {352, "1", 3}, {252, "1", 3}, {3, "0", 1}}};
const std::array<SheetChoice, 4> kIndividualSheets{
    {{351, "1", 3}, {251, "1", 3}, {36, "1", 2}, {118, "2", 4}}};
const std::array<SheetChoice, 2> kPairSheets{{{348, "1", 3}, {6, "0", 2}}};

// Wraps around the list, so any index from 0 up works: with the 20 surnames, 23 gives the same
// name as 3. A negative index would stay negative after the modulo and miss the list.
QString pick(const QStringList& list, int i)
{
    return list.at(i % list.size());
}

// The arguments are positional, so before, PR, LK and after must follow the order in which the
// procedure declares them. For example, name X with 2 PR, 1 LK, before {a} and after {b} gives
// "execute procedure X(:a, :PR1, :PR2, :LK1, :b)".
QString procedureCall(const QString& name, int prCount, int lkCount, const QStringList& before,
                      const QStringList& after)
{
    QStringList params;
    for (const QString& p : before)
        params << QLatin1Char(':') + p;
    for (int i = 1; i <= prCount; ++i)
        params << QStringLiteral(":PR%1").arg(i);
    for (int i = 1; i <= lkCount; ++i)
        params << QStringLiteral(":LK%1").arg(i);
    for (const QString& p : after)
        params << QLatin1Char(':') + p;
    return QStringLiteral("execute procedure ") + name + QLatin1Char('(') +
           params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// Rows are inserted with fixed IDs counted from 1, so those IDs must still be free in the tables.
// The order of the random draws is part of the result: an added or removed draw changes every
// value drawn after it for the same seed.
void TournamentGenerator::generate(const Sizes& sizes, quint32 seed)
{
    QRandomGenerator rng(seed);
    Transaction tr(m_connection, TransactionParams::window());

    // There is no where clause, so this changes whatever rows CONF already holds and adds none.
    Statement conf(
        tr, QStringLiteral("update CONF set VERANSTALTER = :v, VNR = :vnr, DATUMVON = :von, DATUMBIS = :bis, "
                           "DATUMTEXT = :text, JAHR = '2025'"));
    conf.param(QStringLiteral("v")) = QStringLiteral("Testturnier");
    conf.param(QStringLiteral("vnr")) = QStringLiteral("999999999");
    conf.param(QStringLiteral("von")) = QDate(2025, 7, 4);
    conf.param(QStringLiteral("bis")) = QDate(2025, 7, 6);
    conf.param(QStringLiteral("text")) = QStringLiteral("04. - 06. Juli 2025");
    conf.execute();

    // Small tournaments still get 10 of each: 40 participants would give 5 horses by division but
    // get 10, while 400 give 50 horses and 40 lungers. The entries draw from these counts, so they
    // must match the IDs inserted below.
    const int horses = qMax(10, sizes.participants / 8);
    const int lungers = qMax(10, sizes.participants / 10);
    Statement horse(tr, QStringLiteral("insert into PFERDE (ID, NAME, VEREIN, ERSATZ, FN_NUMMER, AGE) "
                                       "values (:id, :name, :verein, :ersatz, :fn, :age)"));
    for (int i = 1; i <= horses; ++i) {
        horse.param(QStringLiteral("id")) = i;
        // Stepping by 5 through 12 first names reaches all of them before repeating, and the
        // number keeps the horse names distinct: horse 1 is "Lukas 1".
        horse.param(QStringLiteral("name")) =
            QStringLiteral("%1 %2").arg(pick(kFirstNames, i * 5), QString::number(i));
        horse.param(QStringLiteral("verein")) = QStringLiteral("RV ") + pick(kNames, i);
        horse.param(QStringLiteral("ersatz")) = i % 20 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        horse.param(QStringLiteral("fn")) = QStringLiteral("DE %1").arg(i, 9, 10, QLatin1Char('0'));
        horse.param(QStringLiteral("age")) = 6 + i % 14;
        horse.execute();
    }
    Statement lunger(tr, QStringLiteral("insert into LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                        "values (:id, :fn, :name, :verein, '0')"));
    for (int i = 1; i <= lungers; ++i) {
        lunger.param(QStringLiteral("id")) = i;
        // These numbers do not fit into 32 bits, hence the LL constant and qint64.
        lunger.param(QStringLiteral("fn")) = qint64(10000000000LL + i);
        lunger.param(QStringLiteral("name")) = pick(kFirstNames, i) + QLatin1Char(' ') + pick(kNames, i * 3);
        lunger.param(QStringLiteral("verein")) = QStringLiteral("RV ") + pick(kNames, i);
        lunger.execute();
    }

    // Competitions: a third groups, half individuals, the rest pas de deux, over three days.
    Statement competition(
        tr, QStringLiteral(
                "insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                "VERANSTALTER, TITEL, DATUM, RICHTERANZAHL, ISTLPO, NENNGELD, LKABGABE, LKABGABE_INKL, "
                "PFERDERICHTER, PFERDERICHTERA, ARTISTICRICHTER, ARTISTICRICHTERC, RICHTERA, RICHTERB, "
                "RICHTERC, RICHTERD, TESTNR) values (:id, :nr, :dg, :art, :bogen, 'Testturnier', :titel, "
                ":datum, :anzahl, :lpo, :nenngeld, 2.5, '0', :pr, :pra, :ar, :arc, 'Richterin A', "
                "'Richter B', 'Richterin C', 'Richter D', :test)"));
    // Indexed directly by kind 1 to 3, so it has four lists and list 0 stays empty. Each list
    // holds competition IDs in ascending order.
    QList<QList<int>> byKind(4);
    for (int i = 1; i <= sizes.competitions; ++i) {
        // In every run of six, remainders 0 and 1 are groups, 2 to 4 individuals and 5 pas de
        // deux: competitions 1 to 6 get the kinds 1, 2, 2, 2, 3, 1.
        const int art = (i % 6 <= 1) ? 1 : (i % 6 <= 4 ? 2 : 3);
        const SheetChoice c = art == 1   ? kGroupSheets[size_t(i % 4)]
                              : art == 2 ? kIndividualSheets[size_t(i % 4)]
                                         : kPairSheets[size_t(i % 2)];
        // Sheet 351 has a horse judge but no artistic judge, 251 and 118 have both, and 36 has
        // neither. The same flags fill the count columns and the columns for the judges'
        // positions, so these always agree.
        const bool horseJudge = c.sheet >= 250 || c.sheet == 118;
        const bool artisticJudge = (c.sheet >= 250 && c.sheet <= 349) || c.sheet == 118;
        competition.param(QStringLiteral("id")) = i;
        // Two consecutive IDs share a number and differ in DURCHGANG: ID 1 is number 1 round 1, ID
        // 2 is number 1 round 2, ID 3 is number 2 round 1.
        competition.param(QStringLiteral("nr")) = (i + 1) / 2;
        competition.param(QStringLiteral("dg")) = 2 - i % 2;
        competition.param(QStringLiteral("art")) = art;
        competition.param(QStringLiteral("bogen")) = c.sheet;
        competition.param(QStringLiteral("titel")) = QStringLiteral("Prüfung %1").arg(i);
        competition.param(QStringLiteral("datum")) = QDate(2025, 7, 4).addDays(i % 3);
        competition.param(QStringLiteral("anzahl")) = c.judges;
        competition.param(QStringLiteral("lpo")) = QString::fromLatin1(c.rule);
        competition.param(QStringLiteral("nenngeld")) = 12.0 + 2 * (i % 5);
        competition.param(QStringLiteral("pr")) = horseJudge ? 1 : 0;
        competition.param(QStringLiteral("pra")) = horseJudge ? QStringLiteral("1") : QStringLiteral("0");
        competition.param(QStringLiteral("ar")) = artisticJudge ? 1 : 0;
        competition.param(QStringLiteral("arc")) = artisticJudge ? QStringLiteral("1") : QStringLiteral("0");
        // The wrapper makes this compare the text; two plain char pointers would compare
        // addresses.
        competition.param(QStringLiteral("test")) = QLatin1String(c.rule) == QLatin1String("2") ? 1 : 0;
        competition.execute();
        byKind[art] << i;
    }

    // Participants: a sixth groups, two thirds individuals, the rest pairs.
    Statement participant(
        tr, QStringLiteral(
                "insert into DATEN (ID, ART_ID, VEREIN, VEREIN2, GRUPPE, NAME, VORNAME, NAME2, VORNAME2, "
                "GEBJAHR, GESCHLECHT, STARTNR, LK, GEZAHLT, FN_NUMMER, FN_NUMMER2, ANSPRECHPARTNER, EMAIL, "
                "LANDESVERBAND) values (:id, :art, :verein, :verein2, :gruppe, :name, :vorname, :name2, "
                ":vorname2, :jahr, :sex, :startnr, :lk, 0, :fn, :fn2, :ap, :mail, 'Westfalen')"));
    // One element more than there are participants, so that the ID itself is the index.
    QList<int> kindOf(sizes.participants + 1);
    for (int i = 1; i <= sizes.participants; ++i) {
        const int art = i % 6 == 0 ? 1 : (i % 6 == 5 ? 3 : 2);
        // A kind without competitions is recorded as 0, and the entry loop passes over such
        // participants. The participant's own row still gets its real kind.
        kindOf[i] = byKind[art].isEmpty() ? 0 : art;
        const QString name = pick(kNames, i);
        participant.param(QStringLiteral("id")) = qint64(i);
        participant.param(QStringLiteral("art")) = art;
        // The integer division puts up to seven consecutive participants into one club: IDs 7 to
        // 13 all give index 1, "RV Schmidt".
        participant.param(QStringLiteral("verein")) = QStringLiteral("RV ") + pick(kNames, i / 7);
        // Columns that do not apply to a kind get an empty Value. They have to be set on every
        // pass, since the statement is reused and would otherwise carry over the previous
        // participant's value.
        participant.param(QStringLiteral("verein2")) =
            art == 3 ? Value(QStringLiteral("RV ") + name) : Value();
        participant.param(QStringLiteral("gruppe")) =
            art == 1 ? Value(QStringLiteral("Team %1 %2").arg(name).arg(i)) : Value();
        participant.param(QStringLiteral("name")) = art == 1 ? Value() : Value(name);
        participant.param(QStringLiteral("vorname")) = art == 1 ? Value() : Value(pick(kFirstNames, i * 3));
        participant.param(QStringLiteral("name2")) = art == 3 ? Value(pick(kNames, i + 5)) : Value();
        participant.param(QStringLiteral("vorname2")) = art == 3 ? Value(pick(kFirstNames, i + 1)) : Value();
        participant.param(QStringLiteral("jahr")) = QString::number(1995 + i % 20);
        participant.param(QStringLiteral("sex")) = i % 3 == 0 ? QStringLiteral("H") : QStringLiteral("D");
        participant.param(QStringLiteral("startnr")) = i;
        participant.param(QStringLiteral("lk")) =
            art == 1 ? Value(QStringList{QStringLiteral("A"), QStringLiteral("L"), QStringLiteral("M*"),
                                         QStringLiteral("S")}[i % 4])
            : art == 2
                ? Value(QStringList{QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("S")}[i % 3])
                : Value();
        // First and second partners are numbered from different bases, so participant 5 has
        // 9000000005 and the partner 9500000005.
        participant.param(QStringLiteral("fn")) = qint64(9000000000LL + i);
        participant.param(QStringLiteral("fn2")) = art == 3 ? Value(qint64(9500000000LL + i)) : Value();
        participant.param(QStringLiteral("ap")) = QStringLiteral("Trainer ") + name;
        participant.param(QStringLiteral("mail")) = QStringLiteral("kontakt%1@example.org").arg(i);
        participant.execute();
    }

    // Entries through the procedure the participants window calls, then the entry's data.
    Statement enable(tr, QStringLiteral("execute procedure ENABLEPRUEFUNG(:d, :p, 1)"));
    QStringList lineup;
    // arg replaces each %1 in the text, so v = 1 yields "N1 = :n1, V1 = :v1, J1 = :j1, FN_NUMMER1
    // = :f1".
    for (int v = 1; v <= 7; ++v)
        lineup << QStringLiteral("N%1 = :n%1, V%1 = :v%1, J%1 = :j%1, FN_NUMMER%1 = :f%1").arg(v);
    Statement entryData(tr, QStringLiteral("update NOTEN set PFERDE_ID = :pferd, LONGENFUEHRER_ID = :lf, "
                                           "GEMELDET = '1' where DATEN_ID = :d and PRUEFUNG_ID = :p"));
    Statement groupData(tr, QStringLiteral("update NOTEN set ") + lineup.join(QStringLiteral(", ")) +
                                QStringLiteral(" where DATEN_ID = :d and PRUEFUNG_ID = :p"));
    QSet<qint64> made;
    int entries = 0;
    // Repeated pairs and participants without a competition use up attempts, so the limit ends the
    // loop when too few different pairs exist. Fewer entries than requested can result. With 100
    // requested, it stops after 500 attempts at the latest.
    for (int attempt = 0; entries < sizes.entries && attempt < sizes.entries * 5; ++attempt) {
        const int d = 1 + int(rng.bounded(quint32(sizes.participants)));
        const int art = kindOf[d];
        if (art == 0)
            continue;
        // Drawing from the participant's own kind keeps a group out of an individual competition
        // and the other way round.
        const int p = byKind[art][int(rng.bounded(quint32(byKind[art].size())))];
        // Participant and competition are packed into one key, for example 12 and 7 into 1200007.
        // This is unique as long as competition IDs stay below 100000.
        if (made.contains(qint64(d) * 100000 + p))
            continue;
        made.insert(qint64(d) * 100000 + p);
        // The procedure must run before the updates of NOTEN, because an update without a matching
        // row changes nothing.
        enable.param(QStringLiteral("d")) = qint64(d);
        enable.param(QStringLiteral("p")) = p;
        enable.execute();
        ++entries;
        entryData.param(QStringLiteral("d")) = qint64(d);
        entryData.param(QStringLiteral("p")) = p;
        entryData.param(QStringLiteral("pferd")) = 1 + int(rng.bounded(quint32(horses)));
        entryData.param(QStringLiteral("lf")) = qint64(1 + int(rng.bounded(quint32(lungers))));
        entryData.execute();
        if (art == 1) {
            groupData.param(QStringLiteral("d")) = qint64(d);
            groupData.param(QStringLiteral("p")) = p;
            for (int v = 1; v <= 7; ++v) {
                groupData.param(QStringLiteral("n%1").arg(v)) = pick(kNames, d + v);
                groupData.param(QStringLiteral("v%1").arg(v)) = pick(kFirstNames, d * v);
                groupData.param(QStringLiteral("j%1").arg(v)) = QString::number(2005 + (d + v) % 12);
                // The factor 10 leaves the last digit to the position in the group: participant
                // 12, position 3 gives 8000000123, and no two members share a number.
                groupData.param(QStringLiteral("f%1").arg(v)) = qint64(8000000000LL + d * 10LL + v);
            }
            groupData.execute();
        }
    }
    // Makes the entries permanent but keeps the transaction open, so that the work can go on in
    // it.
    tr.commitRetaining();

    // Marks of one decimal in every judge row, as the score-entry windows save them.
    Statement judges(tr, QStringLiteral("select DATEN_ID, PRUEFUNG_ID, RICHTER from NOTENRICHTER"));
    // Five drawn marks are spread over fourteen columns by reusing the parameters. The key
    // parameters are doubled letters because :d is already a mark.
    Statement marks(
        tr, QStringLiteral("update NOTENRICHTER set NOTE11 = :a, NOTE21 = :b, NOTE31 = :c, NOTE41 = :d, "
                           "NOTE51 = :e, NOTE61 = :a, NOTE71 = :b, NOTE81 = :c, NOTE12 = :b, "
                           "SCHW = :c, GEST = :d, AUSF = :e, ZUSATZNOTE = :a, PFERDENOTE = :b, ABZUG = 0, "
                           "ANZAHLS = :s, ANZAHLM = :m, ANZAHLL = 3, ANZAHLX = 1, FERTIG = '1' "
                           "where DATEN_ID = :dd and PRUEFUNG_ID = :pp and RICHTER = :rr"));
    // All keys are read before the first update, so the query is not still fetching from
    // NOTENRICHTER while its rows are being changed.
    QList<std::array<qint64, 3>> rows;
    judges.execute();
    while (judges.next())
        rows.push_back({judges.field(0).toInt64(), judges.field(1).toInt64(), judges.field(2).toInt64()});
    for (const auto& r : rows) {
        // Draws whole tenths from 50 to 99 and divides, which gives 5.0 to 9.9: a draw of 23
        // becomes 7.3.
        for (const char* n : {"a", "b", "c", "d", "e"})
            marks.param(QLatin1String(n)) = (50 + int(rng.bounded(50u))) / 10.0;
        marks.param(QStringLiteral("s")) = int(rng.bounded(5u));
        marks.param(QStringLiteral("m")) = int(rng.bounded(4u));
        marks.param(QStringLiteral("dd")) = r[0];
        marks.param(QStringLiteral("pp")) = int(r[1]);
        marks.param(QStringLiteral("rr")) = int(r[2]);
        marks.execute();
    }
    tr.commitRetaining();

    // One start list and one final ranking per competition.
    Statement startList(
        tr, procedureCall(QStringLiteral("STARTFOLGEERSTELLEN"), 30, 0,
                          {QStringLiteral("buchstabe"), QStringLiteral("art"), QStringLiteral("beginn")},
                          {QStringLiteral("datum"), QStringLiteral("datumvalue")}));
    // Has 52 parameters: 9 before, 30 PR, 10 LK and 3 after.
    Statement ranking(
        tr, procedureCall(QStringLiteral("RANGFOLGEERSTELLEN"), 30, 10,
                          {QStringLiteral("art"), QStringLiteral("abt"), QStringLiteral("richter"),
                           QStringLiteral("pferderichter"), QStringLiteral("pflicht"), QStringLiteral("kuer"),
                           QStringLiteral("geteilt"), QStringLiteral("summe"), QStringLiteral("titel")},
                          {QStringLiteral("damen"), QStringLiteral("herren"), QStringLiteral("temp")}));
    // Each call handles a single competition, passed in PR1. The other PR and the LK parameters
    // are set once here and keep their values through all the executions below.
    for (int i = 2; i <= 30; ++i) {
        startList.param(QStringLiteral("PR%1").arg(i)) = 0;
        ranking.param(QStringLiteral("PR%1").arg(i)) = 0;
    }
    for (int i = 1; i <= 10; ++i)
        ranking.param(QStringLiteral("LK%1").arg(i)) = QString();
    for (int art = 1; art <= 3; ++art) {
        for (int p : byKind[art]) {
            // The letters repeat after 26 competitions: 1 gives B, 25 gives Z, 26 gives A and 27
            // gives B again.
            startList.param(QStringLiteral("buchstabe")) = QString(QChar(u'A' + p % 26));
            startList.param(QStringLiteral("art")) = art;
            startList.param(QStringLiteral("beginn")) = QTime(8, 0);
            startList.param(QStringLiteral("PR1")) = p;
            startList.param(QStringLiteral("datum")) = QStringLiteral("04.07.2025");
            startList.param(QStringLiteral("datumvalue")) = QDate(2025, 7, 4);
            startList.execute();
            ranking.param(QStringLiteral("art")) = art;
            ranking.param(QStringLiteral("abt")) = 1;
            ranking.param(QStringLiteral("richter")) = 3;
            ranking.param(QStringLiteral("pferderichter")) = 1;
            for (const char* f : {"pflicht", "kuer"})
                ranking.param(QLatin1String(f)) = QStringLiteral("1");
            for (const char* f : {"geteilt", "summe", "damen", "herren", "temp"})
                ranking.param(QLatin1String(f)) = QStringLiteral("0");
            ranking.param(QStringLiteral("titel")) = QStringLiteral("Rangfolge Prüfung %1").arg(p);
            ranking.param(QStringLiteral("PR1")) = p;
            ranking.execute();
        }
    }

    // Two championships over the first competitions of a kind, with every participant activated.
    Statement championship(
        tr, QStringLiteral("insert into MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, "
                           "ANZ_UMLAEUFE, UMLAUF1_PR1, UMLAUF2_PR1) values (:id, :art, :titel, 1, 2, "
                           ":r1, :r2)"));
    Statement activate(tr, QStringLiteral("execute procedure MEISTERSCHAFTAKTIVIEREN(:id)"));
    int id = 0;
    for (int art : {1, 2}) {
        // The two rounds need two different competitions. Groups have their second one only from
        // six competitions on, individuals from three.
        if (byKind[art].size() < 2)
            continue;
        // Counts only the championships really made, so individuals get ID 1 when the groups were
        // skipped. With six competitions, championship 1 uses competitions 1 and 6, and
        // championship 2 uses 2 and 3.
        championship.param(QStringLiteral("id")) = ++id;
        championship.param(QStringLiteral("art")) = art;
        championship.param(QStringLiteral("titel")) = QStringLiteral("Landesmeisterschaft %1").arg(art);
        championship.param(QStringLiteral("r1")) = byKind[art][0];
        championship.param(QStringLiteral("r2")) = byKind[art][1];
        championship.execute();
        // Activation takes the ID of the championship, so its row has to be inserted first.
        activate.param(QStringLiteral("id")) = id;
        activate.execute();
    }
    // Start lists, rankings and championships become permanent only here; if one of those steps
    // throws, the data up to the marks is already committed.
    tr.commit();
}
