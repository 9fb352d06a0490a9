/*
 * Gives form fields their typing rules and lays out label and editor rows in a grid. Both rules
 * are slots with the field as context object, so they end with it.
 */
#include "windows/administration/TeilnehmerFelder.h"

#include "administration/Eingabehilfen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace TeilnehmerFelder {

int keyCode(const QKeyEvent* e)
{
    // A lower-case "a" gives 97 by its text, where key() would give 65 for either case; keys
    // without a single character, such as the arrows, fall back to key().
    const QString t = e->text();
    return t.size() == 1 ? t.at(0).unicode() : e->key();
}

void grossAnfangBeimTippen(QLineEdit* ed, const bool& option)
{
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed, &option] {
        const QString upper = Eingabehilfen::GrossAnfang(ed->text(), option);
        if (upper != ed->text()) {
            // setText puts the cursor at the end, which would disturb typing in the middle.
            const int pos = ed->cursorPosition();
            ed->setText(upper);
            ed->setCursorPosition(pos);
        }
    });
}

void jahrgangBeimVerlassen(QLineEdit* ed, const bool& option)
{
    ed->setMaxLength(4);
    QObject::connect(ed, &QLineEdit::editingFinished, ed, [ed, &option] {
        const QString full = Eingabehilfen::Jahrgang(ed->text(), option);
        if (full != ed->text())
            ed->setText(full);
    });
}

QWidget* labelled(QGridLayout* grid, int row, const QString& label, QWidget* editor, QWidget* extra)
{
    grid->addWidget(new QLabel(label), row, 0);
    if (extra) {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(editor, 1);
        box->addWidget(extra);
        grid->addLayout(box, row, 1);
    }
    else
        grid->addWidget(editor, row, 1);
    return editor;
}

} // namespace TeilnehmerFelder
