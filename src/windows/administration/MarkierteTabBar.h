#pragma once

#include <QHash>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>

// A tab bar whose tabs can be marked: the participants window draws the competitions and
// championships a participant takes part in bold and orange. Each tab carries the id of its
// competition or championship as its data, so tabs are found by id, never by their text.
class MarkierteTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit MarkierteTabBar(QWidget* parent = nullptr);

    int addTabMitId(const QString& text, int id);
    int idAt(int index) const;
    int currentId() const { return idAt(currentIndex()); }
    // The tab of this id, -1 when there is none.
    int indexOfId(int id) const;
    void removeAllTabs();
    // Fills the bar with the competitions or championships of a kind; the tab that was current
    // stays current, otherwise the first.
    template <class Eintrag> void Fuellen(const QList<Eintrag>& eintraege, int art)
    {
        const int vorher = currentId();
        const QSignalBlocker block(this);
        removeAllTabs();
        for (const Eintrag& e : eintraege) {
            if (e.art == art)
                addTabMitId(e.caption, e.id);
        }
        const int index = indexOfId(vorher);
        setCurrentIndex(index >= 0 ? index : (count() > 0 ? 0 : -1));
    }

    void setMarkiert(int index, bool markiert);
    bool isMarkiert(int index) const { return m_markiert.contains(index); }
    void clearMarkierungen();
    // Marks exactly these tabs.
    void setMarkierungen(const QSet<int>& indexe);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize groesseMessen(int index) const;

    QSet<int> m_markiert;
    // Tab sizes by text: the bar lays out every tab again on each insert and removal, and
    // measuring a text is slow, so a bar of some hundred competitions would take a moment to
    // fill. Kept while font and style stay (tabs with an icon or buttons are measured each time).
    mutable QHash<QString, QSize> m_groessen;
    mutable Shape m_groessenForm = RoundedNorth;
};
