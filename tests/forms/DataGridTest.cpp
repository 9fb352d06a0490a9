/*
 * Tests the grid's helper logic on plain values, then a DataGrid working on a small table of
 * horses held in memory. Each grid test opens a fresh record set, puts a grid on it and drives one
 * side or the other: the grid by filters, sorting, groups, keys and menu actions, the set by
 * edits, refreshes and reopening. The results are read from the view's model. That model is the
 * sorting and filtering proxy until groups or details add rows that are not records, so view rows
 * have to be mapped to the set's rows with sourceRowOf. Grid and set share one current record, and
 * moving either moves the other.
 */
#include "forms/DataGrid.h"
#include "MemorySource.h"
#include "common/SettingsStore.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The horses (Amadeus RV Ost 12, Bella RV West 9, Cäsar RV Ost 15) open in a set.
struct Horses {
    // The members are built in this order and destroyed in reverse: the source takes the database
    // and the set takes the source's address, so the declarations must not be reordered.
    std::shared_ptr<MemoryDatabase> db = HorseDatabase();
    MemorySource tx{db};
    RecordSet set{&tx};
    Horses()
    {
        tx.startTransaction();
        set.setSql(QStringLiteral("select * from PFERDE"));
        // The table and its key are named because the tests also insert, edit and post through
        // this set, not just read it.
        set.setUpdatingTable(QStringLiteral("PFERDE"));
        set.setKeyFields(QStringLiteral("ID"));
        set.open();
    }
};

// Gives the first column's text or the horse's name for each view row, in view order. sourceRowOf
// returns a negative number for a row that is no record, and such a row contributes its trimmed
// text, for a group header its caption. For a record the name is read from the set by field, so
// the result does not depend on which column the view shows it in.
QStringList shownNames(const DataGrid& grid)
{
    QStringList names;
    const QAbstractItemModel* m = grid.view()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const int row = grid.sourceRowOf(r);
        names << (row < 0 ? m->index(r, 0).data().toString().trimmed()
                          : grid.recordSet()
                                ->valueAt(row, grid.recordSet()->fieldIndex(QStringLiteral("NAME")))
                                .toString());
    }
    return names;
}

// Sets the current index together with the selection, because the set follows the view's current
// row. The row number counts headers, footers and opened details too, so it is not a record
// number.
void selectViewRow(DataGrid& grid, int viewRow)
{
    grid.view()->selectionModel()->setCurrentIndex(grid.view()->model()->index(viewRow, 1),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
}
} // namespace

// A filter has to match the whole text, with case ignored: "RV" fails on "RV Ost" while "RV*"
// passes. The star stands for a run of characters and the question mark for one. Everything else
// is literal, so the dot in "a.b" does not match the x of "axb" and the brackets in "(x)*" need no
// escaping.
TEST(GridLogic, FilterValuesMatchTextsAndWildcards)
{
    struct Case {
        const char* filter;
        const char* text;
        bool matches;
    } cases[] = {{"RV Ost", "RV Ost", true},  {"rv ost", "RV Ost", true}, {"RV", "RV Ost", false},
                 {"RV*", "RV Ost", true},     {"*ost", "RV Ost", true},   {"R? Ost", "RV Ost", true},
                 {"*West*", "RV Ost", false}, {"a.b", "axb", false},      {"(x)*", "(x) y", true}};
    for (const Case& c : cases)
        EXPECT_EQ(GridFilterMatches(QString::fromUtf8(c.filter), QString::fromUtf8(c.text)), c.matches)
            << c.filter << " / " << c.text;
}

TEST(GridLogic, SummariesSkipNullsAndCompareValues)
{
    using K = GridSummary::Kind;
    // The null must drop out of the average's divisor as well as out of the count: 12 + 9 + 15.5 =
    // 36.5 over 3 values, about 12.17, and not over 4.
    const QVariantList numbers{12, QVariant(), 9, 15.5};
    EXPECT_EQ(GridSummary::compute(K::Count, numbers).toInt(), 3);
    EXPECT_DOUBLE_EQ(GridSummary::compute(K::Sum, numbers).toDouble(), 36.5);
    EXPECT_DOUBLE_EQ(GridSummary::compute(K::Average, numbers).toDouble(), 36.5 / 3);
    EXPECT_EQ(GridSummary::compute(K::Min, numbers).toInt(), 9);
    EXPECT_DOUBLE_EQ(GridSummary::compute(K::Max, numbers).toDouble(), 15.5);
    // Numbers compare as numbers, texts as texts; nothing to sum gives no value.
    EXPECT_EQ(GridSummary::compute(K::Max, {2, 10}).toInt(), 10);
    EXPECT_EQ(GridSummary::compute(K::Min, {QStringLiteral("Bella"), QStringLiteral("Amadeus")}).toString(),
              QStringLiteral("Amadeus"));
    EXPECT_TRUE(GridSummary::compute(K::Sum, {QVariant(), QVariant()}).isNull());
    EXPECT_EQ(GridSummary::compute(K::Count, {}).toInt(), 0);
    // Each kind must survive the trip through its name and back, and a text that names no kind
    // gives None.
    for (K k : {K::Count, K::Sum, K::Min, K::Max, K::Average})
        EXPECT_EQ(GridSummary::fromName(GridSummary::name(k)), k);
    EXPECT_EQ(GridSummary::fromName(QStringLiteral("Unsinn")), K::None);
}

// Names as a German office reads them: umlauts with their vowel, case aside, NULL first.
TEST(GridLogic, TextsSortInGermanOrder)
{
    // The neighbours pin the rules: "Müller" stands before "Muster" because ü counts as u and l
    // comes before s, and "Schäfer" before "Schneider" because ä counts as a. A comparison by
    // character code would put both umlauts behind, and would put "apfel" after the capitals.
    const QStringList sorted{
        QStringLiteral("apfel"),    QStringLiteral("Müller"),  QStringLiteral("Muster"),
        QStringLiteral("Öztürk"),   QStringLiteral("Schäfer"), QStringLiteral("Schneider"),
        QStringLiteral("Schröder"), QStringLiteral("Weber"),   QStringLiteral("Zander")};
    // The names are added from last to first, so the expected order can only come from the sort.
    QVariantList values{QVariant()};
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        values << QVariant(*it);
    std::stable_sort(values.begin(), values.end(), GridValueLess);
    EXPECT_TRUE(values.first().isNull());
    QStringList shown;
    // Starts at 1 because the null has taken the first place.
    for (qsizetype i = 1; i < values.size(); ++i)
        shown << values[i].toString();
    EXPECT_EQ(shown, sorted);
    // Spellings that differ only in case are equal, so neither is less than the other. Answering
    // true both ways would break the strict ordering std::stable_sort relies on.
    EXPECT_FALSE(GridValueLess(QStringLiteral("müller"), QStringLiteral("Müller")));
    EXPECT_FALSE(GridValueLess(QStringLiteral("Müller"), QStringLiteral("müller")));
    // As texts "10" would come before "2".
    EXPECT_TRUE(GridValueLess(2, 10));
}

TEST(DataGrid, AFilterNarrowsRowsCountAndSummariesButKeepsARowBeingInserted)
{
    Horses h;
    DataGrid grid(&h.set);
    // Without a filter the sum covers all three horses, 12 + 9 + 15 = 36. The filter on the club
    // below leaves out Bella's 9, which gives 27.
    grid.setSummary(QStringLiteral("AGE"), GridSummary::Kind::Sum);
    EXPECT_EQ(grid.summaryText(QStringLiteral("AGE")), QStringLiteral("36"));
    grid.setFilter(QStringLiteral("VEREIN"), QStringLiteral("rv ost"));
    EXPECT_EQ(grid.view()->model()->rowCount(), 2);
    EXPECT_EQ(grid.summaryText(QStringLiteral("AGE")), QStringLiteral("27"));
    EXPECT_TRUE(grid.footerText().startsWith(QStringLiteral("2 Einträge")));
    EXPECT_TRUE(grid.footerText().contains(QStringLiteral("Summe")));
    EXPECT_TRUE(grid.footerText().endsWith(QStringLiteral(": 27")));
    // A second summary on the same column replaces the first: the average of 12 and 15 is now
    // shown, with a decimal comma.
    grid.setSummary(QStringLiteral("AGE"), GridSummary::Kind::Average);
    EXPECT_EQ(grid.summaryText(QStringLiteral("AGE")), QStringLiteral("13,5"));

    // The row being inserted shows although its club does not match, so it can be typed in.
    h.set.insert();
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
    // The new row must also be the view's current one, mapped back to the set's own row number,
    // and not merely be visible.
    EXPECT_EQ(grid.sourceRowOf(grid.view()->currentIndex().row()), h.set.recNo());
    h.set.cancel();
    EXPECT_EQ(grid.view()->model()->rowCount(), 2);

    // An empty pattern removes the column's filter entirely; it does not look for empty texts.
    grid.setFilter(QStringLiteral("VEREIN"), QString());
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
    EXPECT_TRUE(grid.filters().isEmpty());
}

// Sorted by club and, within a club, by age: the order holds when the rows are read again; a
// click on another head sorts by that column alone, and the club's sort brings the ages back.
TEST(DataGrid, ASortByFieldsInTurnHoldsWhenTheRowsAreReadAgain)
{
    Horses h;
    // Written straight into the table behind the set, so the set has to be closed and opened to
    // read it. With his usual 12 Amadeus would stand before Cäsar by age as well as by name; at 20
    // he comes after Cäsar's 15, and the age order can be told from the others.
    h.db->tables[QStringLiteral("PFERDE")].rows[0][4] = 20; // Amadeus older than Cäsar
    h.set.close();
    h.set.open();
    DataGrid grid(&h.set);
    grid.sortBy(QStringList{QStringLiteral("VEREIN"), QStringLiteral("AGE")});
    const QStringList byClubAndAge{QStringLiteral("Cäsar"), QStringLiteral("Amadeus"),
                                   QStringLiteral("Bella")};
    EXPECT_EQ(shownNames(grid), byClubAndAge);
    // The rows are read again in two ways, by a refresh of the open set and by closing and opening
    // it, and neither may lose the sort.
    h.set.refresh();
    EXPECT_EQ(shownNames(grid), byClubAndAge);
    h.set.close();
    h.set.open();
    EXPECT_EQ(shownNames(grid), byClubAndAge);
    grid.sortBy(QStringLiteral("NAME"), true);
    EXPECT_EQ(shownNames(grid),
              (QStringList{QStringLiteral("Cäsar"), QStringLiteral("Bella"), QStringLiteral("Amadeus")}));
    grid.sortBy(QStringLiteral("VEREIN"));
    EXPECT_EQ(shownNames(grid), byClubAndAge);
}

// The view has five rows: header RV Ost, Amadeus, Cäsar, header RV West, Bella. Bella is record 1
// of the set but view row 4, which is why selection and movement are checked in both directions.
TEST(DataGrid, GroupsShowHeaderRowsAndAChildSelectsItsRecord)
{
    Horses h;
    DataGrid grid(&h.set);
    grid.setGroupFields({QStringLiteral("VEREIN")});
    const QStringList shown = shownNames(grid);
    ASSERT_EQ(shown.size(), 5);
    // Just the end is compared, so the test does not depend on what the header shows before the
    // group's value.
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("RV Ost (2 Einträge)"))) << shown[0].toStdString();
    EXPECT_EQ(shown.mid(1, 2), (QStringList{QStringLiteral("Amadeus"), QStringLiteral("Cäsar")}));
    EXPECT_TRUE(shown[3].endsWith(QStringLiteral("RV West (1 Eintrag)")));
    EXPECT_EQ(shown[4], QStringLiteral("Bella"));
    EXPECT_EQ(grid.view()->columnSpan(0, 0), grid.view()->model()->columnCount());

    selectViewRow(grid, 4);
    EXPECT_EQ(h.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));
    selectViewRow(grid, 0); // a group row leaves the set where it is
    EXPECT_EQ(h.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));
    // Record numbers start at 0, so this is Cäsar. He stands in view row 2 as well, since the
    // header above him takes the place that Bella has in the set.
    h.set.moveTo(2);
    EXPECT_EQ(grid.view()->currentIndex().row(), 2);

    // Sorting orders the rows inside their groups; an edited group value moves the row.
    grid.sortBy(QStringLiteral("AGE"), true);
    EXPECT_EQ(shownNames(grid).mid(1, 2), (QStringList{QStringLiteral("Cäsar"), QStringLiteral("Amadeus")}));
    // Bella joins RV Ost, and her old group disappears with its header: one header and three
    // horses make 4 rows. The view's current row must move along with her.
    h.set.moveTo(1);
    h.set.edit();
    h.set.setValue(QStringLiteral("VEREIN"), QStringLiteral("RV Ost"));
    h.set.post();
    EXPECT_EQ(shownNames(grid).size(), 4);
    EXPECT_EQ(grid.sourceRowOf(grid.view()->currentIndex().row()), 1)
        << shownNames(grid).join(QLatin1Char('|')).toStdString() << " " << grid.view()->currentIndex().row()
        << " " << h.set.recNo();
    // The report holds the set's records without the group header, so it has 3 rows and not 4.
    EXPECT_EQ(grid.reportData().rows.size(), 3);

    // Two levels; folding the outer group hides its subgroups too, and opens them again.
    grid.setGroupFields({QStringLiteral("VEREIN"), QStringLiteral("ERSATZ")});
    // All horses are in RV Ost by now, and ERSATZ splits them: club header, subgroup header,
    // Cäsar, Amadeus, subgroup header, Bella.
    EXPECT_EQ(shownNames(grid).size(), 6);
    // groupEnd gives the row after the group's last one. The club at row 0 reaches to the end at
    // 6, and the subgroup at row 1 covers rows 2 and 3 and so ends at 4.
    EXPECT_EQ(grid.groups()->groupEnd(0), 6);
    EXPECT_EQ(grid.groups()->groupEnd(1), 4);
    grid.toggleGroup(0);
    for (int r = 1; r < 6; ++r)
        EXPECT_TRUE(grid.view()->isRowHidden(r)) << r;
    grid.toggleGroup(0);
    EXPECT_FALSE(grid.view()->isRowHidden(5));
    grid.setGroupFields({});
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
    // With no groups and no details left, the view goes back to the proxy itself.
    EXPECT_EQ(grid.view()->model(), grid.proxy());
}

TEST(DataGrid, GroupFootersFollowTheirGroupAndDetailRowsOpenWithThePlusSign)
{
    Horses h;
    DataGrid grid(&h.set);
    grid.setGroupFields({QStringLiteral("VEREIN")});
    // The callback is asked per field with the group's rows, given as row numbers of the set. An
    // empty value leaves the cell blank. It captures the horses by reference, which works because
    // they are declared before the grid and so outlive it.
    grid.setGroupFooter([&h](const QString& field, const QList<int>& rows) -> QVariant {
        if (field != QLatin1String("AGE"))
            return {};
        int sum = 0;
        for (int r : rows)
            sum += h.set.valueAt(r, h.set.fieldIndex(QStringLiteral("AGE"))).toInt();
        return sum;
    });
    // Only Cäsar has details.
    grid.setRowDetails([&h](int row) {
        QList<QMap<QString, QVariant>> rows;
        if (h.set.valueAt(row, h.set.fieldIndex(QStringLiteral("NAME"))).toString() ==
            QStringLiteral("Cäsar"))
            rows << QMap<QString, QVariant>{{QStringLiteral("NAME"), QStringLiteral("Sattel")}}
                 << QMap<QString, QVariant>{{QStringLiteral("NAME"), QStringLiteral("Decke")},
                                            {QStringLiteral("AGE"), 3}};
        return rows;
    });
    // Fetched only after groups and details are set, since they change which model the view has.
    // The pointer serves to the end because the open details keep this model in place when the
    // groups are removed.
    const QAbstractItemModel* m = grid.view()->model();
    const int age = h.set.fieldIndex(QStringLiteral("AGE"));
    // Header, Amadeus, Cäsar, footer 27; header, Bella, footer 9.
    ASSERT_EQ(m->rowCount(), 7);
    EXPECT_TRUE(grid.groups()->isFooterRow(3));
    EXPECT_EQ(m->index(3, age).data().toInt(), 27);
    EXPECT_EQ(m->index(6, age).data().toInt(), 9);
    EXPECT_EQ(grid.sourceRowOf(3), -1);
    EXPECT_EQ(grid.reportData().rows.size(), 3); // neither footers nor details are rows of the set
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), QStringLiteral("+"));
    EXPECT_FALSE(m->headerData(1, Qt::Vertical).isValid());

    // "+" on a row without details does nothing; on Cäsar it opens two rows under it.
    selectViewRow(grid, 1);
    QTest::keyClick(grid.view(), Qt::Key_Plus);
    EXPECT_EQ(m->rowCount(), 7);
    selectViewRow(grid, 2);
    QTest::keyClick(grid.view(), Qt::Key_Plus);
    ASSERT_EQ(m->rowCount(), 9);
    const int name = h.set.fieldIndex(QStringLiteral("NAME"));
    EXPECT_EQ(m->index(3, name).data().toString(), QStringLiteral("Sattel"));
    EXPECT_EQ(m->index(4, name).data().toString(), QStringLiteral("Decke"));
    // Decke's 3 stands in the AGE column on purpose: if details were summed, the footer below
    // would show 30 instead of 27.
    EXPECT_EQ(m->index(4, age).data().toInt(), 3);
    EXPECT_TRUE(grid.groups()->isDetailRow(3));
    EXPECT_EQ(m->index(5, age).data().toInt(), 27); // the footer sums the club's horses only
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), QStringLiteral("-"));
    EXPECT_EQ(h.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Cäsar"));
    // Folding the club hides its details and its footer; the other club stays.
    EXPECT_EQ(grid.groups()->groupEnd(0), 6);
    grid.toggleGroup(0);
    for (int r = 1; r < 6; ++r)
        EXPECT_TRUE(grid.view()->isRowHidden(r)) << r;
    // Row 6 is the header of RV West, the first row after the folded group.
    EXPECT_FALSE(grid.view()->isRowHidden(6));
    grid.toggleGroup(0);

    // The details stay open when the rows are read again, and "-" closes them; a click on the
    // row's header opens them too.
    h.set.refresh();
    EXPECT_EQ(m->rowCount(), 9);
    selectViewRow(grid, 2);
    QTest::keyClick(grid.view(), Qt::Key_Minus);
    EXPECT_EQ(m->rowCount(), 7);
    // The signal is sent directly in place of a mouse click on the row's header.
    emit grid.view()->verticalHeader()->sectionClicked(2);
    EXPECT_EQ(m->rowCount(), 9);

    // Without groups the details remain, the footers go.
    grid.setGroupFields({});
    EXPECT_EQ(grid.view()->model(), grid.groups());
    // Three horses and Cäsar's two details make 5 rows. In the set's order Cäsar is row 2, so his
    // first detail is row 3.
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(grid.view()->model()->index(3, name).data().toString(), QStringLiteral("Sattel"));
}

TEST(DataGrid, LayoutKeepsGroupingFilterAndSummaries)
{
    const QString key = QStringLiteral("GridTest/view");
    // Settings outlast a test run, so the key is cleared before and after.
    SettingsStore::remove(key);
    Horses h;
    {
        // The first grid is gone before the second is built, so what the second one shows can come
        // only from the store.
        DataGrid grid(&h.set);
        grid.setFilter(QStringLiteral("NAME"), QStringLiteral("*a*"));
        grid.setSummary(QStringLiteral("AGE"), GridSummary::Kind::Max);
        grid.setSummary(QStringLiteral("NAME"), GridSummary::Kind::Count);
        grid.setGroupFields({QStringLiteral("VEREIN")});
        grid.storeLayout(key);
    }
    DataGrid restored(&h.set);
    ASSERT_TRUE(restored.restoreLayout(key));
    EXPECT_EQ(restored.groupFields(), QStringList{QStringLiteral("VEREIN")});
    EXPECT_EQ(restored.filters().value(QStringLiteral("NAME")), QStringLiteral("*a*"));
    EXPECT_EQ(restored.summaries().size(), 2);
    EXPECT_EQ(restored.summaryText(QStringLiteral("AGE")), QStringLiteral("15"));
    EXPECT_EQ(restored.summaryText(QStringLiteral("NAME")), QStringLiteral("3"));
    // "*a*" matches all three names, so there are two headers and three horses.
    EXPECT_EQ(restored.view()->model()->rowCount(), 5);

    // A layout stored before grids kept these still loads, and the grid stays flat.
    SettingsStore::remove(key);
    SettingsStore::writeString(key, QStringLiteral("Spalten"), QStringLiteral("NAME,120,1"));
    // The restored grid still works on the same set with its filter and groups. They belong to
    // that grid, so none of them shows up in this one.
    DataGrid old(&h.set);
    ASSERT_TRUE(old.restoreLayout(key));
    EXPECT_TRUE(old.groupFields().isEmpty());
    EXPECT_TRUE(old.filters().isEmpty());
    EXPECT_TRUE(old.summaries().isEmpty());
    EXPECT_EQ(old.view()->horizontalHeader()->sectionSize(old.model()->columnOf(QStringLiteral("NAME"))),
              120);
    SettingsStore::remove(key);
}

TEST(DataGrid, TheFootersMenuFiltersGroupsAndSummarisesTheCurrentColumn)
{
    Horses h;
    DataGrid grid(&h.set);
    const int club = grid.model()->columnOf(QStringLiteral("VEREIN"));
    grid.view()->setCurrentIndex(grid.view()->model()->index(1, club)); // Bella, RV West
    // Finds a menu entry by its text and triggers it, or returns false when there is none. The
    // menu is built anew for each call because its entries depend on the current cell and on the
    // filters and groups in force. Without a submenu name the beginning of the text is enough;
    // inside a submenu the whole text must match.
    auto trigger = [&grid](const QString& text, const QString& sub = {}) {
        QMenu menu;
        grid.addLayoutActions(&menu);
        for (QAction* a : menu.actions()) {
            if (!sub.isEmpty() && a->menu() && a->text().startsWith(sub)) {
                for (QAction* s : a->menu()->actions()) {
                    // The comma runs the action first and then returns true, all while the menu
                    // that holds it still exists.
                    if (s->text() == text)
                        return s->trigger(), true;
                }
            }
            if (sub.isEmpty() && a->text().startsWith(text))
                return a->trigger(), true;
        }
        return false;
    };
    ASSERT_TRUE(trigger(QStringLiteral("Nur \"RV West\" zeigen")));
    EXPECT_EQ(grid.view()->model()->rowCount(), 1);
    ASSERT_TRUE(trigger(QStringLiteral("Anzahl"), QStringLiteral("Zusammenfassung")));
    EXPECT_EQ(grid.summaryKind(QStringLiteral("VEREIN")), GridSummary::Kind::Count);
    ASSERT_TRUE(trigger(QStringLiteral("Alle Filter aufheben")));
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
    ASSERT_TRUE(trigger(QStringLiteral("Nach ")));
    EXPECT_EQ(grid.groupFields(), QStringList{QStringLiteral("VEREIN")});
    ASSERT_TRUE(trigger(QStringLiteral("Gruppierung aufheben")));
    EXPECT_TRUE(grid.groupFields().isEmpty());
}
