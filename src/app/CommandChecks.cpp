/*
 * Decides whether a command may go on: true lets it open its window, false stops it.
 * TeilnehmerPruefung asks the database and, if nobody suitable is entered, leads the user to the
 * participants window. The judge-table check looks at the open MDI windows and recognises score
 * entry through IstNoteneingabe.
 */
#include "app/CommandChecks.h"

#include "app/TfrmMain.h"
#include "app/WindowCatalog.h"
#include "common/CommonRoutines.h"
#include "forms/DataModLookups.h"
#include "forms/FormsRoutines.h"
#include "forms/QuerySource.h"
#include "forms/RecordSet.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {
const QString msgTeilnehmerErfassen = QStringLiteral("Bitte erfassen Sie zunächst die Teilnehmer!");
const QString msgTeilnehmerKategorie =
    QStringLiteral("Bitte erfassen Sie zunächst mindestens einen Teilnehmer für diese Kategorie!");
const QString msgRichter =
    QStringLiteral("Bitte haben Sie Verständnis, dass Sie als Richter||während der "
                   "Noteneingabe nicht auf Ergebnisse||anderer Richter zugreifen können.");

} // namespace

bool IstNoteneingabe(const QWidget* w)
{
    // inherits() also finds derived classes, while the prefix test sees just the window's own
    // class name. Null gives false, so a subwindow without content can be passed in.
    return w &&
           (w->inherits("TfrmBasisFensterNoteneingabe") ||
            QString::fromLatin1(w->metaObject()->className()).startsWith(QStringLiteral("TfrmNoteneingabe")));
}

bool TeilnehmerPruefung(const WindowContext& c, int art, int istLpo)
{
    // A workplace without a judge position still asks for one judge: 0 becomes 1, 3 stays 3.
    const int richteranzahl = std::max(1, c.main.RichterTisch());
    bool vorhanden = false;
    // False from UserAction ends the check here, so it is not reported as missing participants.
    if (!UserAction([&] {
            // Entries made meanwhile, here or at a station, count.
            if (QuerySource* tx = c.lookups.qryCheckTeilnehmerVorhanden->source(); tx && tx->inTransaction())
                tx->commitRetaining();
            vorhanden = c.lookups.TeilnehmerVorhanden(art, richteranzahl, istLpo);
        }))
        return false;
    if (vorhanden)
        return true;
    ShowWarning(art == 0 ? msgTeilnehmerErfassen : msgTeilnehmerKategorie);
    for (QMdiSubWindow* sub : c.main.mdiArea()->subWindowList()) {
        if (sub->widget() && sub->widget()->inherits("TfrmTeilnehmer")) {
            // Restored first, so that the window being activated is readable and not just a title
            // bar.
            if (sub->isMinimized())
                sub->showNormal();
            c.main.mdiArea()->setActiveSubWindow(sub);
            return false;
        }
    }
    // Still false after opening: the participants have yet to be entered, and the user then calls
    // the command again.
    c.main.action(QStringLiteral("miTeilnehmer"))->trigger();
    return false;
}

bool RichterTischPruefung(const WindowContext& c)
{
    return RichterTischPruefungAm(c.main);
}

bool RichterTischPruefungAm(const TfrmMain& main)
{
    if (!main.istRichterTisch())
        return true;
    const auto windows = main.mdiArea()->subWindowList();
    if (std::none_of(windows.cbegin(), windows.cend(),
                     [](const QMdiSubWindow* sub) { return IstNoteneingabe(sub->widget()); }))
        return true;
    ShowWarning(msgRichter);
    return false;
}
