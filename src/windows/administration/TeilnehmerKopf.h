#pragma once

#include "windows/administration/TfrmTeilnehmer.h"

#include <QObject>

class QLineEdit;

// The participant panel of a kind's page (tcGruppeKopf, tcEinzelKopf, tcDoppelKopf): the
// participant's own fields with club, federation numbers, contact person and fees, and the
// buttons of the window's commands on the participant. It fills fields while they are typed: the
// base data of a federation number or of a group's name, a club from the club list. The window
// owns it and hands it its pages.
class TeilnehmerKopf : public QObject {
    Q_OBJECT
public:
    TeilnehmerKopf(TfrmTeilnehmer& fenster, std::array<TfrmTeilnehmer::Seite, 3>& seiten);

    // The panel of a kind's page, made with the page.
    void Bauen(int art, QWidget* page);
    // After a group's entry is saved: its base data kept on this computer, as the options say.
    void LokaleGrunddatenSpeichern();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* textFeld(int art, const QString& field, QWidget* parent);
    void FnNummerVerlassen(int art, const QString& field);
    void GruppeVerlassen();
    void VereinTaste(QLineEdit* edit);

    TfrmTeilnehmer& m_fenster;
    std::array<TfrmTeilnehmer::Seite, 3>& m_seiten;
};
