#include "forms/SharedStyles.h"

#include <QPalette>
#include <QTableView>

SharedStyles::SharedStyles()
{
    cxStyleGestrichen = QFont(QStringLiteral("Tahoma"), 8);
    cxStyleGestrichen.setStrikeOut(true);
    cxStyleInaktiv = QFont(QStringLiteral("Segoe UI"), 9);
    cxStyleInaktiv.setItalic(true);
}

SharedStyles& SharedStyles::instance()
{
    static SharedStyles styles;
    return styles;
}

void SharedStyles::ApplyOddRows(QTableView* view) const
{
    // Qt counts rows from 0, so its "alternate" rows are the system's odd rows (1, 3, ...
    // counted from 0 are the second, fourth ... of the user's count, the way the grid pack
    // styled them).
    // Without a colour of their own ("Tabellen zweifarbig" off) odd rows look like the others.
    QPalette p = view->palette();
    p.setColor(QPalette::AlternateBase,
               cxStyleUngerade.isValid() ? cxStyleUngerade : p.color(QPalette::Base));
    view->setPalette(p);
    view->setAlternatingRowColors(cxStyleUngerade.isValid());
}
