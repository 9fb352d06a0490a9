#include "WindowCatalog.h"

#include "AdministrationSettings.h"
#include "RefreshRegistry.h"
#include "TfrmPferde.h"
#include "TfrmSerienEmail.h"

// One row per window. A new window is its own file in administration/windows or
// scoring/windows and one row here.
const QList<WindowEntry>& WindowCatalog()
{
    static const QList<WindowEntry> catalog = {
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
