#pragma once

#include "MemorySource.h"
#include "forms/NullFormsHost.h"

#include <QList>
#include <QPair>

// The main window and data module as the base windows see them, for tests: transactions on a
// table store, and a record of what the windows told the main window.
class TestHost : public InstalledNullFormsHost {
public:
    explicit TestHost(std::shared_ptr<MemoryDatabase> database) : db(std::move(database)) {}

    std::unique_ptr<QuerySource> NewTransaction() override { return std::make_unique<MemorySource>(db); }
    void SendJob(int job, const QObject* sender) override { jobs.append({job, sender}); }
    void SetDatenSindNeu(bool value) override { datenSindNeu.append(value); }
    void SetAltF4Enabled(bool enabled) override { altF4.append(enabled); }
    void WindowListAdd(QWidget* w, const QString&) override { windows.append(w); }
    void WindowListRemove(QWidget* w) override { windows.removeAll(w); }
    void AttachDataWindow(TfrmBasisFensterData* w) override { attached = w; }
    QWidget* ActiveMdiChild() const override { return active; }
    void StatusTextSet(int slot, const QString& text) override { status.append({slot, text}); }

    std::shared_ptr<MemoryDatabase> db;
    QList<QPair<int, const QObject*>> jobs;
    QList<bool> datenSindNeu;
    QList<bool> altF4;
    QList<QWidget*> windows;
    QList<QPair<int, QString>> status;
    TfrmBasisFensterData* attached = nullptr;
    QWidget* active = nullptr;
};
