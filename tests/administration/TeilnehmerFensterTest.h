#pragma once

// What the participants window's tests share: the suite's tournament on a private server (made by
// the suite's SetUpTestSuite into fb and db), a forms host over it and a transaction of each test's
// own, statements run on their own, and screenshots.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "data/Connection.h"
#include "data/Transaction.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class TeilnehmerFensterTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        db.reset();
        fb.reset();
    }
    void SetUp() override
    {
        host = std::make_unique<FirebirdHost>(*db);
        exec = std::make_unique<Transaction>(*db);
    }
    void TearDown() override
    {
        exec.reset();
        host.reset();
    }

    static void execSql(const QString& sql)
    {
        Transaction tr(*db);
        tr.executeImmediate(sql);
        tr.commit();
    }
    // Into NUVIK_SCREENSHOT_DIR as name.png, when it is set.
    static void grab(QWidget* w, const QString& name)
    {
        const QByteArray dir = qgetenv("NUVIK_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    std::unique_ptr<FirebirdHost> host;
    std::unique_ptr<Transaction> exec;
};
