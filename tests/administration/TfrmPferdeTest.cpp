/*
 * Opens the horse list window over a test database and checks what its grid displays: title,
 * headers, selected cells and footer. The window's constructor takes no arguments, so the fixture
 * is built first, and it is destroyed last, after the window.
 */
#include "windows/administration/TfrmPferde.h"
#include "TestHost.h"
#include "common/MessageUi.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {
struct Fixture {
    TestHost host{HorseDatabase()};
    ScriptedMessageUi ui;
    QString cell(const TfrmPferde& dlg, int row, int column) const
    {
        // Reads through the view's own model, so row and column count as displayed, from zero, and
        // the text is the display role's.
        const QAbstractItemModel* m = dlg.grd()->view()->model();
        return m->index(row, column).data().toString();
    }
};
} // namespace

TEST(TfrmPferde, GridShowsTheHorsesSortedByNameWithTheirLabelsAndFooter)
{
    Fixture f;
    TfrmPferde dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pferdeliste"));
    EXPECT_EQ(dlg.Job, 62);
    const QAbstractItemModel* m = dlg.grd()->view()->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Kopfnr."), QStringLiteral("Name"),
                                    QStringLiteral("Eintragungsnr."), QStringLiteral("Verein"),
                                    QStringLiteral("Landesverband"), QStringLiteral("Besitzer"),
                                    QStringLiteral("Alter"), QStringLiteral("Geschlecht"),
                                    QStringLiteral("Farbe"), QStringLiteral("Ersatz")}));
    // Columns follow the header order above: 0 is Kopfnr., compared as text with its leading
    // zeros, 1 is Name and 9 is Ersatz, shown as Ja or Nein.
    EXPECT_EQ(f.cell(dlg, 0, 1), QStringLiteral("Amadeus"));
    EXPECT_EQ(f.cell(dlg, 0, 0), QStringLiteral("003"));
    EXPECT_EQ(f.cell(dlg, 1, 9), QStringLiteral("Ja"));
    EXPECT_EQ(f.cell(dlg, 2, 9), QStringLiteral("Nein"));
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("3 Einträge"));
}
