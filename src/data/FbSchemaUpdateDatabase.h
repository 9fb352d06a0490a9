#pragma once

#include "SchemaUpdate.h"

class Transaction;

// The update scripts on the data module's connection: the version in the execution transaction,
// every block of statements in the script transaction (FBTransaction), committed per block.
class FbSchemaUpdateDatabase : public SchemaUpdateDatabase {
public:
    FbSchemaUpdateDatabase(Transaction& scriptTransaction, Transaction& execTransaction);

    int readVersion() override;
    void beginFile() override;
    void endFile() override;
    // Runs the statements one by one; "COMMIT [WORK]" and "ROLLBACK [WORK]" end the transaction and
    // start a new one, isql's own commands ("SET SQL DIALECT", "SET NAMES", "SET AUTODDL", "SET
    // BAIL", "SET ECHO") are skipped. A failing statement rolls back the block's open transaction
    // and raises; blocks committed before stay.
    void executeBlock(const QStringList& statements) override;
    void writeVersion(int version) override;
    void repairUmlauts() override;

private:
    Transaction& m_script;
    Transaction& m_exec;
};
