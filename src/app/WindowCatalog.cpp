#include "WindowCatalog.h"

#include "RefreshRegistry.h"
#include "TfrmAlleNenngelder.h"
#include "TfrmKassenvorbereitung.h"
#include "TfrmLongenfuehrer.h"
#include "TfrmNochZuZahlen.h"
#include "TfrmPferde.h"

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
            .command = QStringLiteral("miLongenfuehrer"),
            .windowClass = QStringLiteral("TfrmLongenfuehrer"),
            .job = DataJob::Longenfuehrer,
            .opening = Opening::ProgramDialog,
            .create = dialogOf<TfrmLongenfuehrer>(),
            .beforeShow =
                [](QWidget* w) {
                    auto* d = static_cast<TfrmLongenfuehrer*>(w);
                    d->Verein.clear();
                    d->ID = 0;
                },
        },
        {
            .command = QStringLiteral("miKassenvorbereitung"),
            .windowClass = QStringLiteral("TfrmKassenvorbereitung"),
            .opening = Opening::Dialog,
            .create = dialogOf<TfrmKassenvorbereitung>(),
        },
        {
            .command = QStringLiteral("miNochZuZahlen"),
            .windowClass = QStringLiteral("TfrmNochZuZahlen"),
            .opening = Opening::MdiAlwaysNew,
            .create = workingWindow<TfrmNochZuZahlen>(),
        },
        {
            .command = QStringLiteral("miNenngeldUebersicht"),
            .windowClass = QStringLiteral("TfrmAlleNenngelder"),
            .opening = Opening::Mdi,
            .create = workingWindow<TfrmAlleNenngelder>(),
            .switchQuestion = QStringLiteral("Es ist bereits ein Fenster mit der Nenngeld-Übersicht "
                                             "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"),
        },
    };
    return catalog;
}
