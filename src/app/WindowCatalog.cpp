#include "WindowCatalog.h"

#include "AdministrationSettings.h"
#include "DataMod.h"
#include "Optionen.h"
#include "RefreshRegistry.h"
#include "TfrmMain.h"
#include "TfrmPferde.h"
#include "TfrmSerienEmail.h"
#include "TfrmTeilnehmer.h"

namespace {
// The participants window reads the options, the club list and the workplace role of the
// running program, and runs its look-ups in the data module's execution transaction.
QWidget* TeilnehmerFenster(const WindowContext& c)
{
    TfrmMain* main = &c.main;
    TDataMod* dataMod = &c.dataMod;
    TeilnehmerUmgebung umgebung;
    umgebung.Optionen = [] {
        const Optionen& o = Optionen::current();
        TeilnehmerOptionen t;
        t.ErsterBuchstabeGross = o.checked(Opt::ErsterBuchstabeGross);
        t.JahrgangAutomatisch = o.checked(Opt::JahrgangAutomatisch);
        t.AutoGruppeVerein = o.checked(Opt::AutoGruppeVerein);
        t.AutoEinzelVerein = o.checked(Opt::AutoEinzelVerein);
        t.AutoDoppelVerein = o.checked(Opt::AutoDoppelVerein);
        t.AutoGruppeNamen = o.checked(Opt::AutoGruppeNamen);
        t.GrunddatenLokalVerwenden = o.checked(Opt::GrunddatenLokalVerwenden);
        t.GrunddatenLokalAuto = o.checked(Opt::GrunddatenLokalAuto);
        t.StartnummerProPruefung = o.Startnummern == 1;
        t.Landesverbaende = o.Landesverbaende;
        return t;
    };
    umgebung.Vereinsliste = [main] { return main->Vereinsliste; };
    umgebung.IstAnsage = [main] { return main->action(QStringLiteral("miAnsage"))->isChecked(); };
    umgebung.Ausfuehrung = [dataMod] { return &dataMod->FBExecTransaction; };
    return new TfrmTeilnehmer(nullptr, std::move(umgebung));
}
} // namespace

// One row per window. A new window is its own file in administration/windows or
// scoring/windows and one row here.
const QList<WindowEntry>& WindowCatalog()
{
    static const QList<WindowEntry> catalog = {
        {
            .command = QStringLiteral("miTeilnehmer"),
            .windowClass = QStringLiteral("TfrmTeilnehmer"),
            .job = DataJob::Teilnehmer,
            .opening = Opening::Mdi,
            .create = TeilnehmerFenster,
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit den Teilnehmern "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
            .marksUnsaved = true,
        },
        {
            .command = QStringLiteral("miPferde"),
            .windowClass = QStringLiteral("TfrmPferde"),
            .job = DataJob::Pferde,
            .opening = Opening::ProgramDialog,
            .create = dialogOf<TfrmPferde>(),
            .beforeShow =
                [](QWidget* w) {
                    // The list opened from the ribbon neither presets a club nor returns to a horse.
                    auto* d = static_cast<TfrmPferde*>(w);
                    d->Verein.clear();
                    d->ID = 0;
                },
        },
        {
            .command = QStringLiteral("miSerienEmail"),
            .windowClass = QStringLiteral("TfrmSerienEmail"),
            .opening = Opening::Dialog,
            .create = [](const WindowContext& c) -> QWidget* {
                // The administration's presets, read fresh: they may have changed since.
                AdministrationSettings& a = AdministrationSettings::current();
                a.load();
                SerienEmailDaten v;
                v.smtpServer = a.SMTPServer;
                v.pop3Server = a.Pop3Server;
                v.benutzer = a.Benutzer;
                v.passwort = a.MailPasswort;
                v.absenderName = a.AbsenderName;
                v.absenderEmail = a.AbsenderEmail;
                v.mitAbruf = a.MitAbruf;
                v.mitLogin = a.MitLogin;
                return new TfrmSerienEmail(v, c.parent);
            },
        },
    };
    return catalog;
}
