#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// One judge's page of a pre-printed judging sheet: what that judge writes for an entry. The
// judge's position scores the parts the score-entry windows offer it (the same choice of panels
// by rule set, kind, sheet and the position's role), in the sheet's order, with the sheet's
// titles, factors and highest scores; the compulsory exercises come as a table with one row per
// vaulter of the line-up. No widgets: the windows turn the tables into report data.
//
//     VordruckSeite seite(werteDesRichters, 1, art);   // position A of a group entry
//     report.setDataSource("plZeilen", alsDaten(seite.ZeilenTabelle()));
class VordruckSeite {
public:
    // A column of the judge's record (competition, sheet, entry; the print query of the window).
    using Werte = std::function<QVariant(const QString& column)>;

    enum class Zeilenart {
        Kopf,     // a heading of the page's part
        Note,     // a score the judge writes, with its factor or weight and highest score
        Abzuege,  // five deductions the judge writes
        Anzahl,   // a number of elements the judge counts, with the points of one
        Ergebnis, // a result the judge works out
        Hinweis,  // a line of text, nothing to write
    };
    struct Zeile {
        Zeilenart art;
        QString text, faktor, max;
    };
    // A table for a report's data source: field names, rows of texts, the fields that are flags.
    struct Tabelle {
        QStringList felder;
        QList<QStringList> zeilen;
        QStringList flags;
    };

    // richter: the judge position 1..6; art: 1 group, 2 individual vaulter, 3 pas de deux.
    VordruckSeite(const Werte& werte, int richter, int art);

    // "Pferderichter", "Gestaltungsrichter" ("Artistic Judge" under FEI rules) or empty.
    QString Rolle() const { return m_rolle; }
    // The compulsory exercises the judge marks for every vaulter; empty when none.
    const QStringList& Uebungen() const { return m_uebungen; }
    // The rows of the compulsory table: the vaulters of the line-up in their order.
    const QStringList& Voltigierer() const { return m_voltigierer; }
    const QList<Zeile>& Zeilen() const { return m_zeilen; }

    // plUebungen: NR, UEBUNG; BLOCKENDE flags the last exercise of a group's first block.
    Tabelle UebungenTabelle() const;
    // plVoltis: POS, VOLTIGIERER.
    Tabelle VoltisTabelle() const;
    // plZeilen: TEXT, FAKTOR, MAX; one flag of KOPF, NOTE, ABZUEGE, ANZAHL, ERGEBNIS, HINWEIS.
    Tabelle ZeilenTabelle() const;
    // plAufstellung: POS, NAME, JAHRGANG, the group's members or the pair's two vaulters.
    Tabelle AufstellungTabelle() const;
    // The four tables under the names the templates read them by.
    QList<QPair<QString, Tabelle>> Datenquellen() const;
    // The entry's columns a template prints in its heading; a preview of a sheet without an entry
    // gives them empty.
    static QStringList Eintragsfelder();
    // Fields the page adds to the judge's record: ROLLE, PFLICHT (the compulsory part's caption)
    // and the flags MITPFLICHT (a table of vaulters and exercises), PFLICHTLISTE (one vaulter: the
    // exercises one under the other), MITAUFSTELLUNG, MITKATALOG (the sheet's freestyle elements
    // belong to this judge's part).
    QList<QPair<QString, QString>> Zusatzfelder() const;
    static QStringList Zusatzflags();

private:
    void Pferdenote();
    void Gestaltung(const QString& panel);
    void Pflicht(bool mitSumme);
    void Standard();
    void Technik(bool mitHS);
    void TechnikEA();
    void KuerEA();
    void Technikprogramm();
    void FeiPflicht();
    void FeiTechnik();
    void FeiTechnikArtistik();

    void kopf(const QString& text);
    void note(const QString& text, const QString& faktor = {}, const QString& max = {});
    void abzuege(const QString& text);
    void anzahl(const QString& text, const QString& punkte);
    void ergebnis(const QString& text, const QString& faktor = {});
    void hinweis(const QString& text);
    QString text(const QString& column) const;
    double zahl(const QString& column) const;

    Werte m_werte;
    int m_art;
    int m_bogen;
    bool m_fei;
    QString m_rolle;
    QStringList m_uebungen;
    QStringList m_voltigierer;
    QList<QStringList> m_aufstellung;
    int m_block = 0;
    QString m_pflicht;
    bool m_mitKatalog = false;
    QList<Zeile> m_zeilen;
};
