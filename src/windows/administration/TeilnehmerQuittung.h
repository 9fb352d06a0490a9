#pragma once

#include "windows/administration/TfrmTeilnehmer.h"

class Report;

// The receipt of the participants window: "Quittung drucken" prints the current participant's
// fee items; the button is open only while something is to be paid, and the open amount shows
// in red while part of it is still owed. The window owns it and calls it for its pages.
class TeilnehmerQuittung {
public:
    explicit TeilnehmerQuittung(TfrmTeilnehmer& fenster);

    // The receipt button and the open amount of a page, after the current row.
    void Anzeigen(TfrmTeilnehmer::Seite& s) const;
    // On the printer without preview; the same as a PDF file.
    void Drucken();
    void AlsPdf(const QString& fileName);

private:
    bool Vorbereiten(Report& report);

    TfrmTeilnehmer& m_fenster;
};
