#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QuerySource;
class RecordSet;
class RefreshRegistry;
class TDataMod;

// The data module's shared, read-mostly queries on its lookup transaction: the competition
// kinds, judging sheets, strike rules, entry states, horses, lungers and rule sets that many
// windows bind their lists and grids to; the ranking queries of the federation result and press
// printouts with their statistics detail; and the entry-existence check of the main window.
// They are open exactly while the connection is open; their transaction is rolled back, never
// committed, when they close.
class DataModLookups : public QObject {
    Q_OBJECT
public:
    static const QString SqlArt;
    static const QString SqlBewe;
    static const QString SqlStreichungen;
    static const QString SqlStatus;
    static const QString SqlPferde;
    static const QString SqlLF;
    static const QString SqlIstLPO;
    // The ranking queries end with their last join condition: callers append conditions that
    // begin with " and ".
    static const QString SqlGruppe;
    static const QString SqlEinzel;
    static const QString SqlDoppel;
    static const QString SqlFNStats;
    static const QString SqlCheckTeilnehmerVorhanden;

    // lookupTransaction: FBLookupTransaction of the data module (not owned).
    explicit DataModLookups(QuerySource* lookupTransaction, QObject* parent = nullptr);

    RecordSet* qryArt;
    RecordSet* qryBewe;
    RecordSet* qryStreichungen;
    RecordSet* qryStatus;
    RecordSet* qryPferde;
    RecordSet* qryLF;
    RecordSet* qryIstLPO;
    RecordSet* qryGruppe;
    RecordSet* qryEinzel;
    RecordSet* qryDoppel;
    RecordSet* qryFNStats;
    RecordSet* qryCheckTeilnehmerVorhanden;

    // The horse and lunger list dialogs' main queries, while those dialogs exist.
    std::function<RecordSet*()> HorseDialogQuery;
    std::function<RecordSet*()> LungerDialogQuery;

    void OpenLookupTables();
    void CloseLookupTables();
    // Jobs 62 and 63: the horse or lunger lookup reads its rows again.
    void RefreshPferde();
    void RefreshLF();

    // The lookups open after every connect of the data module (a failure is shown and fails the
    // start) and close before every disconnect.
    void AttachTo(TDataMod& dataMod);
    // Jobs 62 and 63 (from this program or a station) re-read the horse and lunger lookups.
    void RegisterJobs(RefreshRegistry& registry);

    // qryCheckTeilnehmerVorhanden: is there an entry whose participant has the kind (0: any),
    // whose competition has at least richteranzahl judges and whose rule set matches
    // (0: any, 1: national or other, 2: FEI)?
    bool TeilnehmerVorhanden(int artId, int richteranzahl, int istLpo);

private:
    QuerySource* m_transaction;
};
