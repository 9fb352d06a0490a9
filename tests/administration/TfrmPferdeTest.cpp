#include "TfrmPferde.h"
#include "DataGrid.h"
#include "MessageUi.h"
#include "RecordSet.h"
#include "TestHost.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {
struct Fixture {
    TestHost host{HorseDatabase()};
    ScriptedMessageUi ui;
    QString cell(const TfrmPferde& dlg, int row, int column) const
    {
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
    EXPECT_EQ(f.cell(dlg, 0, 1), QStringLiteral("Amadeus"));
    EXPECT_EQ(f.cell(dlg, 0, 0), QStringLiteral("003"));
    EXPECT_EQ(f.cell(dlg, 1, 9), QStringLiteral("Ja"));
    EXPECT_EQ(f.cell(dlg, 2, 9), QStringLiteral("Nein"));
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("3 Einträge"));
}

TEST(TfrmPferde, TheFirstHorseOfAnEmptyListGetsHeadNumberOneAndDE)
{
    Fixture f;
    f.host.db->tables[QStringLiteral("PFERDE")].rows.clear();
    TfrmPferde dlg;
    dlg.Verein = QStringLiteral("RV Nord");
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("0 Einträge"));
    dlg.miEinfuegen()->trigger();
    RecordSet* q = dlg.qry();
    EXPECT_EQ(q->state(), RecordSet::State::Insert);
    EXPECT_EQ(q->value(QStringLiteral("KOPFNUMMER")).toInt(), 1);
    EXPECT_EQ(q->value(QStringLiteral("FN_NUMMER")).toString(), QStringLiteral("DE"));
    EXPECT_EQ(q->value(QStringLiteral("ERSATZ")).toString(), QStringLiteral("0"));
    EXPECT_EQ(q->value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Nord"));
    q->setValue(QStringLiteral("NAME"), QStringLiteral("Zorro"));
    dlg.btnOK()->click(); // "&Speichern"
    EXPECT_EQ(q->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.ID, q->value(QStringLiteral("ID")).toLongLong());
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("1 Eintrag"));

    // The next one follows the highest head number.
    dlg.miEinfuegen()->trigger();
    EXPECT_EQ(q->value(QStringLiteral("KOPFNUMMER")).toInt(), 2);
    dlg.miAbbrechen()->trigger();
    EXPECT_EQ(q->value(QStringLiteral("NAME")).toString(), QStringLiteral("Zorro")); // back to the saved one
}

TEST(TfrmPferde, ARequiredFieldLeftEmptyIsNamedAndThePostWaits)
{
    Fixture f;
    TfrmPferde dlg;
    dlg.miEinfuegen()->trigger();
    dlg.qry()->setValue(QStringLiteral("ERSATZ"), QVariant());
    dlg.btnOK()->click();
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(f.ui.asked[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(f.ui.asked[0].text, QStringLiteral("Bitte füllen Sie das Feld \"Ersatz\" aus."));
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Insert);
    EXPECT_EQ(f.host.db->tables[QStringLiteral("PFERDE")].rows.size(), 3);
}
