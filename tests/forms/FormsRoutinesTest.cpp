/*
 * Exercises the helpers the windows share: tips at activation, grid options, stored control
 * properties, the installed host and key texts. Each test sets up its state through the settings
 * store or a host, calls the routine and reads the effect back from real widgets or the store.
 * Settings and the current host are shared by the whole process, so the tests clear the keys they
 * rely on and put a replaced host back.
 */
#include "forms/FormsRoutines.h"
#include "common/SettingsStore.h"
#include "forms/NullFormsHost.h"
#include "forms/PropertyStore.h"
#include "forms/TfrmBasisDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// The options dialog's tips check boxes, as the main window would answer for them.
class TipsHost : public InstalledNullFormsHost {
public:
    std::optional<bool> TipsOption(const QString& className) const override
    {
        ++asked;
        return options.contains(className) ? std::optional<bool>(options.value(className)) : std::nullopt;
    }
    void SetTipsOption(const QString& className, bool show) override { options.insert(className, show); }
    QMap<QString, bool> options;
    // Counts the questions; mutable because TipsOption is const.
    mutable int asked = 0;
};

// The tests set and read this dialog's option under the key "TipsDialog", so renaming the class
// means changing that key too.
class TipsDialog : public TfrmBasisDialog {
    Q_OBJECT
public:
    TipsDialog()
    {
        setWindowTitle(QStringLiteral("Pferdeliste"));
        setTips({QStringLiteral("Ein Doppelklick wählt das Pferd aus.")});
        FormCreate();
    }
};
} // namespace

TEST(FormsRoutines, TipsAppearAtTheFirstActivationOnlyAndTheirBoxGoesBackToTheOptions)
{
    TipsHost host;
    host.options.insert(QStringLiteral("TipsDialog"), true);
    QStringList titles;
    // Answers the tips window once it is up (bounded: 500 looks, 10 ms apart).
    QTimer poll;
    int looks = 0;
    poll.setInterval(10);
    // A modal dialog blocks the code that opened it, so the answer has to come from a timer
    // running in the dialog's own event loop. Looks without a modal dialog are counted, and the
    // 501st stops the timer; titles then stays empty and the comparison below fails.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* tips = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!tips) {
            if (++looks > 500)
                poll.stop();
            return;
        }
        // Stopped before the dialog is touched, so that one start answers one window.
        poll.stop();
        titles << tips->windowTitle();
        // Unchecked before closing, because the state of the box at that moment is what should
        // reach SetTipsOption.
        tips->findChild<QCheckBox*>(QStringLiteral("chbShowAtStart"))->setChecked(false);
        tips->reject();
    });
    auto answerTips = [&poll] { poll.start(); };
    TipsDialog dlg;
    answerTips();
    dlg.show();
    dlg.activateWindow();
    // The tips window takes the focus for a moment; the dialog's activation is what counts.
    static_cast<void>(QTest::qWaitForWindowActive(&dlg, 1000));
    QApplication::processEvents();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Tipps & Tricks - Pferdeliste")});
    // value() also gives false for a missing key, but the key was inserted as true above, so false
    // here means it was overwritten.
    EXPECT_FALSE(host.options.value(QStringLiteral("TipsDialog")));

    // A second activation of the same dialog asks no more.
    const int asked = host.asked;
    // The dialog must lose the activation first, otherwise activating it again would change
    // nothing and the count would prove nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    dlg.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(host.asked, asked);
    EXPECT_EQ(titles.size(), 1);
}

TEST(FormsRoutines, TableOptionsOfTheAdministrationApplyToAGrid)
{
    QStandardItemModel model(2, 2);
    QTableView view;
    // Without a model the header has no section 0 whose resize mode could be read.
    view.setModel(&model);
    const QString admin = QStringLiteral("TfrmAdministration");
    for (const char* box : {"chbTabellenSpaltenAktivierbar", "chbTabellenSpaltenGroesse",
                            "chbTabellenSpaltenTauschen", "chbTabellenSpaltenSortierbar"})
        SettingsStore::writeString(admin, QString::fromLatin1(box) + QStringLiteral(".checked"),
                                   QStringLiteral("false"));
    ApplyTableOptions(&view);
    QHeaderView* h = view.horizontalHeader();
    EXPECT_FALSE(h->sectionsMovable());
    EXPECT_FALSE(view.isSortingEnabled());
    EXPECT_EQ(h->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_NE(h->contextMenuPolicy(), Qt::CustomContextMenu);

    // The second call works on the same view, so it also shows that options switched off earlier
    // are switched on again.
    SettingsStore::remove(admin); // every option defaults to on
    ApplyTableOptions(&view);
    EXPECT_TRUE(h->sectionsMovable());
    EXPECT_TRUE(view.isSortingEnabled());
    EXPECT_EQ(h->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(h->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(FormsRoutines, PropertyStoreKeepsControlsUnderTheWindowsKey)
{
    // Drops values of an earlier run, so the string read below can only come from this store().
    SettingsStore::remove(QStringLiteral("frmPferdeSortOptionen"));
    QCheckBox box;
    box.setObjectName(QStringLiteral("chbErsatzpferde"));
    box.setChecked(true);
    QWidget window;
    window.setObjectName(QStringLiteral("frmPferdeSortOptionen"));
    window.resize(321, 123);
    PropertyStore store;
    // Only the last part of this path shows up as the settings key; the value name is built from
    // object name and property, here "chbErsatzpferde.checked".
    store.setStorageName(QStringLiteral("\\Software\\Dorlan Software\\NUVIK 9.x\\frmPferdeSortOptionen"));
    store.add(&box, "checked");
    store.add(&window, "size");
    store.store();
    EXPECT_EQ(SettingsStore::readString(QStringLiteral("frmPferdeSortOptionen"),
                                        QStringLiteral("chbErsatzpferde.checked")),
              QStringLiteral("true"));
    // Both values are moved away from what was stored, so restore() has something to bring back.
    box.setChecked(false);
    window.resize(10, 10);
    store.restore();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(window.size(), QSize(321, 123));
}

// A window that asks for the host where none was installed would do its work and tell no one;
// it fails at once instead, saying what is missing.
TEST(FormsHost, AskingWithoutAnInstalledHostFailsAtOnce)
{
    FormsHost* previous = FormsHost::install(nullptr);
    try {
        FormsHost::current().SetDatenSindNeu(true);
        ADD_FAILURE() << "the host was asked for without one installed";
    }
    catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("no host is installed"), std::string::npos) << e.what();
    }
    NullFormsHost host;
    FormsHost::install(&host);
    EXPECT_EQ(&FormsHost::current(), &host);
    // Put back before the local host goes out of scope, or the installed pointer would outlive its
    // object.
    FormsHost::install(previous);
}

#include "FormsRoutinesTest.moc"

TEST(FormsRoutines, VirtualKeyToCharGivesTheKeysText)
{
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a"},     {Qt::Key_A, Qt::ShiftModifier, "A"},
        {Qt::Key_5, Qt::NoModifier, "5"},     {Qt::Key_Comma, Qt::NoModifier, ","},
        {Qt::Key_Space, Qt::NoModifier, " "}, {Qt::Key_F1, Qt::NoModifier, ""},
        {Qt::Key_Left, Qt::NoModifier, ""},   {Qt::Key_Shift, Qt::ShiftModifier, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyToChar(c.key, c.mods), QString::fromLatin1(c.text)) << c.key;
    // Kept out of the table because its texts pass through fromLatin1, which would turn the two
    // UTF-8 bytes of this letter into two characters.
    EXPECT_EQ(VirtualKeyToChar(Qt::Key_Adiaeresis, Qt::NoModifier), QStringLiteral("ä"));
}
