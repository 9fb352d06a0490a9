#include "Wiring.h"

#include "ChangeJobs.h"
#include "DataMod.h"
#include "DataModLookups.h"
#include "NetworkServer.h"

void wire(const Services& s)
{
    // The lookups open inside every connect (after the update scripts), close before every
    // disconnect and re-read their rows on the horse and lunger jobs.
    s.lookups.AttachTo(s.database);
    s.lookups.RegisterJobs(s.changeJobs.Registry());

    // Stations get the database's login data while the data module says they may.
    s.server.SetDatabaseLogin(&s.login);
    QObject::connect(&s.database, &TDataMod::AllowOpenChanged, &s.server,
                     [&server = s.server](bool allow) { server.SetAllowOpen(allow); });

    // A station's data job refreshes the windows it concerns, the active one included.
    QObject::connect(&s.server, &NetworkServer::DataJobReceived, &s.server,
                     [&jobs = s.changeJobs](int job, const QString& p) { jobs.AlleLesen(job, p, nullptr); });

    // The ranking and championship calculations report in the main window's status line.
    s.database.CalculationStatus = &s.status;
}
