#include "WindowCatalog.h"

#include "RefreshRegistry.h"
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
    };
    return catalog;
}
