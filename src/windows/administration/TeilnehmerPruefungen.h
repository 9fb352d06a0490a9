#pragma once

#include "administration/Eintraege.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QMap>
#include <QObject>

#include <optional>

class AuswahlListe;
class DataFieldLink;
class IdFeldLink;
class TeilnehmerAufstellung;

// The sheet "Prüfungen" of the participants window: the competitions of each kind as tabs, those
// the participant is entered in marked, and the entry of the current one: lunger and horse from
// drop-down lists over the program's lists, start state, "Gemeldet", the number of vaulters and
// the line-up of a group. The window owns it and hands it its pages, the participant's entry rows
// (qryDetail) and the line-up.
class TeilnehmerPruefungen : public QObject {
    Q_OBJECT
public:
    TeilnehmerPruefungen(TfrmTeilnehmer& fenster, std::array<TfrmTeilnehmer::Seite, 3>& seiten,
                         RecordSet* qryDetail, TeilnehmerAufstellung& aufstellung);

    // The sheet of a kind's page, made with the page.
    void Bauen(int art);
    // The start states of a kind's page, made with the page.
    void StatusFuellen(TfrmTeilnehmer::Seite& s);
    // The competitions read again and the tabs of the three kinds filled.
    void Einlesen();
    void TabsFuellen(int art);
    // The fields of a page made later follow those made before.
    void LinksAngleichen();
    // The tab and the entry after the current participant row; the tabs of the competitions the
    // participant is entered in marked.
    void ZeileAnzeigen(bool zeilen);
    // The entry panel after the current entry row.
    void EintragAnzeigen();
    // "Prüfung aktivieren" / "Prüfung deaktivieren" for the selected competition tab.
    void Aktivieren();
    void Deaktivieren();
    // "+" beside horse and lunger: the horse or lunger list in select mode.
    void NeuesPferd();
    void NeueLonge();
    // The horse and lunger lists of the entry fields, read again.
    void StammdatenEinlesen();
    // Reads them unless they were read: the window reads them right after its first paint, or
    // as soon as a drop-down is used before that.
    void StammdatenSicherstellen();
    bool StammdatenGelesen() const { return m_stammdatenGelesen; }
    // The head number of the entry's horse beside the horse.
    void KopfnummerAnzeigen();
    // Before the entry is edited: its horse and lunger, to notice a change. After it is saved:
    // the reminder of a horse without registration number, and the new horse or lunger offered
    // to the participant's other entries.
    void VorDemBearbeiten();
    void PferdeWarnung();
    void PferdLongeUebernehmen();
    const QList<Eintraege::Pruefung>& Liste() const { return m_pruefungen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmTeilnehmer::Seite& aktuell() { return m_seiten[m_fenster.Art() - 1]; }
    // The one horse or lunger a field shows while the lists are not read yet.
    void AuswahlZeileLesen(bool pferd, const QVariant& id);
    void StammdatenAuswahl(bool pferd);
    void AktiveFinden();
    void AktivAnzeigen(bool blAktiv);
    void TabWechsel(int art, int index);
    const Eintraege::Pruefung* MitId(int id) const;

    TfrmTeilnehmer& m_fenster;
    std::array<TfrmTeilnehmer::Seite, 3>& m_seiten;
    RecordSet* m_qryDetail;
    TeilnehmerAufstellung& m_aufstellung;
    QList<Eintraege::Pruefung> m_pruefungen;
    QList<DataFieldLink*> m_eintragLinks;
    QList<IdFeldLink*> m_eintragIdLinks;
    struct PferdInfo {
        QString name;
        QString fnNummer;
        QVariant kopfnummer;
    };
    QMap<qint64, PferdInfo> m_pferde;
    // The horses and the lungers of the drop-down lists, shared by the three pages.
    AuswahlListe* m_pferdeListe = nullptr;
    AuswahlListe* m_longenListe = nullptr;
    bool m_stammdatenGelesen = false;
    std::optional<QList<QVariantList>> m_status; // the start states, read once for the pages
    bool m_eintragGebunden = true;               // the entry fields show the entry
    QVariant PferdeIDAlt;
    QVariant LFIDAlt;
};
