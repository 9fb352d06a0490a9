#pragma once

#include "forms/TfrmBasisDialogData.h"

#include <QMap>

#include <array>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;

// "Meisterschaften": the championships of the event, each with its kind, title, up to two
// pre-scores with their weights and up to four rounds, each round taking its result from one of
// up to three competitions of the championship's kind. A new championship first asks for its
// kind and, once saved, offers to activate every participant entered in one of its competitions.
class TfrmMeisterschaftenDef : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static constexpr int JobMeisterschaften = 77;
    static const QString SqlMeisterschaften;
    static const QString SqlPruefungenDerArt;
    static const QString SqlAllePruefungen;
    static const QString SqlArten;
    static const QString SqlAktivieren;
    static const QString FrageAktivieren;

    explicit TfrmMeisterschaftenDef(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});
    ~TfrmMeisterschaftenDef() override;

    QLineEdit* edTitel() const { return m_titel; }
    QComboBox* cbArt() const { return m_art; }
    QSpinBox* spedVornoten() const { return m_vornoten; }
    QSpinBox* spedUmlaeufe() const { return m_umlaeufe; }
    QLineEdit* edVornoteFaktor(int n) const { return m_vornoteFaktor[static_cast<size_t>(n - 1)]; }
    QLineEdit* edUmlaufFaktor(int round) const { return m_umlaufFaktor[static_cast<size_t>(round - 1)]; }
    // Competition choice (1 "Prüfung", 2 and 3 the alternatives) of round 1 to 4.
    QComboBox* cbPruefung(int round, int choice) const;
    // The kind the choices offer competitions of, and their ids in the order offered.
    int ChoiceArt() const { return m_choiceArt; }
    QList<int> ChoiceIds() const;
    // The current row is a new championship whose kind was just chosen.
    bool IstNeu() const { return m_neu; }

protected:
    void qryBeforeOpen() override;
    void qryAfterScroll() override;
    void qryAfterInsert() override;
    void qryBeforePost() override;
    void qryAfterPost() override;
    void qryAfterCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The kind of a new championship (1 to 3), or 0 when the user cancels the choice.
    virtual int ArtWaehlen();

private:
    void buildControls();
    void readLists();
    void ChoicesFor(int art);
    void showRow();
    void applyCounts();
    void countChanged(const QString& field, int value);
    void choiceMade(int round, int choice);
    int count(const QString& field) const;

    QLineEdit* m_titel = nullptr;
    QComboBox* m_art = nullptr;
    QSpinBox* m_vornoten = nullptr;
    QSpinBox* m_umlaeufe = nullptr;
    std::array<QLineEdit*, 2> m_vornoteFaktor{};
    std::array<QLineEdit*, 4> m_umlaufFaktor{};
    std::array<QComboBox*, 12> m_pruefung{};
    QStandardItemModel* m_choices = nullptr;

    QMap<int, QString> m_artText;      // kind -> its name
    QMap<int, QString> m_pruefungText; // competition -> "number / round"
    int m_choiceArt = -1;
    bool m_neu = false;
    bool m_showing = false;
};
