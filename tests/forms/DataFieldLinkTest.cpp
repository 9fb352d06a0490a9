#include "forms/DataFieldLink.h"
#include "MemorySource.h"
#include "TestHost.h"
#include "common/MessageUi.h"
#include "forms/RecordSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct Editor {
    MemorySource tx;
    RecordSet set{&tx};
    QLineEdit name;
    QLineEdit age;
    QCheckBox ersatz;
    explicit Editor(std::shared_ptr<MemoryDatabase> db) : tx(std::move(db))
    {
        tx.startTransaction();
        set.setSql(QStringLiteral("select * from PFERDE"));
        set.setUpdatingTable(QStringLiteral("PFERDE"));
        set.setKeyFields(QStringLiteral("ID"));
        set.setLockMode(RecordSet::LockMode::Immediate);
        set.open();
        new DataFieldLink(&set, QStringLiteral("NAME"), &name);
        new DataFieldLink(&set, QStringLiteral("AGE"), &age);
        new DataFieldLink(&set, QStringLiteral("ERSATZ"), &ersatz);
    }
};
} // namespace

TEST(DataFieldLink, TypingStartsTheEditAndLeavingStoresTheValue)
{
    auto db = HorseDatabase();
    ScriptedMessageUi ui;
    Editor e(db);
    EXPECT_EQ(e.name.text(), QStringLiteral("Amadeus"));
    EXPECT_FALSE(e.ersatz.isChecked());
    QTest::keyClick(&e.name, Qt::Key_X);
    EXPECT_EQ(e.set.state(), RecordSet::State::Edit);
    emit e.name.editingFinished();
    EXPECT_EQ(e.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Amadeusx"));
    e.ersatz.setChecked(true);
    EXPECT_EQ(e.set.value(QStringLiteral("ERSATZ")).toString(), QStringLiteral("1"));

    // A text the field cannot take is refused with its message and nothing is stored.
    e.age.setText(QString());
    QTest::keyClicks(&e.age, QStringLiteral("zwoelf"));
    emit e.age.editingFinished();
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(e.set.value(QStringLiteral("AGE")).toInt(), 12);

    // Posting with the refused text still in the editor refuses it again and posts nothing;
    // the corrected text goes in with the post, without the editor being left.
    EXPECT_THROW(e.set.post(), AbortOperation);
    EXPECT_EQ(ui.asked.size(), 2);
    EXPECT_EQ(e.set.state(), RecordSet::State::Edit);
    e.age.clear();
    QTest::keyClicks(&e.age, QStringLiteral("13"));
    e.set.post();
    EXPECT_EQ(e.set.value(QStringLiteral("AGE")).toInt(), 13);
    e.set.next();
    EXPECT_EQ(e.name.text(), QStringLiteral("Bella"));
    EXPECT_TRUE(e.ersatz.isChecked());
}

TEST(DataFieldLink, ALockedRowRefusesTheFirstKeyStroke)
{
    auto db = HorseDatabase();
    TestHost host(db);
    ScriptedMessageUi ui;
    Editor first(db);
    Editor second(db);
    second.set.events.onError = [](const DatabaseError& err, RecordSet::Operation) {
        FormsHost::current().FBFehlerBehandlung(err, true);
        return RecordSet::ErrorAction::Abort;
    };
    first.set.edit();
    QTest::keyClick(&second.name, Qt::Key_Y);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("Dieser Datensatz ist in einem anderen Fenster")));
    EXPECT_EQ(second.name.text(), QStringLiteral("Amadeus"));
    EXPECT_EQ(second.set.state(), RecordSet::State::Browse);
}

TEST(DataFieldLink, FillingOrEmptyingAComboBoxsListLeavesTheRecordAsItIs)
{
    auto db = HorseDatabase();
    ScriptedMessageUi ui;
    MemorySource tx(db);
    tx.startTransaction();
    RecordSet set(&tx);
    set.setSql(QStringLiteral("select * from PFERDE"));
    set.setUpdatingTable(QStringLiteral("PFERDE"));
    set.setKeyFields(QStringLiteral("ID"));
    set.open();
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable ? "editable" : "a list only");
        QComboBox verein;
        verein.setEditable(editable);
        new DataFieldLink(&set, QStringLiteral("VEREIN"), &verein);
        // A box that only chooses from its list cannot show a value its list lacks.
        EXPECT_EQ(verein.currentText(), editable ? QStringLiteral("RV Ost") : QString());
        // The list is filled after the row is shown, and filled again: the box would jump to its
        // first item.
        verein.addItems({QStringLiteral("RV Süd"), QStringLiteral("RV Ost")});
        verein.clear();
        verein.addItem(QStringLiteral("RV Nord"));
        EXPECT_EQ(set.state(), RecordSet::State::Browse);
        EXPECT_EQ(set.value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Ost"));
        EXPECT_EQ(verein.currentText(), editable ? QStringLiteral("RV Ost") : QString());
        // A choice of the user's still goes in.
        verein.addItem(QStringLiteral("RV Ost"));
        verein.setCurrentIndex(0);
        EXPECT_EQ(set.value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Nord"));
        set.cancel();
    }
    EXPECT_TRUE(ui.asked.isEmpty());
}
