#pragma once

#include "administration/Eintraege.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QObject>

// The sheet "Meisterschaften" of the participants window: the championships of each kind as
// tabs, those the participant takes part in marked, and the participant's row of the current
// one with its pre-scores. The window owns it and hands it its pages and the participant's
// championship rows (qryMDetail).
class TeilnehmerMeisterschaften : public QObject {
    Q_OBJECT
public:
    TeilnehmerMeisterschaften(TfrmTeilnehmer& fenster, std::array<TfrmTeilnehmer::Seite, 3>& seiten,
                              RecordSet* qryMDetail);

    // The sheet of a kind's page, made with the page.
    void Bauen(int art);
    // The championships read again and the tabs of the three kinds filled.
    void Einlesen();
    void TabsFuellen(int art);
    // The tab and panel after the current participant row.
    void ZeileAnzeigen(bool zeilen);
    // Marks the tabs of the championships the participant takes part in.
    void AktiveFinden();
    // "Meisterschaft aktivieren" / "deaktivieren" for the selected tab.
    void Aktivieren();
    void Deaktivieren();
    // The fields of a page made later follow those made before.
    void LinksAngleichen();
    const QList<Eintraege::Meisterschaft>& Liste() const { return m_liste; }

private:
    TfrmTeilnehmer::Seite& aktuell() { return m_seiten[m_fenster.Art() - 1]; }
    const Eintraege::Meisterschaft* MitId(int id) const;
    void TabWechsel(int art, bool speichern = true);
    void AktivAnzeigen(bool blAktiv);

    TfrmTeilnehmer& m_fenster;
    std::array<TfrmTeilnehmer::Seite, 3>& m_seiten;
    RecordSet* m_qryMDetail;
    QList<Eintraege::Meisterschaft> m_liste;
    QList<DataFieldLink*> m_links;
    bool m_gebunden = true; // the fields show the row
};
