#pragma once

#include "forms/TfrmBasisDialogData.h"

#include <QStringList>
#include <QTime>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimeEdit;

// "Prüfungen einrichten": the competitions of the event with number and round, title, day, rule
// set, judging sheet, fees, judges with their names and roles, FEI test and the time allowances
// of the start lists. Opened by the main window's command and by the NeOn import, a new
// instance each time.
class TfrmPruefungen : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static constexpr int JobPruefungen = 64;
    static const QString SqlPruefungen;
    static const QString SqlConf;
    static const QString SqlDoppelt;
    static const QString SqlArtDesBogens;
    static const QString SqlBogen;
    static const QString SqlAnzahlTeilnehmer;
    static const QString SqlZeitFuerAlle;
    static const QString SqlRegelwerke;
    static const QString MsgDoppelt;

    // richter: the options' judge list; richterDatei: "Richter.txt" in the data folder, written
    // with the list of known judges when the dialog closes.
    TfrmPruefungen(const QStringList& richter, const QString& richterDatei, QWidget* parent = nullptr,
                   std::unique_ptr<QuerySource> transaction = {});
    ~TfrmPruefungen() override;

    // The judge names known to the dialog: the options' list and every name used or typed.
    QStringList Richterliste;
    bool BeweFiltered = false;
    bool blIstInsert = false;
    bool CPRichterAktiv() const { return FCPRichterAktiv; }

    QComboBox* dbcbIstLpo() const { return m_istLpo; }
    QComboBox* dbcbBewe() const { return m_bewe; }
    QComboBox* dbcbAnzahl() const { return m_anzahl; }
    QComboBox* dbcbTestNr() const { return m_testNr; }
    QComboBox* dbcbRichter(int position) const { return m_richter[static_cast<size_t>(position)]; }
    QCheckBox* chbPferd(int position) const { return m_pferd[static_cast<size_t>(position)]; }
    QCheckBox* chbArtistic(int position) const { return m_artistic[static_cast<size_t>(position)]; }
    QLabel* lblRichter(int position) const { return m_richterLabel[static_cast<size_t>(position)]; }
    QLabel* lblHinweis() const { return m_hinweis; }
    QLabel* lblZeit2() const { return m_lblZeit2; }
    QTimeEdit* edZeit(int n) const { return m_zeit[static_cast<size_t>(n - 1)]; }
    QLineEdit* edit(const QString& field) const;
    QAction* miRichterKopieren() const { return m_miKopieren; }
    QAction* miRichterEinfuegen() const { return m_miEinfuegen; }

    // Each activation: a dialog without competitions starts a new one.
    void FormActivate();

protected:
    void qryBeforeOpen() override;
    void qryAfterScroll() override;
    void qryAfterInsert() override;
    void qryBeforePost() override;
    void qryAfterPost() override;
    void qryAfterCancel() override;
    void btnOKClick() override;
    void btnAbbruchClick() override;
    void done(int result) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Carried {
        QDate datum;
        int richterAnzahl = 3;
        int beweId = 1;
        QString lpo = QStringLiteral("1");
        QVariant nenngeld = 0, lkAbgabe = 0;
        bool lkAbgabeInkl = false;
        std::array<QString, 6> richter;
    };

    void buildControls();
    void RichteranzahlAnpassen();
    void SpezialRichterFestlegen();
    void BeweListeFiltern();
    void RichterLabelsSetzen();
    void ArtistikLabelsSetzen();
    void dbcbAnzahlChange();
    void beweChanged();
    void istLpoChanged();
    void showRow();
    // Everything a competition shows when it becomes current, or comes back after a cancel.
    void zeileZeigen();
    // The name boxes of the positions the count takes are open, the others closed.
    void richterFreigeben();
    void showRoles();
    void showTimes();
    void richterEnter(int position);
    void richterExit(int position);
    void RichterKopieren();
    void RichterEinfuegen();
    int anzahl() const;
    QVariantMap beweSelected() const;

    QComboBox* m_istLpo = nullptr;
    QComboBox* m_bewe = nullptr;
    QComboBox* m_anzahl = nullptr;
    QComboBox* m_testNr = nullptr;
    QLabel* m_lblTestNr = nullptr;
    QLineEdit* m_pferdeRichter = nullptr;
    QLineEdit* m_artisticRichter = nullptr;
    QLabel* m_lblArtisticAnzahl = nullptr;
    QLabel* m_lblArtisticSpalte = nullptr;
    std::array<QComboBox*, 6> m_richter{};
    std::array<QLabel*, 6> m_richterLabel{};
    std::array<QCheckBox*, 6> m_pferd{};
    std::array<QCheckBox*, 6> m_artistic{};
    std::array<QTimeEdit*, 3> m_zeit{};
    QLabel* m_lblZeit1 = nullptr;
    QLabel* m_lblZeit2 = nullptr;
    QLabel* m_lblZeit3 = nullptr;
    QLabel* m_hinweis = nullptr;
    QAction* m_miKopieren = nullptr;
    QAction* m_miEinfuegen = nullptr;

    QString m_richterDatei;
    Carried m_carried;
    QVariant m_returnTo; // the competition current before an insert
    bool m_dataChangedBeforeInsert = false;
    std::array<QString, 6> strCPRichter;
    bool FCPRichterAktiv = false;
    QTime tEditST_Zeit1;
    bool blInSpezialRichterFestlegen = false;
    bool m_showing = false;
    bool m_activated = false;
    bool m_closed = false;
    bool m_postingNew = false;
};
