#pragma once

#include "data/SchemaUpdate.h"

class Transaction;

// The update scripts on the data module's connection: the version in the execution transaction,
// every block of statements in the script transaction (FBTransaction), committed per block.
class FbSchemaUpdateDatabase : public SchemaUpdateDatabase {
public:
    FbSchemaUpdateDatabase(Transaction& scriptTransaction, Transaction& execTransaction);

    int readVersion() override;
    void beginFile() override;
    void endFile() override;
    void executeStatement(const QString& statement) override;
    // The progress record goes into UPDATEFORTSCHRITT in the block's own transaction, so the
    // block and the record of it are committed together or not at all.
    void commitBlock(int script, int lines) override;
    void rollbackBlock() override;
    // A database from before the progress record (a migrated tournament) gets its table here.
    int readProgress(int script) override;
    void writeVersion(int version) override;
    void repairUmlauts() override;

private:
    Transaction& m_script;
    Transaction& m_exec;
};
