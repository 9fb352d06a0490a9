#pragma once

#include "forms/TfrmBasisFensterData3.h"
#include "windows/administration/TeilnehmerZeigen.h"

#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

class DataGrid;
class QPrinter;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

// "Bewertungsbogenvordruck": the entries of the competitions of one kind, grouped by
// competition, with a preview of the selected entry's judging sheet; the print command prints,
// for every selected entry, one page per judge position from the template the judging sheet
// names, and flags the entry as printed. Every committed change sends job 78.
class TfrmVordruck : public TfrmBasisFensterData3TabControl {
    Q_OBJECT
public:
    static const QString Caption;

    // teilnehmerZeigen: what a double click on an entry opens (nothing when empty).
    explicit TfrmVordruck(QWidget* parent = nullptr, bool startnrProPruefung = false,
                          TeilnehmerZeigen teilnehmerZeigen = {},
                          std::unique_ptr<QuerySource> transaction = {});
    ~TfrmVordruck() override;

    DataGrid* ActiveView() const;
    RecordSet* qryDruck() const { return m_qryDruck; }
    QTextBrowser* Vorschau() const { return m_vorschau; }
    QTimer& tiPreview() { return m_tiPreview; }
    int VorschauSeiten() const { return static_cast<int>(m_vorschauSeiten.size()); }
    int VorschauSeite() const { return m_vorschauSeite; }

    // Chooses the printer before a print run (the printer set-up dialog); false: nothing is
    // printed. Tests put a printer of their own here.
    std::function<bool(QPrinter&)> DruckerWahl;

    // The sheets of the current entry, one HTML page per judge position; raises when its sheet
    // names no usable template.
    QStringList SeitenDesEintrags();
    // Flips "Gemeldet" or "Gedruckt" of the current entry and saves it at once.
    void Umschalten(const QString& field);

    void ArtAnwenden() override;
    void DruckenAuf(Report::Device device) override;

protected:
    void qryAfterOpen() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataGrid* baueView(int art);
    void tiPreviewTimer();
    void VorschauZeigen();
    void Drucken(QPrinter& printer);
    QList<int> AusgewaehlteZeilen() const;

    bool m_startnrProPruefung;
    TeilnehmerZeigen m_teilnehmerZeigen;
    bool blDurchgangRelevant = false;
    RecordSet* m_qryDruck;
    std::array<DataGrid*, 3> m_views{};
    QStackedWidget* m_viewStack = nullptr;
    QTextBrowser* m_vorschau = nullptr;
    QTimer m_tiPreview;
    QStringList m_vorschauSeiten;
    int m_vorschauSeite = 0;
};
