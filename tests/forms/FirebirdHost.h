#pragma once

#include "data/Connection.h"
#include "forms/FbQuerySource.h"
#include "forms/NullFormsHost.h"

#include <QList>

// The main window and data module for database tests: windows and dialogs get their own
// transactions on the test connection, and their jobs are kept.
class FirebirdHost : public InstalledNullFormsHost {
public:
    explicit FirebirdHost(Connection& db) : m_db(db) {}
    std::unique_ptr<QuerySource> NewTransaction() override { return std::make_unique<FbQuerySource>(m_db); }
    void SendJob(int job, const QObject*) override { jobs << job; }
    QList<int> jobs;

private:
    Connection& m_db;
};
