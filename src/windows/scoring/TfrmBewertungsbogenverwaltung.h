#pragma once

#include "forms/TfrmBasisDialogData.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableWidget;
class Report;

// "Bewertungsbogenverwaltung": every judging sheet of one entry kind per page, the built-in ones
// locked, and the office's own sheets from 1000 up, new or copied from a pattern, with their
// compulsory exercises, scored parts, divisor, difficulty points and freestyle catalogue.
class TfrmBewertungsbogenverwaltung : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static constexpr int JobBewertungsboegen = 80;
    static const QString SqlBoegen;
    static const QString SqlVorlage;
    static const QString SqlVorschau;
    static const QString SqlKataloge;
    static const QString SqlKatalog;
    static const QString SqlInPruefungen;
    static const QString MsgGesperrt;
    static const QString MsgNurPflichttitel;
    static const QString MsgTeilerNull;
    static const QString MsgInVerwendung;
    static const QString FrageVorlage;

    // maxNote: the options' highest score, the upper limit of every part's maximum.
    explicit TfrmBewertungsbogenverwaltung(int maxNote = 10, QWidget* parent = nullptr,
                                           std::unique_ptr<QuerySource> transaction = {});
    ~TfrmBewertungsbogenverwaltung() override;

    // The entry kind of the page shown: 1 groups, 2 individual vaulters, 3 pas de deux.
    int Art() const;
    void SetArt(int art);

    QTabBar* pcArt() const { return m_tabs; }
    QLineEdit* edit(const QString& field) const;
    QLabel* lblGesperrt() const { return m_lblGesperrt; }
    QLabel* lblVorschlagEnd() const { return m_vorschlagEnd; }
    QLabel* lblVorschlagPflicht() const { return m_vorschlagPflicht; }
    QRadioButton* rbKeinKatalog() const { return m_rbKein; }
    QRadioButton* rbBestehenderKatalog() const { return m_rbBestehend; }
    QComboBox* cbKatalog() const { return m_katalog; }
    QPushButton* btnNeuerKatalog() const { return m_btnNeuerKatalog; }
    QPushButton* btnVorschau() const { return m_btnVorschau; }
    QGroupBox* gbGewichtung() const { return m_gewichtung; }

    // The report of the preview: the sheet's template with the sheet and its catalogue. Raises
    // the report's and the database's errors.
    std::unique_ptr<Report> VorschauReport();
    // Runs the new-catalogue dialog; tests replace it. Returns the new catalogue's id, 0 when
    // none was made.
    std::function<int()> NeuerKatalogDialog;

protected:
    void qryBeforeOpen() override;
    void qryAfterScroll() override;
    void qryAfterInsert() override;
    void qryBeforePost() override;

private:
    void buildControls();
    void buildPageTabs();
    // The sheet's editors, row by row into the grid of the sheet's page.
    void addNameRows(QGridLayout* grid, int& row);
    void addGroupRow(QGridLayout* grid, int& row);
    void addCompulsoryRows(QGridLayout* grid, int& row);
    void addPartRows(QGridLayout* grid, int& row);
    void addDivisorRows(QGridLayout* grid, int& row);
    void addWeightRow(QGridLayout* grid, int& row);
    void addDifficultyRows(QGridLayout* grid, int& row);
    QGroupBox* buildCatalogueBox();
    void arrangeBody(QWidget* page, QGroupBox* katalog);
    void addPreviewButton();
    void addPageCommands();
    // ownEnabling: the dialog opens and closes the editor itself (by count or factor), not the
    // query's state.
    QLineEdit* textEdit(const QString& field, int maxLength, bool ownEnabling = false);
    QLineEdit* numberEdit(const QString& field, int decimals);
    void showRow();
    void showNumbers();
    void showCatalogue();
    void fillCatalogueList();
    void enableMemos();
    void enablePartRows();
    void applyLock();
    void updateSuggestions();
    void setCatalogue(bool existing);
    void neuerKatalog();
    void vorschau();

    int m_maxNote;
    QTabBar* m_tabs = nullptr;
    QMap<QString, QLineEdit*> m_numbers; // numeric editors that take any text
    QMap<QString, int> m_decimals;
    QList<QLineEdit*> m_pflicht;
    QPlainTextEdit* m_schwInfo = nullptr;
    QList<QWidget*> m_groupsOnly;
    QList<QWidget*> m_individualOnly;
    QList<QWidget*> m_soloAndPairs;
    QLabel* m_lblEind = nullptr;
    QLabel* m_lblTeiler = nullptr;
    QLabel* m_vorschlagEnd = nullptr;
    QLabel* m_vorschlagPflicht = nullptr;
    QCheckBox* m_mitAbzug = nullptr;
    QCheckBox* m_extraPferd = nullptr;
    QCheckBox* m_extraGestaltung = nullptr;
    QGroupBox* m_gewichtung = nullptr;
    QLabel* m_lblKuerSchw = nullptr;
    QLabel* m_lblGesperrt = nullptr;
    QRadioButton* m_rbKein = nullptr;
    QRadioButton* m_rbBestehend = nullptr;
    QComboBox* m_katalog = nullptr;
    QTableWidget* m_katalogRows = nullptr;
    QPushButton* m_btnNeuerKatalog = nullptr;
    QPushButton* m_btnVorschau = nullptr;
    bool m_showing = false;
    bool m_copy = false;
    QVariant m_pattern;
};
