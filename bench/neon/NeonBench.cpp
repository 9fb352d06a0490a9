// A full NeOn import of a large generated event (reading and checking the file included) beside
// the floor: the same rows written through the same statements and procedures from values already
// in memory, without a file. Both run on copies of the base database through one private server
// in a temporary folder. Prints both times and their ratio.
//
//     bench_neon [competitions participants entries]

#include "NeonWriter.h"
#include "administration/NeonImport.h"

#include "BenchServer.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Answers as an office worker would; the competitions dialog is closed at once.
class BenchHost : public NeonImportHost {
public:
    // Keeps a reference to the connection, which therefore has to outlive the host, and its own
    // copy of the file's path.
    explicit BenchHost(Connection& db, QString file) : m_db(db), m_file(std::move(file)) {}
    bool DatenSindNeu() const override { return true; }
    void setDatenSindNeu(bool) override {}
    QString AktuelleDatei() const override { return {}; }
    // Says yes to whatever the import asks, so that it runs through without a person to answer.
    bool warningQuestion(const QString&) override { return true; }
    // Warnings and errors go to stderr, apart from the figures on stdout.
    void warning(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void information(const QString&) override {}
    void error(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    // Hands over the generated file in place of a file dialog; this is how the import learns what
    // to read.
    QString chooseFile() override { return m_file; }
    // Empties the data in a transaction of its own, committed before it returns. The procedure and
    // its arguments are those floorWrite begins with, so both sides pay for this step.
    void newTournament() override
    {
        Transaction tr(m_db);
        Statement(tr, QStringLiteral("execute procedure NEUEDATEN('0', '0')")).execute();
        tr.commit();
    }
    void editCompetitions() override {}
    void busy(bool) override {}
    void progress(int, int) override {}
    void showEvent(const QString&, const QString&) override {}
    void afterImport(const QList<int>&) override {}

private:
    Connection& m_db;
    QString m_file;
};

// A missing number becomes an empty Value, that is NULL in the database, and not 0.
Value opt(const std::optional<std::int64_t>& v)
{
    return v ? Value(*v) : Value();
}

// The floor: every row of the event written once, plainly, with the procedures the import relies on.
void floorWrite(Connection& db, const NeonFile& f)
{
    // The whole event goes into one transaction with one commit at the end, so the floor contains
    // the cost of a single commit.
    Transaction tr(db);
    Statement(tr, QStringLiteral("execute procedure NEUEDATEN('0', '0')")).execute();
    Statement conf(tr, QStringLiteral("update CONF set VERANSTALTER = :V, VNR = :N, MITNEON = '1'"));
    conf.param(QStringLiteral("V")) = f.organiser.veranstalter;
    conf.param(QStringLiteral("N")) = f.organiser.vnr;
    conf.execute();
    // Here and below a statement is created once before its loop and executed again with new
    // parameters, so its text is not prepared anew for each row.
    Statement pr(
        tr, QStringLiteral("insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                           "BEWERTUNGSBOGEN_ID, TITEL, RICHTERANZAHL, ISTLPO) values (:ID, :NR, :DG, :ART, "
                           ":BOGEN, :TITEL, 3, '1')"));
    for (const NeonCompetition& c : f.competitions) {
        // The kind and the sheet are derived from the title by the import's own function, so that
        // the floor writes the values the import would choose.
        const auto s = NeonImport::sheetFor(c.titel, true);
        pr.param(QStringLiteral("ID")) = std::int32_t(c.id);
        // A missing number or round is written as 0, unlike the values that pass through opt(),
        // which become NULL.
        pr.param(QStringLiteral("NR")) = std::int32_t(c.nummer.value_or(0));
        pr.param(QStringLiteral("DG")) = std::int32_t(c.durchgang.value_or(0));
        pr.param(QStringLiteral("ART")) = std::int32_t(s.art);
        pr.param(QStringLiteral("BOGEN")) = std::int32_t(s.sheet);
        pr.param(QStringLiteral("TITEL")) = c.titel;
        pr.execute();
    }
    Statement pf(
        tr, QStringLiteral("insert into PFERDE (ID, NAME, KOPFNUMMER, FN_NUMMER) values (:ID, :N, :K, :F)"));
    // Horses and lungers are written before the entries, whose rows refer to them by ID.
    for (const NeonHorse& h : f.horses) {
        pf.param(QStringLiteral("ID")) = std::int32_t(h.id);
        pf.param(QStringLiteral("N")) = h.name;
        pf.param(QStringLiteral("K")) = std::int32_t(h.kopfnummer.value_or(0));
        pf.param(QStringLiteral("F")) = h.fnNummer;
        pf.execute();
    }
    // :ID stands twice in the text but is set once by name, so FN_NUMMER gets the same value as
    // ID.
    Statement lf(tr, QStringLiteral("insert into LONGENFUEHRER (ID, FN_NUMMER, NAME) values (:ID, :ID, :N)"));
    for (const NeonLunger& l : f.lungers) {
        lf.param(QStringLiteral("ID")) = l.id;
        lf.param(QStringLiteral("N")) = l.name;
        lf.execute();
    }
    // No ID is given for a fee item; the fees further down find its row by FNID instead.
    Statement ka(tr, QStringLiteral("insert into KASSE (FNID, BEZEICHNUNG, SORTIERUNG) values (:F, :B, 5)"));
    for (const NeonFeeItem& k : f.feeItems) {
        ka.param(QStringLiteral("F")) = k.fnid;
        ka.param(QStringLiteral("B")) = k.bezeichnung;
        ka.execute();
    }
    // returning ID reports the ID the row was really stored with, which is needed when the
    // participant brings none of its own.
    Statement da(tr,
                 QStringLiteral("insert into DATEN (ID, ART_ID, NAME, VORNAME, GRUPPE, VEREIN, FN_NUMMER, "
                                "FN_NUMMER2, STARTNR) values (:ID, :ART, :N, :V, :G, :VE, :F1, :F2, :S) "
                                "returning ID"));
    Statement nr(tr, QStringLiteral("select STARTNR from GETSTARTNR(2, '1', null)"));
    Statement en(tr, QStringLiteral("execute procedure ENABLEPRUEFUNG(:D, :P, 2)"));
    // This changes an existing NOTEN row and inserts none, so ENABLEPRUEFUNG has to run first for
    // the same participant and competition.
    Statement no(
        tr, QStringLiteral("update NOTEN set LONGENFUEHRER_ID = :L, PFERDE_ID = :H, VOLTIS = :VO, N1 = :N1 "
                           "where DATEN_ID = :D and PRUEFUNG_ID = :P"));
    // The fee names its item by FNID, and the subquery turns that into the item's ID. "first 1"
    // keeps it to one row, as a comparison with = requires, even if several items share the FNID.
    Statement ng(tr, QStringLiteral("update NENNGELD set ANZAHL = :A, ZUZAHLEN = :Z where DATEN_ID = :D and "
                                    "KASSEN_ID = (select first 1 ID from KASSE where FNID = :F)"));
    // The event keeps its participants, entries and fees in three lists each, handled one index at
    // a time. Within an index the participants come first, because entries and fees need their
    // IDs. The table of pairs starts empty for each index, so a pair is looked up among the
    // participants of the same list.
    for (int i = 0; i < 3; ++i) {
        QHash<QPair<std::int64_t, std::int64_t>, std::int64_t> pairs;
        for (const NeonParticipant& p : f.participants[i]) {
            da.param(QStringLiteral("ID")) = opt(p.id);
            da.param(QStringLiteral("ART")) = std::int32_t(p.art);
            da.param(QStringLiteral("N")) = p.name;
            da.param(QStringLiteral("V")) = p.vorname;
            da.param(QStringLiteral("G")) = p.gruppe;
            da.param(QStringLiteral("VE")) = p.verein;
            da.param(QStringLiteral("F1")) = opt(p.fnNummer);
            da.param(QStringLiteral("F2")) = opt(p.fnNummer2);
            Value startnr;
            // A group gets no start number and keeps NULL. For the others the number is asked for
            // one by one, after the previous participant has been inserted, and the cursor is
            // closed before the next execute.
            if (p.art != NeonGruppe) {
                nr.execute();
                nr.next();
                startnr = nr.field(0);
                nr.close();
            }
            da.param(QStringLiteral("S")) = startnr;
            da.execute();
            da.next();
            // Remembers the stored ID under the two FN numbers, with 0 for a missing one: a
            // participant with 123456 and no second number is found under {123456, 0}. If a pair
            // occurs twice, the later participant replaces the earlier one.
            pairs.insert({p.fnNummer.value_or(0), p.fnNummer2.value_or(0)}, da.field(0).toInt64());
            da.close();
        }
        for (const NeonEntry& e : f.entries[i]) {
            // An entry either names its participant directly or is matched by the two numbers.
            // Their order counts: {5, 7} does not find a participant stored as {7, 5}.
            const std::int64_t d =
                e.datenId ? *e.datenId : pairs.value({e.fnNummer1.value_or(0), e.fnNummer2.value_or(0)});
            en.param(QStringLiteral("D")) = d;
            en.param(QStringLiteral("P")) = std::int32_t(e.pruefungId);
            en.execute();
            no.param(QStringLiteral("D")) = d;
            no.param(QStringLiteral("P")) = std::int32_t(e.pruefungId);
            no.param(QStringLiteral("L")) = opt(e.longenfuehrerId);
            // An entry without a horse or a number of vaulters stores NULL in these columns, so a
            // 0 there would be a real value.
            no.param(QStringLiteral("H")) = e.pferdId ? Value(std::int32_t(*e.pferdId)) : Value();
            no.param(QStringLiteral("VO")) = e.voltis ? Value(std::int32_t(*e.voltis)) : Value();
            // Of the members' names the floor writes just the first, into N1.
            no.param(QStringLiteral("N1")) = e.members[0].name;
            no.execute();
        }
        for (const NeonFee& g : f.fees[i]) {
            const std::int64_t d =
                g.datenId ? *g.datenId : pairs.value({g.fnNummer1.value_or(0), g.fnNummer2.value_or(0)});
            ng.param(QStringLiteral("D")) = d;
            ng.param(QStringLiteral("A")) = std::int32_t(g.anzahl.value_or(0));
            // The amount is price times count: 12.5 with a count of 3 gives 37.5, and a missing
            // count gives 0. The price is read without a test, so each fee of the event has to
            // carry one.
            ng.param(QStringLiteral("Z")) = g.preis->toDouble() * g.anzahl.value_or(0);
            ng.param(QStringLiteral("F")) = g.fnid;
            ng.execute();
        }
    }
    // Runs once after all rows are in and before the commit, so it sees the horses and entries
    // written above.
    tr.executeImmediate(QStringLiteral("execute procedure KOPFNUMMERNVERGEBEN('A', '1')"));
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int competitions = a.size() > 3 ? a[1].toInt() : 300;
    const int participants = a.size() > 3 ? a[2].toInt() : 3000;
    const int entries = a.size() > 3 ? a[3].toInt() : 10000;

    QTemporaryDir tmp;
    // Two copies of the same base database, so that neither run finds the other's rows and both
    // begin with equal tables.
    const QString importDb = tmp.filePath(QStringLiteral("import.fdb"));
    const QString floorDb = tmp.filePath(QStringLiteral("floor.fdb"));
    for (const QString& db : {importDb, floorDb})
        if (!CopyBaseDatabase(db))
            return 1;
    ServerSettings settings;
    settings.instanceDir = tmp.filePath(QStringLiteral("instance"));
    PrivateFirebirdServer server(settings);
    server.prepareInstance();
    if (!StartBenchServer(server))
        return 1;

    // The one event feeds both runs: floorWrite takes it from memory, while the import gets it
    // through the file written next.
    const NeonFile event = NeonGenerator::generate({competitions, participants, entries}, 4711);
    const QString file = tmp.filePath(QStringLiteral("nennungen.dat"));
    {
        // The block ends the QFile, which flushes and closes it; before that, the size printed
        // below and the import could miss its last bytes.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(NeonWriter::write(event));
    }
    std::printf("NeOn import of %d competitions, %d participants, %d entries (%lld bytes)\n", competitions,
                participants, entries, static_cast<long long>(QFile(file).size()));

    Connection floorConnection;
    floorConnection.open(server.connectParams(floorDb));
    QElapsedTimer t;
    // Started after the connection is open, as is the import's measurement, so connecting counts
    // for neither.
    t.start();
    floorWrite(floorConnection, event);
    const qint64 floorMs = t.elapsed();

    Connection importConnection;
    importConnection.open(server.connectParams(importDb));
    // The import works in this transaction, opened before its time is taken. The host uses the
    // same connection, on which newTournament opens a second transaction beside this one.
    Transaction exec(importConnection);
    BenchHost host(importConnection, file);
    NeonImport import(exec, host, {true, {}});
    t.restart();
    import.miNEONClick();
    const qint64 importMs = t.elapsed();

    std::printf("floor  (same rows, no file): %8lld ms\n", static_cast<long long>(floorMs));
    std::printf("import (file read included): %8lld ms\n", static_cast<long long>(importMs));
    // With a floor of 2,000 ms and an import of 3,400 ms this prints 1.70. The target is for the
    // reader: missing it does not change the exit code.
    std::printf("ratio: %.2f (target <= 2)\n", floorMs > 0 ? double(importMs) / double(floorMs) : 0.0);
    // Printed beside the times because an import that leaves rows out does less work and would
    // look faster than it is.
    std::printf("rows not taken over: %lld\n", static_cast<long long>(import.failures().size()));
    return 0;
}
