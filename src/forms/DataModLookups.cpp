/*
 * Assembles the SQL of the shared lookup and ranking queries and keeps a record set for each on
 * one lookup transaction. The constructor creates the sets; AttachTo then ties opening and closing
 * to the data module's connect and disconnect. Seven table lookups open together, while the
 * ranking, statistics and existence queries are left for their users to open. All sets share the
 * transaction, so it must be active before they open and may end only after they have closed.
 * RegisterJobs routes refresh jobs to the horse and lunger sets.
 */
#include "forms/DataModLookups.h"

#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "forms/FormsHost.h"
#include "forms/QuerySource.h"
#include "forms/RecordSet.h"

namespace {
// The fragments before the tail each end with a comma and a space, so another column must follow
// them; the tail ends the select list.
const QString rankingHead = QStringLiteral(
    "SELECT r.ID, rd.ABTEILUNG, rd.PLATZ, c.DATUMTEXT, c.VERANSTALTER, c.VEREINSNUMMER, c.ANSPRECHPARTNER, "
    "c.ADRESSE, c.KAT, r.PRUEFUNGEN, p.DURCHGANG, r.RICHTERANZAHL, r.TITEL, r.LEISTUNGSKLASSEN, "
    "r.ABTEILUNGEN, ");
const QString rankingLunger = QStringLiteral("lf.NAME AS LONGE, lf.FN_NUMMER AS PERSONENNUMMER_LF, ");
// CONF has no join condition: its columns repeat on each result row, an empty CONF gives no rows
// and a second CONF row would double them. The other tables are inner joins, so a ranking detail
// without a matching score, horse or lunger drops out.
const QString rankingTail = QStringLiteral(
    "pf.NAME AS PFERD, pf.FN_NUMMER AS EINTRAGUNGSNUMMER, rd.ENDNOTE, rd.PFERDENOTE, "
    "p.RICHTERA, p.RICHTERB, p.RICHTERC, p.RICHTERD, p.RICHTERE "
    "FROM CONF c, RANGFOLGEN r, DATEN d, NOTEN n, RANGFOLGENDETAIL rd, PRUEFUNGEN p, PFERDE pf, "
    "LONGENFUEHRER lf "
    "WHERE r.ART_ID = %1 AND rd.RANGFOLGEN_ID = r.ID AND rd.DATEN_ID = d.ID AND rd.DATEN_ID = n.DATEN_ID "
    "AND rd.PRUEFUNG_ID = n.PRUEFUNG_ID AND p.ID = r.PRUEFUNG_ID AND pf.ID = n.PFERDE_ID "
    "AND lf.ID = n.LONGENFUEHRER_ID");

QString vaulterColumns()
{
    QStringList cols;
    // Both places of %1 take the number: 3 gives "n.V3 || ' ' || n.N3 AS VOLTI3". In SQL a null
    // part makes the whole joined text null.
    for (int i = 1; i <= 12; ++i)
        cols << QStringLiteral("n.V%1 || ' ' || n.N%1 AS VOLTI%1").arg(i);
    return cols.join(QStringLiteral(", ")) + QStringLiteral(", ");
}

// Nothing here deletes the set; it is created with the given parent.
RecordSet* lookup(QObject* parent, QuerySource* tx, const char* name, const QString& sql)
{
    auto* q = new RecordSet(tx, parent);
    q->setObjectName(QString::fromLatin1(name));
    q->setSql(sql);
    return q;
}

// qryError of the data module: the message without the editing flag, then a silent abort.
RecordSet::ErrorAction qryError(const DatabaseError& e, RecordSet::Operation)
{
    FormsHost::current().FBFehlerBehandlung(e, false);
    return RecordSet::ErrorAction::Abort;
}
} // namespace

const QString DataModLookups::SqlArt = QStringLiteral("SELECT * FROM Pruefungsarten");
// The kind comes in through :ID, and sheets marked as deleted stay out.
const QString DataModLookups::SqlBewe = QStringLiteral(
    "SELECT * FROM Bewertungsboegen WHERE Pruefungsart_ID = :ID AND geloescht = '0' ORDER BY Name");
const QString DataModLookups::SqlStreichungen = QStringLiteral("SELECT * FROM Streichungen");
const QString DataModLookups::SqlStatus = QStringLiteral("SELECT * FROM Status");
const QString DataModLookups::SqlPferde = QStringLiteral("select * from PFERDE");
const QString DataModLookups::SqlLF = QStringLiteral("select * from LONGENFUEHRER");
const QString DataModLookups::SqlIstLPO = QStringLiteral("SELECT * FROM Pruefungstyp2");
// The number put into the tail is the ART_ID: 1 here, 2 for SqlEinzel, 3 for SqlDoppel. The
// fragments must stay above these statements, because statics of one source file are initialised
// from top to bottom.
const QString DataModLookups::SqlGruppe =
    rankingHead +
    QStringLiteral("d.VEREIN, d.GRUPPE, d.LK, d.FN_NUMMER AS GRUPPENNUMMER, d.LANDESVERBAND, ") +
    rankingLunger + vaulterColumns() + rankingTail.arg(1);
const QString DataModLookups::SqlEinzel =
    rankingHead +
    QStringLiteral("r.INDERPRUEFUNG, d.VEREIN, d.NAME || ', ' || d.VORNAME AS VOLTIGIERER, d.LK, "
                   "d.FN_NUMMER AS PERSONENNUMMER, d.STARTNR, d.LANDESVERBAND, ") +
    rankingLunger + rankingTail.arg(2);
const QString DataModLookups::SqlDoppel =
    rankingHead +
    QStringLiteral("d.VEREIN, d.NAME || ', ' || d.VORNAME AS VOLTIGIERER1, "
                   "d.NAME2 || ', ' || d.VORNAME2 AS VOLTIGIERER2, d.LK, d.FN_NUMMER AS PERSONENNUMMER1, "
                   "d.FN_NUMMER2 AS PERSONENNUMMER2, d.LANDESVERBAND, ") +
    rankingLunger + rankingTail.arg(3);
// One row for each VOLTIS value of a ranking, with the number of score rows that have it.
const QString DataModLookups::SqlFNStats = QStringLiteral(
    "SELECT rd.RANGFOLGEN_ID, COUNT(*) AS ANZAHL, n.VOLTIS FROM NOTEN n, RANGFOLGENDETAIL rd "
    "WHERE n.DATEN_ID = rd.DATEN_ID AND n.PRUEFUNG_ID = rd.PRUEFUNG_ID AND rd.RANGFOLGEN_ID = :ID "
    "GROUP BY rd.RANGFOLGEN_ID, n.VOLTIS ORDER BY n.VOLTIS");
// FIRST 1 is enough because just the existence of a row counts. A 0 switches the kind or rule set
// condition off. With ISTLPO 1 the column must sort before '2' as text, with 2 it must equal '2';
// another number, such as 3, matches nothing.
const QString DataModLookups::SqlCheckTeilnehmerVorhanden =
    QStringLiteral("SELECT FIRST 1 n.DATEN_ID FROM NOTEN n JOIN DATEN d ON d.ID = n.DATEN_ID "
                   "JOIN PRUEFUNGEN p ON p.ID = n.PRUEFUNG_ID "
                   "WHERE (CAST(:ART_ID AS INTEGER) = 0 OR d.ART_ID = :ART_ID) "
                   "AND p.RICHTERANZAHL >= :RICHTERANZAHL "
                   "AND (CAST(:ISTLPO AS INTEGER) = 0 OR (CAST(:ISTLPO AS INTEGER) = 1 AND p.ISTLPO < '2') "
                   "OR (CAST(:ISTLPO AS INTEGER) = 2 AND p.ISTLPO = '2'))");

DataModLookups::DataModLookups(QuerySource* lookupTransaction, QObject* parent)
    : QObject(parent), m_transaction(lookupTransaction)
{
    qryArt = lookup(this, lookupTransaction, "qryArt", SqlArt);
    qryBewe = lookup(this, lookupTransaction, "qryBewe", SqlBewe);
    // Gives :ID a value, so that the set can open with the other lookups before a kind has been
    // chosen.
    qryBewe->setParam(QStringLiteral("ID"), 0);
    qryStreichungen = lookup(this, lookupTransaction, "qryStreichungen", SqlStreichungen);
    qryStatus = lookup(this, lookupTransaction, "qryStatus", SqlStatus);
    qryPferde = lookup(this, lookupTransaction, "qryPferde", SqlPferde);
    qryLF = lookup(this, lookupTransaction, "qryLF", SqlLF);
    qryIstLPO = lookup(this, lookupTransaction, "qryIstLPO", SqlIstLPO);
    qryGruppe = lookup(this, lookupTransaction, "qryGruppe", SqlGruppe);
    qryEinzel = lookup(this, lookupTransaction, "qryEinzel", SqlEinzel);
    qryDoppel = lookup(this, lookupTransaction, "qryDoppel", SqlDoppel);
    qryFNStats = lookup(this, lookupTransaction, "qryFNStats", SqlFNStats);
    // The statistics follow the group ranking: their :ID is the ID of the master's current row.
    qryFNStats->setMaster(qryGruppe, {{QStringLiteral("ID"), QStringLiteral("ID")}});
    qryCheckTeilnehmerVorhanden =
        lookup(this, lookupTransaction, "qryCheckTeilnehmerVorhanden", SqlCheckTeilnehmerVorhanden);

    // The horse lookup writes back through generated statements; ID is required, the head
    // number shows three digits.
    qryPferde->setUpdatingTable(QStringLiteral("PFERDE"));
    qryPferde->setKeyFields(QStringLiteral("ID"));
    qryPferde->fieldDef(QStringLiteral("ID"), QMetaType::Int).setRequired(true);
    // The format pads with zeros: 7 shows as 007, while 1234 keeps its four digits.
    qryPferde->fieldDef(QStringLiteral("KOPFNUMMER"), QMetaType::Int)
        .setDisplayFormat(QStringLiteral("000"))
        .setDisplayLabel(QStringLiteral("Kopfnummer"));
    qryPferde->events.onError = qryError;
    // The lunger lookup has all statements and locks; it keeps its rows ordered by ID.
    qryLF->setUpdatingTable(QStringLiteral("LONGENFUEHRER"));
    qryLF->setKeyFields(QStringLiteral("ID"));
    qryLF->setKeyGenerator(QStringLiteral("GEN_LONGENFUEHRERID"));
    // The select reads all columns of the table, but the list for writing names these five; a new
    // column that should be saved must be added here.
    qryLF->setUpdateColumns({QStringLiteral("ID"), QStringLiteral("FN_NUMMER"), QStringLiteral("NAME"),
                             QStringLiteral("VEREIN"), QStringLiteral("ERSATZ")});
    qryLF->setLockMode(RecordSet::LockMode::Immediate);
    qryLF->setIndexFieldNames(QStringLiteral("ID"));
    qryLF->events.onError = qryError;
}

// Errors pass to the caller and may leave some sets open; the handler in AttachTo then calls
// CloseLookupTables.
void DataModLookups::OpenLookupTables()
{
    if (!m_transaction->inTransaction())
        m_transaction->startTransaction();
    for (RecordSet* q : {qryArt, qryBewe, qryStreichungen, qryStatus, qryPferde, qryLF, qryIstLPO})
        q->open();
    // The dialogs are asked anew each time, so no pointer to a closed dialog's set is kept. An
    // unset function or a null result means there is nothing to open.
    for (const auto& dialogQuery : {HorseDialogQuery, LungerDialogQuery}) {
        RecordSet* q = dialogQuery ? dialogQuery() : nullptr;
        if (q && !q->isOpen())
            q->open();
    }
}

// Also runs after a failed opening, hence the isOpen checks. The dialogs' sets and the lookups
// close first, and the rollback comes last because it ends the transaction they read in.
void DataModLookups::CloseLookupTables()
{
    for (const auto& dialogQuery : {HorseDialogQuery, LungerDialogQuery}) {
        RecordSet* q = dialogQuery ? dialogQuery() : nullptr;
        if (q && q->isOpen())
            q->close();
    }
    for (RecordSet* q : {qryIstLPO, qryLF, qryPferde, qryArt, qryBewe, qryStreichungen, qryStatus}) {
        if (q->isOpen())
            q->close();
    }
    try {
        if (m_transaction->inTransaction())
            m_transaction->rollback();
    }
    catch (const std::exception&) {
        // Closing after a lost connection: the server has ended the transaction already.
    }
}

// During an edit the refresh is skipped, not postponed: the rows stay as they are until the next
// call.
void DataModLookups::RefreshPferde()
{
    if (qryPferde->isOpen() && !qryPferde->isEditing())
        qryPferde->refresh();
}

void DataModLookups::RefreshLF()
{
    if (qryLF->isOpen() && !qryLF->isEditing())
        qryLF->refresh();
}

void DataModLookups::AttachTo(TDataMod& dataMod)
{
    // The handlers hold this object and the data module by reference, so both must live as long as
    // connecting and disconnecting can happen. The exception ends here, and the caller learns of
    // it from StartFailure.
    dataMod.AfterConnect.append([this, &dataMod] {
        try {
            OpenLookupTables();
        }
        catch (...) {
            // Whatever failed (a missing table, a lost connection), the program cannot work
            // without its lookups.
            ShowError(TDataMod::FehlerBeimOeffnen);
            CloseLookupTables();
            dataMod.StartFailure = true;
        }
    });
    dataMod.BeforeDisconnect.append([this] { CloseLookupTables(); });
}

void DataModLookups::RegisterJobs(RefreshRegistry& registry)
{
    // The else branch stands for the lunger job; a further job in the list would need its own
    // branch or it would refresh the lungers.
    registry.RegisterDialog(this, {DataJob::Pferde, DataJob::Longenfuehrer}, [this](int job) {
        if (job == DataJob::Pferde)
            RefreshPferde();
        else
            RefreshLF();
    });
}

bool DataModLookups::TeilnehmerVorhanden(int artId, int richteranzahl, int istLpo)
{
    RecordSet* q = qryCheckTeilnehmerVorhanden;
    // Closed before the parameters change, so that open runs the query with the new values. For
    // example, 0, 2, 2 asks for an entry of any kind with at least two judges and ISTLPO '2'.
    q->close();
    q->setParam(QStringLiteral("ART_ID"), artId);
    q->setParam(QStringLiteral("RICHTERANZAHL"), richteranzahl);
    q->setParam(QStringLiteral("ISTLPO"), istLpo);
    q->open();
    const bool found = !q->isEmpty();
    q->close();
    return found;
}
