/*
 * Gives windows their shared behaviour around grids, required fields, user actions, tips and typed
 * keys. Table options are read from the settings afresh at each call and put on a view's header,
 * which itself remembers whether its column menu is connected. Actions run inside a wrapper that
 * turns exceptions into a message and a false result. Tips and database errors go through the
 * installed FormsHost, so one has to be installed before these are used.
 */
#include "forms/FormsRoutines.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/FormsHost.h"
#include "forms/PropertyStore.h"
#include "forms/RecordSet.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString adminKey = QStringLiteral("TfrmAdministration");

// On is "1" or "true" in any case; other stored text, such as "yes", counts as off. The fallback
// handed over is "true", which matches the defaults in TableOptions.
bool readOption(const char* checkBox)
{
    const QString v = SettingsStore::readString(
        adminKey, QString::fromLatin1(checkBox) + QStringLiteral(".checked"), QStringLiteral("true"));
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Name of a dynamic property on the header that records whether the column menu is connected.
const char* quickCustomisationMenu = "nuvikColumnMenu";
} // namespace

TableOptions TableOptions::FromSettings()
{
    TableOptions o;
    o.SpaltenAktivierbar = readOption("chbTabellenSpaltenAktivierbar");
    o.SpaltenGroesse = readOption("chbTabellenSpaltenGroesse");
    o.SpaltenTauschen = readOption("chbTabellenSpaltenTauschen");
    o.SpaltenSortierbar = readOption("chbTabellenSpaltenSortierbar");
    return o;
}

void ApplyTableOptions(QTableView* view)
{
    ApplyTableOptions(view, TableOptions::FromSettings());
}

void ApplyTableOptions(QTableView* view, const TableOptions& options)
{
    QHeaderView* h = view->horizontalHeader();
    h->setSectionResizeMode(options.SpaltenGroesse ? QHeaderView::Interactive : QHeaderView::Fixed);
    h->setSectionsMovable(options.SpaltenTauschen);
    h->setSectionsClickable(options.SpaltenSortierbar);
    // Switching sorting on makes Qt sort at once by the header's current sort column, so applying
    // the options can reorder the rows.
    view->setSortingEnabled(options.SpaltenSortierbar);
    // A header without the property reads as false. The early return keeps a second call from
    // connecting the menu twice, which would open it twice for one click.
    if (h->property(quickCustomisationMenu).toBool() == options.SpaltenAktivierbar)
        return;
    h->setProperty(quickCustomisationMenu, options.SpaltenAktivierbar);
    if (!options.SpaltenAktivierbar) {
        h->setContextMenuPolicy(Qt::DefaultContextMenu);
        // Cuts every receiver of this signal on the header, not just the menu below.
        QObject::disconnect(h, &QHeaderView::customContextMenuRequested, nullptr, nullptr);
        return;
    }
    // Column quick customisation: the header's menu lists every column with a check box.
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The header is the context object, so the connection ends with it. The menu is built anew for
    // each click and therefore follows moved and hidden columns.
    QObject::connect(h, &QHeaderView::customContextMenuRequested, h, [h](const QPoint& pos) {
        QMenu menu;
        for (int visual = 0; visual < h->count(); ++visual) {
            const int logical = h->logicalIndex(visual);
            QAction* a = menu.addAction(h->model()->headerData(logical, Qt::Horizontal).toString());
            a->setCheckable(true);
            a->setChecked(!h->isSectionHidden(logical));
            // Connected after setChecked, so setting the initial tick does not touch the column.
            QObject::connect(a, &QAction::toggled, h,
                             [h, logical](bool on) { h->setSectionHidden(logical, !on); });
        }
        menu.exec(h->mapToGlobal(pos));
    });
}

bool CheckRequiredFields(const RecordSet& set, QString* firstEmpty)
{
    for (const Field& f : set.fields()) {
        if (!f.required())
            continue;
        // A value that is not null still fails when its shown text is empty, as with an empty
        // string. Fields are checked in the set's order, the search stops at the first failure,
        // and firstEmpty stays untouched when all are filled.
        const QVariant v = set.value(f.name());
        if (v.isNull() || f.displayText(v).isEmpty()) {
            if (firstEmpty)
                *firstEmpty = f.name();
            ShowError(QStringLiteral("Bitte füllen Sie das Feld \"") + f.displayLabel() +
                      QStringLiteral("\" aus."));
            return false;
        }
    }
    return true;
}

// The specific handlers must stay ahead of std::exception, as the first one that matches wins.
bool UserAction(const std::function<void()>& action)
{
    try {
        action();
        return true;
    }
    catch (const AbortOperation&) {
        // Already handled (the user said No, or the error was shown).
    }
    catch (const DatabaseError& e) {
        // An exception thrown in here, such as the one from current() without a host, is not
        // caught by the handlers beside it and leaves UserAction.
        FormsHost::current().FBFehlerBehandlung(e, false);
    }
    catch (const std::exception& e) {
        // Anything else (a template, a file, a broken invariant) must not escape into the event
        // loop: the user gets its text and the action ends.
        ShowError(QString::fromUtf8(e.what()));
    }
    return false;
}

bool ShowTipsIfWanted(QWidget* parent, const QString& className, const QString& caption,
                      const QStringList& tips)
{
    FormsHost& host = FormsHost::current();
    const std::optional<bool> option = host.TipsOption(className);
    if (!option)
        return false;
    if (!*option || tips.isEmpty())
        return true;
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgTipps"));
    dlg.setWindowTitle(QStringLiteral("Tipps & Tricks - ") + caption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* text = new QLabel(tips.join(QStringLiteral("\n\n")));
    text->setObjectName(QStringLiteral("lblTipps"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // All tips to their last line: the text as high as it needs at a readable width, and when
    // that is more than the screen has room for, a scroll bar beside it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sbTipps"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    // Room for about 90 average characters a line. The scroll bar's width is added below, so the
    // text keeps this width when the bar appears.
    const int width = text->fontMetrics().averageCharWidth() * 90;
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // Two thirds of the usable screen height: with 1080 pixels the limit is 720, so a text 900
    // high gets 720 and a scroll bar, while one 300 high gets 300. Without a screen the limit is
    // 600.
    const int room = screen ? screen->availableGeometry().height() * 2 / 3 : 600;
    scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMinimumHeight(std::min(text->heightForWidth(width), room));
    auto* showAtStart = new QCheckBox(QStringLiteral("Tipps beim Start anzeigen"));
    showAtStart->setObjectName(QStringLiteral("chbShowAtStart"));
    showAtStart->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(scroll, 1);
    layout->addWidget(showAtStart);
    layout->addWidget(buttons);
    dlg.exec();
    // Runs however the dialog was closed, so Escape stores the check box too.
    host.SetTipsOption(className, showAtStart->isChecked());
    return true;
}

QString VirtualKeyToChar(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt's key codes of printable keys are the character's code (letters as capitals);
    // everything from Qt::Key_Escape on is a key without a character.
    if (key < Qt::Key_Space || key >= Qt::Key_Escape)
        return {};
    const QChar c(static_cast<char16_t>(key));
    if (!c.isPrint())
        return {};
    // Only Shift decides the case: Key_A (65) gives "a" without it and "A" with it. Caps Lock is
    // no modifier in Qt and has no effect here.
    if (c.isLetter())
        return (modifiers & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c.toLower());
    return QString(c);
}

QString VirtualKeyToChar(int key)
{
    // Asks the keyboard for its state at this moment, which may differ from the modifiers stored
    // in a key event handled later.
    return VirtualKeyToChar(key, QGuiApplication::queryKeyboardModifiers());
}
