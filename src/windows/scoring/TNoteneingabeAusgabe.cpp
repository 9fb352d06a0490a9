/*
 * Carries out the output commands of a score-entry window: reading scores aloud, sending the
 * result to the chat, swapping two judges' scores and printing. The main window's actions are
 * looked up by name and connected anew at each Aktivieren, and a handler runs only if its window
 * counts as the active one. Chat, print-out and judging sheet share Eintrag, which gathers the
 * names, the judges' scores and the combined result from the window's current row. Chat, print-out
 * and swap save pending input first, so that they work on what was just typed.
 */
#include "windows/scoring/TNoteneingabeAusgabe.h"

#include "common/CommonRoutines.h"
#include "forms/Field.h"
#include "forms/FormsHost.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"
#include "windows/scoring/DbNotenTauschen.h"
#include "windows/scoring/DbWertnotenDruck.h"
#include "windows/scoring/ErgebnisDruck.h"
#include "windows/scoring/NotenVorleser.h"
#include "windows/scoring/TfrmBasisFensterNoteneingabe.h"

#include <QAction>
#include <QLineEdit>
#include <QTabBar>

const QString TNoteneingabeAusgabe::FrageTauschen =
    QStringLiteral("Wollen Sie die Noten wirklich vertauschen?");

namespace {
// The index is the judge position minus 1, so the order has to stay A to F: position 3 is
// miTauschC. Both the click handlers and the enabling loop rely on it.
const char* const tauschItems[] = {"miTauschA", "miTauschB", "miTauschC",
                                   "miTauschD", "miTauschE", "miTauschF"};
}

TNoteneingabeAusgabe::TNoteneingabeAusgabe(TfrmBasisFensterNoteneingabe* window,
                                           NoteneingabeAusgabeUmgebung umgebung)
    : QObject(window), m_window(window), m_umgebung(std::move(umgebung))
{
    // A score input of the panel is read aloud; spin edits (counts) and texts are passed over
    // silently.
    auto eingabe = [this](QWidget* w) {
        NotenVorleser::Eingabe e;
        // A widget outside the window's current inputs gets the default result, without lesbar
        // being set.
        if (!w || !m_window->Eingaben().contains(w))
            return e;
        e.lesbar = true;
        auto* edit = qobject_cast<QLineEdit*>(w);
        const QString feld = w->property("feld").toString();
        // The property feld holds the database column and was set when the input was built. Spin
        // edits already fail the cast, because Eingaben returns the spin edit itself and not its
        // inner line edit.
        if (edit && !feld.isEmpty() && !feld.startsWith(QLatin1String("ANZAHL"))) {
            try {
                e.wert = StrToFloatAnySep(edit->text());
            }
            catch (const ConversionError&) {
                // An empty score or a protocol cell's letters: nothing to say.
            }
        }
        return e;
    };
    m_vorleser = new NotenVorleser(m_umgebung.SoundDir, eingabe, {}, this);
    // Determined once here; Aktivieren only reads the flag when it enables miVorlesen.
    blKannLesen = NotenVorleser::KannLesen(m_umgebung.SoundDir);
}

TNoteneingabeAusgabe::~TNoteneingabeAusgabe()
{
    // The handlers use m_umgebung, and members are destroyed before the QObject base would drop
    // the connections by itself. Cutting them here keeps a command from reaching a half-destroyed
    // object.
    for (const auto& c : m_bindungen)
        disconnect(c);
}

QAction* TNoteneingabeAusgabe::aktion(const QString& name) const
{
    // A missing lookup function is treated like an unknown command. The callers test for nullptr
    // and pass over that command.
    return m_umgebung.Aktion ? m_umgebung.Aktion(name) : nullptr;
}

void TNoteneingabeAusgabe::Aktivieren()
{
    // Runs at each activation, so the old connections have to go first; otherwise one click would
    // run its handler once for each earlier activation.
    for (const auto& c : m_bindungen)
        disconnect(c);
    m_bindungen.clear();
    auto binden = [this](const QString& name, std::function<void()> handler) {
        if (QAction* a = aktion(name))
            m_bindungen << connect(a, &QAction::triggered, this, [this, handler] {
                // Nothing disconnects when a window is left, so several windows may hang on the
                // same action. IstAktiv picks the one that answers; without that function the
                // handler runs unconditionally.
                if (!m_umgebung.IstAktiv || m_umgebung.IstAktiv(m_window))
                    handler();
            });
    };
    const bool ausgabe = m_window->IstNormalOderAnsage();
    if (QAction* a = aktion(QStringLiteral("miVorlesen")))
        a->setEnabled(blKannLesen);
    for (const char* n : {"miErgebnisDrucken", "miErgebnisSenden"})
        if (QAction* a = aktion(QString::fromLatin1(n)))
            a->setEnabled(ausgabe);
    binden(QStringLiteral("miVorlesen"), [this] { miNotenVorlesenClick(); });
    binden(QStringLiteral("miErgebnisDrucken"), [this] { miErgebnisDruckenClick(); });
    binden(QStringLiteral("miErgebnisSenden"), [this] { miErgebnisSendenClick(); });
    // x is captured by value, so each command keeps its own target position after the loop has
    // ended.
    for (int x = 1; x <= 6; ++x)
        binden(QString::fromLatin1(tauschItems[x - 1]), [this, x] { miTauschClick(x); });
    TauschenAktualisieren();
}

void TNoteneingabeAusgabe::TauschenAktualisieren()
{
    const int n = m_window->qry()->value(QStringLiteral("RICHTERANZAHL")).toInt();
    // Tab indexes count from 0, judge positions from 1.
    const int tab = m_window->tcRichter()->currentIndex() + 1;
    // The leading :: selects the free function of the same name. Without it the lookup would find
    // this member, which takes no arguments, and the call would not compile.
    const TauschenZustand z = ::TauschenAktualisieren(n, tab, m_umgebung.IstNormal && m_umgebung.IstNormal());
    if (QAction* a = aktion(QStringLiteral("miNotenTauschen")))
        a->setEnabled(z.notenTauschen);
    for (int x = 1; x <= 6; ++x)
        if (QAction* a = aktion(QString::fromLatin1(tauschItems[x - 1])))
            a->setEnabled(z.richter[static_cast<std::size_t>(x - 1)]);
}

ErgebnisEintrag TNoteneingabeAusgabe::Eintrag() const
{
    const RecordSet* q = m_window->qry();
    ErgebnisEintrag e;
    e.artId = m_window->iArtID;
    e.istFEI = q->value(QStringLiteral("ISTLPO")).toString() == QLatin1String("2");
    e.GRUPPE = q->value(QStringLiteral("GRUPPE")).toString();
    e.VORNAME = q->value(QStringLiteral("VORNAME")).toString();
    e.NAME = q->value(QStringLiteral("NAME")).toString();
    e.VORNAME2 = q->value(QStringLiteral("VORNAME2")).toString();
    e.NAME2 = q->value(QStringLiteral("NAME2")).toString();
    // Limited to 0 to 6 because the loop below writes endnote at p - 1: a stored 8 becomes 6 and
    // fills the indexes 0 to 5, and a negative number fills none.
    e.richterAnzahl = std::clamp(q->value(QStringLiteral("RICHTERANZAHL")).toInt(), 0, 6);
    // A judge without a calculated score comes back from RichterNote as 0.0.
    for (int p = 1; p <= e.richterAnzahl; ++p)
        e.endnote[static_cast<std::size_t>(p - 1)] = m_window->RichterNote(p);
    e.ergebnis = m_window->Ergebnis();
    return e;
}

void TNoteneingabeAusgabe::miNotenVorlesenClick()
{
    // The list is in tab order, so reading starts at the panel's first input. A panel without
    // inputs passes nullptr.
    const QList<QWidget*> eingaben = m_window->Eingaben();
    m_vorleser->miNotenVorlesenClick(eingaben.isEmpty() ? nullptr : eingaben.first());
}

void TNoteneingabeAusgabe::miErgebnisSendenClick()
{
    // Typed marks go into the judge row before Eintrag calculates, so the chat lines contain them.
    m_window->SpeichernPruefen(false);
    if (m_umgebung.ChatText)
        m_umgebung.ChatText(ErgebnisChatZeilen(Eintrag()));
}

void TNoteneingabeAusgabe::miTauschClick(int position)
{
    if (AskYesNoCancel(FrageTauschen) != mrYes)
        return;
    // The selected tab is one side of the swap and position the other: with tab B open, miTauschD
    // swaps the positions 2 and 4.
    const int ausgewaehlt = m_window->tcRichter()->currentIndex() + 1;
    const RecordSet* q = m_window->qry();
    bool gepostet = false;
    try {
        // The pending row has to be posted before NotenTauschen works on the table. NoCommit is
        // passed because CommitAndRefresh follows once the swap is done.
        gepostet = m_window->SpeichernPruefen(true);
        NotenTauschen(*m_window->FBTransaction(), q->value(QStringLiteral("ID")).toLongLong(),
                      q->value(QStringLiteral("PRUEFUNG_ID")).toInt(), ausgewaehlt, position);
        m_window->CommitAndRefresh(true, true, QString(), false, false);
    }
    catch (const DatabaseError& e) {
        // Returns after the report, so the second CommitAndRefresh is not reached, whatever
        // gepostet holds.
        FormsHost::current().FBFehlerBehandlung(e, true);
        return;
    }
    if (gepostet)
        m_window->CommitAndRefresh(true, false, QString(), false, false);
}

void TNoteneingabeAusgabe::miErgebnisDruckenClick()
{
    m_window->SpeichernPruefen(false);
    if (!m_umgebung.DruckPosition)
        return;
    const auto wahl = m_umgebung.DruckPosition();
    if (!wahl)
        return;
    // A missing template or an unusable printer is the report's own message.
    Report report;
    try {
        // A ReportTemplateError raised here skips the printing and ends in the message below.
        ErgebnisDruck::vorbereiten(report, m_umgebung.TemplatesDir, Eintrag(), wahl->first, wahl->second);
        if (m_umgebung.Drucken)
            m_umgebung.Drucken(report);
    }
    catch (const ReportTemplateError& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TNoteneingabeAusgabe::WertnotenBerichtDaten(Report& report)
{
    RecordSet* q = m_window->qry();
    const ErgebnisEintrag e = Eintrag();
    // The entry's columns under the query's names and, where the sheet templates know them by
    // another name, under that one too: the competition's number as "Pruefung", the horse as
    // "Pferd", the sheet's title as "TITEL" and so on.
    static const QList<QPair<QString, QString>> auchAls = {
        {QStringLiteral("PRUEFUNG"), QStringLiteral("Pruefung")},
        {QStringLiteral("DURCHGANG"), QStringLiteral("Durchgang")},
        {QStringLiteral("PFERD"), QStringLiteral("Pferd")},
        {QStringLiteral("KOPFNUMMER"), QStringLiteral("KopfNummer")},
        {QStringLiteral("STATUS"), QStringLiteral("Status")},
        {QStringLiteral("BOGENTITEL"), QStringLiteral("TITEL")},
        {QStringLiteral("RICHTER1"), QStringLiteral("Richter1")},
        {QStringLiteral("RICHTER2"), QStringLiteral("Richter2")},
        {QStringLiteral("RICHTER3"), QStringLiteral("Richter3")},
        {QStringLiteral("RICHTER4"), QStringLiteral("Richter4")},
        {QStringLiteral("RICHTER5"), QStringLiteral("Richter5")},
        {QStringLiteral("RICHTER6"), QStringLiteral("Richter6")},
    };
    ReportData daten;
    QStringList zeile;
    for (const Field& f : q->fields()) {
        const QString wert = q->value(f.name()).toString();
        // fields and zeile have to grow in step, since a value belongs to the column with the same
        // index. plDaten consists of this single row.
        daten.fields << f.name();
        zeile << wert;
        // The alias is added only where the spelling differs: a field PFERD is listed as PFERD and
        // Pferd with the same value, while a field already called Pferd is not listed twice.
        for (const auto& [spalte, name] : auchAls)
            if (f.name().compare(spalte, Qt::CaseInsensitive) == 0 && f.name() != name) {
                daten.fields << name;
                zeile << wert;
            }
    }
    daten.rows << zeile;
    report.setDataSource(QStringLiteral("plDaten"), daten);

    ReportData result;
    result.fields << QStringLiteral("Richter1") << QStringLiteral("Richter2") << QStringLiteral("Richter3")
                  << QStringLiteral("Richter4") << QStringLiteral("Richter5") << QStringLiteral("Richter6")
                  << QStringLiteral("Ergebnis");
    QStringList werte;
    // endnote supplies the values for the six judge columns and Ergebnis follows as the seventh;
    // another order would shift the values against their headings.
    for (double n : e.endnote)
        werte << ErgebnisZahl(n);
    werte << ErgebnisZahl(e.ergebnis);
    result.rows << werte;
    report.setDataSource(QStringLiteral("plResult"), result);

    ReportData print;
    const QList<QVariantMap> rows =
        WertnotenDruckLesen(*m_window->FBTransaction(), q->value(QStringLiteral("ID")).toLongLong(),
                            q->value(QStringLiteral("PRUEFUNG_ID")).toInt(), e.richterAnzahl);
    print.fields << QStringLiteral("RICHTER") << QStringLiteral("RichterBuchstabe")
                 << QStringLiteral("RICHTERNAME") << QStringLiteral("RICHTERNAMECH")
                 << QStringLiteral("RECORDS") << QStringLiteral("Endnote") << QStringLiteral("Gestrichen")
                 << QStringLiteral("Pferderichter") << QStringLiteral("IstPferderichter")
                 << QStringLiteral("IstArtisticrichter");
    // The sheet's judge caption is never struck through here; the judge roles are flags too.
    print.flags = {QStringLiteral("Gestrichen"), QStringLiteral("IstPferderichter"),
                   QStringLiteral("IstArtisticrichter")};
    for (const QVariantMap& r : rows) {
        const int position = r.value(QStringLiteral("RICHTER")).toInt();
        // Position 1 gives A and 6 gives F. Without a letter rolle answers 0, because
        // PFERDERICHTER without a suffix is a column of its own and would give the wrong value.
        const QString letter =
            position >= 1 && position <= 6 ? QString(QChar(QLatin1Char('A' + position - 1))) : QString();
        auto rolle = [&](const char* spalte) {
            return letter.isEmpty() ? QStringLiteral("0")
                                    : q->value(QString::fromLatin1(spalte) + letter).toString();
        };
        // Ten values in the order of print.fields; the empty string is the one for Gestrichen.
        print.rows << QStringList{QString::number(position),
                                  letter,
                                  r.value(QStringLiteral("RICHTERNAME")).toString(),
                                  r.value(QStringLiteral("RICHTERNAMECH")).toString(),
                                  r.value(QStringLiteral("RECORDS")).toString(),
                                  ErgebnisZahl(m_window->RichterNote(position)),
                                  QString(),
                                  q->value(QStringLiteral("PFERDERICHTER")).toString(),
                                  rolle("PFERDERICHTER"),
                                  rolle("ARTISTICRICHTER")};
    }
    report.setDataSource(QStringLiteral("plPrint"), print);

    QString name;
    // The calculated name fields differ by entry kind: the window defines Druckname1 and
    // Druckname2 for kind 3 and no Druckname for kind 1, which uses GRUPPE.
    switch (e.artId) {
    case 1:
        name = e.GRUPPE;
        break;
    case 3:
        name = q->value(QStringLiteral("Druckname1")).toString() + QStringLiteral(" und ") +
               q->value(QStringLiteral("Druckname2")).toString();
        break;
    default:
        name = q->value(QStringLiteral("Druckname")).toString();
        break;
    }
    report.setDocumentName(QStringLiteral("Wertnotenübersicht (") + name + QLatin1Char(')'));
}
