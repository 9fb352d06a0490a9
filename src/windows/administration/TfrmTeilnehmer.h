#pragma once

#include "administration/Eintraege.h"
#include "administration/GruppenAufstellung.h"
#include "administration/TeilnehmerDaten.h"
#include "forms/TfrmBasisFensterData3.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <future>
#include <optional>

class AuswahlListe;
class DataFieldLink;
class DataGrid;
class IdFeldLink;
class MarkierteTabBar;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TeilnehmerAufstellung;
class TeilnehmerKopf;
class TeilnehmerMeisterschaften;
class TeilnehmerPruefungen;
class TeilnehmerQuittung;
class Transaction;

// What the participants window needs of the program beyond the base windows: the options,
// the main window's club list and workplace role, and the data module's transaction for short
// look-ups. Every member must be set.
struct TeilnehmerUmgebung {
    std::function<TeilnehmerOptionen()> Optionen;
    std::function<QStringList()> Vereinsliste;
    // The workplace role "Ansage": the window is read-only there.
    std::function<bool()> IstAnsage;
    // The data module's execution transaction (look-ups start and commit it).
    std::function<Transaction*()> Ausfuehrung;
    // Optional: the program's horse list (pferd) or lunger list in select mode, with the entry's
    // record and the participant's club preset; the id of the record chosen with OK. Without it
    // the "+" buttons beside horse and lunger stay hidden.
    std::function<std::optional<qint64>(bool pferd, qint64 aktuell, const QString& verein)> Auswaehlen;
    // Optional: reads a query on a connection of its own; called in a thread of its own. With it
    // a long list shows its first rows at once and the rest arrives in the background while the
    // window takes keys; without it the rest is read right after the first paint.
    std::function<QueryResult(const QString& sql, const QVariantMap& params)> ImHintergrundLesen;
};

// The participants window "Teilnehmerdaten": groups, individual vaulters and pas de deux pairs
// with club, federation numbers, contact person and fees, one page per kind; the line-up of a
// group's entry on the groups page. Every committed change sends job 71.
class TfrmTeilnehmer : public TfrmBasisFensterData3PageControl {
    Q_OBJECT
public:
    // One kind's page: the participant panel and the place of the entries beside it.
    struct Seite {
        QFrame* kopf = nullptr; // tcGruppeKopf, tcEinzelKopf, tcDoppelKopf
        QPushButton* btnNeu = nullptr;
        QPushButton* btnLoeschen = nullptr;
        QPushButton* btnAbbrechen = nullptr;
        QPushButton* btnDetails = nullptr;
        QPushButton* btnQuittung = nullptr;
        QToolButton* btnMail = nullptr;
        QToolButton* btnTausch = nullptr;    // pairs only
        QComboBox* cbGeschlecht = nullptr;   // individuals only
        QTabWidget* pgcPruefungen = nullptr; // sheets "Prüfungen" and "Meisterschaften"
        QWidget* tsPruefungen = nullptr;
        QWidget* tsMeisterschaften = nullptr;
        QMap<QString, QWidget*> editoren; // field -> editor on this page

        // Sheet "Prüfungen": the competitions of the kind and the entry of the selected one.
        MarkierteTabBar* tcPruefungen = nullptr; // tcGruppe, tcEinzel, tcDoppel
        QWidget* pnlEintrag = nullptr;
        QPushButton* btnAktivieren = nullptr;
        QPushButton* btnDeaktivieren = nullptr;
        QComboBox* cbLonge = nullptr;
        QComboBox* cbPferd = nullptr;
        QLabel* lblKopfnr = nullptr;
        QToolButton* btnNeueLonge = nullptr;
        QToolButton* btnNeuesPferd = nullptr;
        QListWidget* lbStatus = nullptr;
        QCheckBox* chbGemeldet = nullptr;
        QSpinBox* spVoltis = nullptr;   // groups only
        QLineEdit* edStartnr = nullptr; // individuals and pairs, with a number per competition
        QLabel* lblStartnr = nullptr;
        int letzterTab = -1;

        // Sheet "Meisterschaften": the championships of the kind and the participant's row.
        MarkierteTabBar* tcMeisterschaften = nullptr; // tcGruppeMeisterschaften, ...
        QWidget* pnlMeisterschaft = nullptr;
        QPushButton* btnMAktivieren = nullptr;
        QPushButton* btnMDeaktivieren = nullptr;
        QLabel* lblTitel = nullptr;
        QLabel* lblVornote1 = nullptr;
        QLabel* lblVornote2 = nullptr;
        QLineEdit* edVornote1 = nullptr;
        QLineEdit* edVornote2 = nullptr;
    };

    TfrmTeilnehmer(QWidget* parent, TeilnehmerUmgebung umgebung,
                   std::unique_ptr<QuerySource> transaction = {});
    ~TfrmTeilnehmer() override;

    // The page of a kind; a page is made when it is first shown or asked for.
    const Seite& seite(int art)
    {
        SeiteBauen(art);
        return m_seiten[art - 1];
    }
    RecordSet* qryDetail() const { return m_qryDetail; }
    RecordSet* qryMDetail() const { return m_qryMDetail; }
    QAction* miPruefungAktivieren() const { return m_miAktivieren; }
    QAction* miNeuesPferd() const { return m_miNeuesPferd; }
    QAction* miNeueLonge() const { return m_miNeueLonge; }
    DataGrid* grid(int art) const { return m_grids[art - 1]; }
    QAction* miNeuerTeilnehmer() const { return m_miNeu; }
    QAction* miAbbruch() const { return m_miAbbruch; }
    QAction* miLoeschen() const { return m_miLoeschen; }
    QAction* miVorheriger() const { return m_miVorheriger; }
    QAction* miNaechster() const { return m_miNaechster; }
    // The line-up's controls on the groups' page.
    QPushButton* btnSortieren() const;
    QPushButton* btnFormularPos() const;
    QSpinBox* edPos(int i) const;
    QLineEdit* aufstellungEdit(const QString& column) const;
    bool Umsortiert() const;
    // The workplace role "Ansage": the window is read-only there.
    bool Ansage() const { return m_umgebung.IstAnsage(); }

    // --- Operations of the window ---
    void NeuerTeilnehmer();
    void Abbrechen();
    void TeilnehmerLoeschen();
    void DoppelTauschen();
    void DetailsKlick();
    // "Formular für Pos.": the form on which a group writes down its order at the office, for the
    // current entry, as a PDF file.
    void FormularPosAlsPdf(const QString& fileName);
    // "Quittung drucken": the current participant's fee items on the printer; the same as a PDF.
    void QuittungDrucken();
    void QuittungAlsPdf(const QString& fileName);
    // The mail program with the contact's address ("mailto:" link).
    void MailSenden();
    // Whether a kind has competitions (its page and "... einfügen" button follow).
    bool ArtHatPruefungen(int art) const { return m_artHatPruefungen.value(art, false); }
    void PruefungenZaehlen();

    // --- Entries and championships ---
    // The competition tabs of the three kinds, rebuilt from the database; with blMitUpdate the
    // panels follow the participant row again.
    void PruefungenEinlesen(bool blMitUpdate);
    void MeisterschaftenEinlesen(bool blMitUpdate);
    // "Prüfung aktivieren" for the selected competition tab.
    void PruefungAktivieren();
    // "+" beside horse and lunger: the horse or lunger list in select mode.
    void NeuesPferd();
    void NeueLonge();
    // The rest of a list whose first rows are held, read in the background; taken when it is in.
    void RestImHintergrundLesen();
    void RestUebernehmen();
    // Whether the horse and lunger lists were read: the window reads them right after its first
    // paint, or as soon as a drop-down is used before that.
    bool StammdatenGelesen() const;
    // Whether the whole list is in: the window reads the first rows of it before its first
    // paint and the rest in the background (or right after the first paint), or as soon as
    // something needs it.
    bool ListeVollstaendig() const;

    // --- For the window's panels ---
    const TeilnehmerOptionen& optionen() const { return m_optionen; }
    const TeilnehmerUmgebung& umgebung() const { return m_umgebung; }
    // The entries' tab change moves the list without the row set-up of a scroll.
    using TfrmBasisFensterData3PageControl::AttachScrollEvents;
    using TfrmBasisFensterData3PageControl::DetachScrollEvents;
    // The receipt button, the open amount and the gender after the current row.
    void ZahlungAnzeigen();
    // Whether the entry rows stand on the entry of the current list row.
    bool EintragAktuell() const;
    // The window's own database transaction (none on another query source).
    Transaction* EigeneTransaktion() const;
    const QList<Eintraege::Pruefung>& Pruefungen() const;

    // --- Overrides of the data window bases ---
    void qryAfterScroll() override;
    bool DetailsInEdit() override;
    bool Locate(const QString& rowId) override;
    bool SpeichernPruefenDetails() override;
    // Takes the text still being typed in the focused field first: a save by short-cut (next
    // participant, another page) must not lose it.
    bool SpeichernPruefen(bool NoCommit) override;
    void CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID, bool MitSpeichern,
                          bool MitOpen) override;
    void ArtAnwenden() override;
    // Job 64 (competitions) also decides again which kinds can take new participants.
    void JobErhalten(int job) override;

protected:
    // The participant list's pipelines for the kind: "Teilnehmerdaten" (grouped under
    // "Pruefungen" too), "Veranstaltungsdaten" and "Daten".
    void BerichtDaten() override;
    void qryBeforeOpen() override;
    void qryAfterOpen() override;
    void qryBeforePost() override;
    void qryAfterCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SeiteBauen(int art);
    // The current row goes to the grid's first row.
    void ErsteZeile();
    void baueSeite(int art);
    void baueGrid(int art);
    void FormShow();
    void KnoepfeZuruecksetzen();
    void KnoepfeBearbeiten();
    void qryAfterInsert();
    void qryBeforeEdit();
    void qryDetailBeforePost();
    void qryDetailAfterPost();

    TeilnehmerUmgebung m_umgebung;
    std::unique_ptr<TeilnehmerQuittung> m_quittung;
    TeilnehmerKopf* m_kopfTeil = nullptr;                      // the participant panels
    TeilnehmerMeisterschaften* m_meisterschaftsTeil = nullptr; // the sheet "Meisterschaften"
    TeilnehmerAufstellung* m_aufstellungTeil = nullptr;        // the groups' line-up
    TeilnehmerPruefungen* m_pruefungenTeil = nullptr;          // the sheet "Prüfungen"
    TeilnehmerOptionen m_optionen;
    std::array<Seite, 3> m_seiten;
    std::array<DataGrid*, 3> m_grids{};
    QStackedWidget* m_gridStack = nullptr;
    RecordSet* m_qryDetail;
    RecordSet* m_qryMDetail;
    bool m_erstesBild = false; // the window was painted once
    QAction* m_miAktivieren = nullptr;
    QAction* m_miNeuesPferd = nullptr;
    QAction* m_miNeueLonge = nullptr;
    QAction* m_miNeu = nullptr;
    QAction* m_miAbbruch = nullptr;
    QAction* m_miLoeschen = nullptr;
    QAction* m_miVorheriger = nullptr;
    QAction* m_miNaechster = nullptr;
    QMap<int, bool> m_artHatPruefungen;
    bool m_neuLaeuft = false;
    bool m_speichernLaeuft = false;
    bool m_gebuehrenGeaendert = false;
    bool m_shown = false;
    bool m_gridsSpaeter = false; // grids made from now on read their stored layout themselves
    bool m_ersteOeffnung = true; // the list was not opened yet
    // The rest of a list whose first rows are shown, read in the background.
    std::future<QueryResult> m_rest;
    quint64 m_restTeil = 0; // the part the rest completes
    QTimer m_tiRest;
};
