#pragma once

#include "forms/TfrmBasisFensterData.h"
#include "scoring/DisplayValues.h"
#include "scoring/ScoreRows.h"
#include "windows/scoring/TNoteneingabeAusgabe.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class DataGrid;
class QAction;
class QGridLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabBar;
class SpinEdit;
class QTimer;
class QVBoxLayout;

// The options of the options dialog that score entry reads.
struct NoteneingabeOptionen {
    bool KeinKomma = false;              // "Noteneingabe ohne Komma"
    bool KeinAutoRefresh = false;        // "Keine automatische Aktualisierung übers Netzwerk"
    bool ZumNaechstenRichter = false;    // "Zum nächsten Richter nach letzter Note"
    bool NotenVertikal = true;           // "Noteneingabe vertikal", else horizontal
    bool StartnummerProPruefung = false; // "Startnummern (Einzel / Doppel)": new for every competition
    int MaxNote = 10;                    // edMaxNote
};

// What a score-entry window needs of the running program.
struct NoteneingabeUmgebung {
    std::function<NoteneingabeOptionen()> Optionen;
    // The workplace's judge table 1 .. 6, or -1 at a normal or announcer workplace.
    std::function<int()> RichterTisch;
    // The workplace role "Ansage".
    std::function<bool()> IstAnsage;
    // The status items of the main window for the current entry (competition, round).
    std::function<void(const QString& pruefung, const QString& durchgang)> StatusPruefung;
    // Reading aloud, the result into the chat, the judge swap and the result print-out.
    NoteneingabeAusgabeUmgebung Ausgabe;
};

// The freestyle difficulty protocol of the technique and freestyle panels: the window calls it,
// the protocol counts its cells into the judge row and checks them. Without one the window
// runs no protocol count or check.
class NotenProtokoll {
public:
    virtual ~NotenProtokoll() = default;
    // The check starts afresh (a new entry, a new judge, a row that starts its edit).
    virtual void Zuruecksetzen() = 0;
    // A count that waits on its timer runs now (before the judge row is saved).
    virtual void AusstehendZaehlen() = 0;
    // Before a judge row is posted; false: the cells hold an inadmissible entry (the protocol
    // has told the user). The row is still saved.
    virtual bool PruefenVorSpeichern() = 0;
    // Before the judge tab changes; false refuses the change.
    virtual bool PruefenVorWechsel() = 0;
    // The panels were arranged anew: the protocol takes its panel and cells from the window's
    // protocol settings (Prot).
    virtual void Konfigurieren() = 0;
    // The button "Abzüge überprüfen" of a technique or freestyle panel.
    virtual void AbzuegePruefen() = 0;
};

// The protocol settings of a window (which panel, which cells, which letters count).
struct ProtokollEinstellung {
    QString PanelName = QStringLiteral("pnlTechniqueScore");
    QString FieldName = QStringLiteral("edProt");
    int MaxFields = 140;
    bool CountD = true, CountE = true, CountH = false, CountL = true, CountM = true;
    bool CountP = false, CountR = false, CountS = true;
    bool CountX = false, CountXpnlDoD = true, CountXAll = false, Total = false;
};

// The common base of the score-entry windows: the entries of one kind in the competitions of one
// rule set, one tab per judge position, the input panel of the chosen judge bound to that judge's
// row of NOTENRICHTER, the judge's score and the combined result as the scorer types.
//
// A concrete window builds its panels in its constructor with the helpers below and then calls
// NoteneingabeErstellen():
//
//     QWidget* p = NeuesPanel("pnlStandard");              // hidden until chosen
//     auto* grid = new QGridLayout(p);
//     grid->addWidget(NotenEdit("dbedSchw", "SCHW", p), 0, 1);   // a score input (input rule)
//     grid->addWidget(RichterWert("CalcSchw", p), 0, 2);         // a calculated field of the row
//     grid->addWidget(BogenWert("SCHW_TITEL", p), 0, 0);         // a column of the entry/sheet
//     ...
//     NoteneingabeErstellen();
//
// LayoutAnwenden(horse flag, artistic flag) chooses the panels with PanelsZeigen({...}) whenever
// the sheet or the judge's role changes; the grid operations and PanelsAnpassen adapt the
// compulsory grid and the standard panel. Inputs are walked by Enter and Tab in the order they
// were made.
class TfrmBasisFensterNoteneingabe : public TfrmBasisFensterData {
    Q_OBJECT
public:
    static const QString msgDatensatzGeloescht;
    static const QString SqlLock;

    // art: 1 groups, 2 individuals, 3 pas de deux; fei: the FEI rule set (ISTLPO 2), else the
    // national ones (0, 1); maxUebungen 0 counts 8.
    TfrmBasisFensterNoteneingabe(QWidget* parent, int art, bool fei, int maxVoltis, int maxUebungen,
                                 NoteneingabeUmgebung umgebung,
                                 std::unique_ptr<QuerySource> transaction = {});
    ~TfrmBasisFensterNoteneingabe() override;

    // --- Fields of the window ---
    const int iArtID;
    const bool IstFEI;
    const int MaxVoltis;
    const int MaxUebungen;
    QString PflichtFieldName = QStringLiteral("dbedN");
    ProtokollEinstellung Prot;
    int BackToProt = 0;
    bool FDarfNichtWechseln = false;
    bool FNoContext = false;

    // --- Components ---
    DataGrid* grd() const { return m_grd; }
    QTabBar* tcRichter() const { return m_tcRichter; }
    QLabel* pnlErgebnis() const { return m_pnlErgebnis; }
    QMenu* ppm() const { return m_ppm; }
    QAction* miNext() const { return m_miNext; }
    QAction* miPrior() const { return m_miPrior; }
    QAction* miRichter(int position) const { return m_miRichter[static_cast<std::size_t>(position - 1)]; }
    RecordSet* tblRichter(int position) const { return m_tblRichter[static_cast<std::size_t>(position - 1)]; }
    // dsRNoten: the judge row the input panels show now.
    RecordSet* dsRNoten() const { return m_dsRNoten; }
    // A control of the panels by its object name (inputs, labels, panels, cells).
    QWidget* Control(const QString& name) const;
    QWidget* Panel(const QString& name) const { return m_panels.value(name); }
    QStringList SichtbarePanels() const;
    // The inputs of the visible panels (line and spin edits) in the order Enter and Tab walk them.
    QList<QWidget*> Eingaben() const;

    // The combined result of the current entry ("Ergebnis") and the judge scores behind it.
    double Ergebnis();
    double RichterNote(int position);

    // --- Layout (published properties) ---
    int LayoutBeweID() const { return FLayoutBeweID; }
    virtual void SetLayoutBeweID(int value) { FLayoutBeweID = value; }
    int LayoutAnzVoltis() const { return FLayoutAnzVoltis; }
    void SetLayoutAnzVoltis(int x);
    int LayoutAnzUebungen() const { return FLayoutAnzUebungen; }
    void SetLayoutAnzUebungen(int x);
    bool LayoutIstPferdeRichter() const { return FLayoutIstPferdeRichter; }
    bool LayoutIstArtisticRichter() const { return FLayoutIstArtisticRichter; }

    // --- Operations ---
    void tcChange();
    void LayoutAktualisieren();
    // Double click or Enter on the list: the workplace's judge tab, or the first.
    void RichterWaehlen();
    void Naechster();
    void Vorheriger();
    // The invisible default button: Enter in an input (von; the focused widget when not given).
    void ReturnTab(QWidget* von = nullptr);
    void StatusTextSetzen();
    QString RichterTabsBeschriften(int position) const;
    int RichterTisch() const;
    bool IstNormalOderAnsage() const { return RichterTisch() < 1; }
    NoteneingabeOptionen Optionen() const;

    void setProtokoll(std::unique_ptr<NotenProtokoll> protokoll);
    NotenProtokoll* Protokoll() const { return m_protokoll.get(); }
    TNoteneingabeAusgabe* Ausgabe() const { return m_ausgabe; }

    void FormActivate() override;
    void FormDeactivate() override;
    void RefreshNow() override;
    bool SpeichernPruefen(bool NoCommit) override;
    bool SpeichernPruefenDetails() override;
    bool DetailsInEdit() override;
    void qryBeforeScroll() override;
    void qryAfterScroll() override;

protected:
    // --- Building the panels (constructor of the concrete window) ---
    QWidget* NeuesPanel(const QString& name);
    // An input bound to a column of the judge row with the input rule of scores.
    QLineEdit* NotenEdit(const QString& objectName, const QString& field, QWidget* parent);
    // A spin edit for a whole number of the judge row (an element count, the deductions' sum in
    // whole points), from 0 up to what the field takes.
    SpinEdit* AnzahlEdit(const QString& objectName, const QString& field, QWidget* parent);
    // A protocol cell (text, two characters) bound to P001 .. P140.
    QLineEdit* ProtokollEdit(const QString& objectName, const QString& field, QWidget* parent);
    // A label showing a field of the judge row (calculated or stored).
    QLabel* RichterWert(const QString& field, QWidget* parent, const QString& objectName = {});
    // A label showing a column of the entry, its competition or its sheet.
    QLabel* BogenWert(const QString& field, QWidget* parent, const QString& objectName = {});
    // The same as the head of a column as wide as the label: wrapped, a long word hyphenated.
    QLabel* SpaltenKopfWert(const QString& field, QWidget* parent, const QString& objectName = {});
    // A label showing a sheet factor as "x 1,5 =" (prefix, number with up to decimals places,
    // suffix; a format picked by the layout may replace it).
    QLabel* FaktorWert(const QString& field, QWidget* parent, const QString& objectName = {});
    void SetFaktorFormat(const QString& field, const QString& prefix, int decimals, bool fixed,
                         const QString& suffix);
    QLabel* Beschriftung(const QString& text, QWidget* parent, const QString& objectName = {});
    // A bold caption.
    static QLabel* Kopf(const QString& text, QWidget* parent);
    // Rows of a panel grid (columns: title, input, factor, result, more):
    // Protocol cells prefix1 .. prefixN bound to P001 ..
    void BaueProtokoll(QWidget* panel, QGridLayout* grid, int row, const QString& prefix);
    // One row "title input factor = result" of a panel grid.
    void Teilzeile(QGridLayout* grid, int row, QWidget* panel, const QString& titel, const QString& eingabe,
                   const QString& editName, const QString& faktor, const QString& ergebnis);
    void Ergebniszeile(QGridLayout* grid, int row, QWidget* panel, const QString& titel,
                       const QString& ergebnis, const QString& faktor = {});
    // The difficulty counts with maximum, points and product.
    void Anzahlzeile(QGridLayout* grid, int row, QWidget* panel, const QString& titel, const QString& feld,
                     const QString& max, const QString& punkte, const QString& multi, const QString& suffix);
    QPushButton* AbzugButton(QWidget* panel);
    // "Abzüge überprüfen": runs the protocol's check of the deductions.

    // Ends the construction: opens the queries, arranges the first entry.
    void NoteneingabeErstellen();

    // Shows exactly these panels (in the order given, top to bottom).
    void PanelsZeigen(const QStringList& names);

    // --- The virtual operations of the score-entry windows ---
    virtual void LayoutAnwenden(bool pferd, bool artistic);
    virtual bool IstTechnikMitVierUebungen() { return false; }
    virtual void UebungenZeigenSpezial();
    virtual void VoltisZeigenSpezial();
    virtual void PanelsAnpassen();
    virtual void UebungenZeigen();
    virtual void VoltisZeigen();
    // After a judge row's value was written by the user (the national individuals' technique
    // check).
    virtual void NachEingabe(const QString& /*field*/) {}
    // A field of the judge row shown with whole numbers, so "ohne Komma" does not read it in tenths.
    bool IstGanzzahligAngezeigt(const QString& field) const;

    void ZeigeWerte();
    // The judge row of the selected tab as plain values, and the entry's sheet row.
    JudgeRow AktuelleRichterZeile() const;
    CompetitionSheetRow AktuelleBewertung() const;
    // The value of a column of the current entry.
    QVariant Eintrag(const QString& field) const;

    bool FormClose() override;
    void BerichtDaten() override;

    int FLayoutBeweID = 0;
    bool FLayoutIstPferdeRichter = false;
    bool FLayoutIstArtisticRichter = false;
    int FLayoutAnzVoltis = 0;
    int FLayoutAnzUebungen = 0;
    int FLayoutStdAnzVoltis = 0;
    int FLayoutStdAnzUebungen = 0;
    bool blKeineLayoutAnpassungen = false;
    NoteneingabeUmgebung m_umgebung;

private:
    struct Bindung {
        QPointer<QLineEdit> edit; // the text typed (inside the spin edit for a spin edit)
        QPointer<SpinEdit> spin;
        QPointer<QLabel> label;
        QString field;
        enum Art { Note, Text, Richter, Bogen, Kopf, Faktor } art = Note;
        bool dirty = false;
    };
    struct Rechnung {
        bool gueltig = false;
        bool gerechnet = false;
        double endnote = 0;
        DisplayValues werte;
    };
    struct FaktorFormat {
        QString prefix, suffix;
        int decimals = 1;
        bool fixed = false;
    };

    void BaueFenster();
    void RichterQueryAnlegen(int position);
    void RichterSperren(int position);
    void RichterVorPost(int position);
    void RichterNachPost(int position);
    const Rechnung& Gerechnet(int position);
    QVariant Berechnet(int position, const QString& field);
    bool EingabeSpeichern(Bindung& b);
    // The widget that takes the focus for a binding: its spin edit or its line edit.
    static QWidget* EingabeWidget(const Bindung& b);
    void EditierenBeiTaste(int index);
    bool EditBeginnen(Bindung& b);
    void SetzeDsRNoten(RecordSet* set);
    void TabOrderSetzen();
    QString FaktorText(const QString& field) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FokusInsPanel();
    void Wechseln(bool vor);

    std::unique_ptr<NotenProtokoll> m_protokoll;
    TNoteneingabeAusgabe* m_ausgabe = nullptr;
    DataGrid* m_grd = nullptr;
    QTabBar* m_tcRichter = nullptr;
    QWidget* m_pnlPanels = nullptr;
    QVBoxLayout* m_panelLayout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pnlErgebnis = nullptr;
    QMenu* m_ppm = nullptr;
    QAction* m_miNext = nullptr;
    QAction* m_miPrior = nullptr;
    std::array<QAction*, 6> m_miRichter{};
    std::array<RecordSet*, 6> m_tblRichter{};
    std::array<Rechnung, 6> m_rechnung{};
    RecordSet* m_dsRNoten = nullptr;
    QList<QMetaObject::Connection> m_dsConnections;
    QHash<QString, QWidget*> m_panels;
    QStringList m_panelReihenfolge;
    QStringList m_sichtbar;
    QList<Bindung> m_bindungen;
    QHash<QString, FaktorFormat> m_faktorFormate;
    int m_vorherTab = 0;
    bool m_ohneNachPost = false;
    bool m_tabWechselLaeuft = false;
    bool m_erstellt = false;
    // A typed mark is being stored: its question or error box may be open.
    bool m_eingabeInArbeit = false;
};
