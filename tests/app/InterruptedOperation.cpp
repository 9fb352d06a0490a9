// A program that runs one tournament-file operation on the data module and is killed at a step
// of it, as a crash or a kill by the user would stop the real program there:
//
//     nuvik_interrupted_operation <settings folder> open|restore|save <file> <step>
//
// The settings name the data folder, the private server's instance and ports. It ends by SIGKILL
// when the step is reached; exit code 3 means the operation ended without reaching it, 2 that
// the data module did not start.
#include "common/SettingsStore.h"
#include "data/DataMod.h"
#include "data/TournamentFiles.h"

#include <QCoreApplication>

#include <csignal>

namespace {
class NoFeedback : public TournamentFilesFeedback {
public:
    void busy(bool) override {}
    void statusText(const QString&) override {}
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 1;
    SettingsStore::setDirectory(args[1]);
    TDataMod dm;
    dm.DataModuleCreate();
    if (dm.StartFailure)
        return 2;
    NoFeedback feedback;
    TournamentFiles files(dm, feedback);
    const QString step = args[4];
    files.reached = [step](const QString& s) {
        if (s == step)
            ::raise(SIGKILL);
    };
    const QString& operation = args[2];
    if (operation == QLatin1String("open"))
        files.DatenOeffnen(args[3]);
    else if (operation == QLatin1String("restore"))
        files.BackupEinspielen(args[3], false);
    else if (operation == QLatin1String("save"))
        files.DatenSpeichern(args[3]);
    return 3;
}
