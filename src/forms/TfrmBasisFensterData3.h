#pragma once

#include "forms/TfrmBasisFensterData.h"

#include <functional>

class QAction;
class QMenu;
class QTabBar;
class QTabWidget;

// A data window that shows one entry kind at a time (`Art`: 1 groups, 2 individual vaulters,
// 3 pas de deux). Every saved or deleted row is committed at once and the window's job sent.
// The main query has the parameter `Art_ID`, filled by the variant before the query opens.
class TfrmBasisFensterData3 : public TfrmBasisFensterData {
    Q_OBJECT
public:
    TfrmBasisFensterData3(QWidget* parent, int job, WindowKind kind,
                          std::unique_ptr<QuerySource> transaction = {});

    QMenu* ppm() const { return m_ppm; }
    QAction* miGruppe() const { return m_miGruppe; }
    QAction* miEinzel() const { return m_miEinzel; }
    QAction* miDoppel() const { return m_miDoppel; }

    // The kind shown now.
    virtual int Art() const = 0;
    // Adapts the window to the current kind (columns, captions); the concrete window's part.
    virtual void ArtAnwenden() {}

protected:
    void FormCreate();
    void qryAfterPost() override;
    void qryAfterDelete() override;
    // The menu entries choose the kind (1, 2 or 3).
    virtual void ArtWaehlen(int art) = 0;
    // A page or tab was chosen: change runs the switch; when it fails, select goes back.
    void KindChanged(int index, const std::function<void()>& change, const std::function<void(int)>& select);

private:
    bool m_changing = false;
    int m_shown = 0;
    QMenu* m_ppm;
    QAction* m_miGruppe;
    QAction* m_miEinzel;
    QAction* m_miDoppel;
};

// The kind chosen by the pages of a page control (the participants window).
class TfrmBasisFensterData3PageControl : public TfrmBasisFensterData3 {
    Q_OBJECT
public:
    TfrmBasisFensterData3PageControl(QWidget* parent, int job, WindowKind kind,
                                     std::unique_ptr<QuerySource> transaction = {});

    QTabWidget* pgc() const { return m_pgc; }
    QWidget* tsGruppe() const { return m_tsGruppe; }
    QWidget* tsEinzel() const { return m_tsEinzel; }
    QWidget* tsDoppel() const { return m_tsDoppel; }
    int Art() const override;

protected:
    void qryBeforeOpen() override;
    void ArtWaehlen(int art) override;
    void pgcChange();

private:
    QTabWidget* m_pgc;
    QWidget* m_tsGruppe;
    QWidget* m_tsEinzel;
    QWidget* m_tsDoppel;
};

// The kind chosen by the tabs of a tab control (start lists, pre-print, rankings,
// championships). Queries only the groups need are open only on the groups' tab.
class TfrmBasisFensterData3TabControl : public TfrmBasisFensterData3 {
    Q_OBJECT
public:
    TfrmBasisFensterData3TabControl(QWidget* parent, int job, WindowKind kind,
                                    std::unique_ptr<QuerySource> transaction = {});

    QTabBar* tc() const { return m_tc; }
    int Art() const override;

    QList<RecordSet*> FGruppenQueries;

protected:
    void qryBeforeOpen() override;
    void ArtWaehlen(int art) override;
    void tcChange();

private:
    QTabBar* m_tc;
};
