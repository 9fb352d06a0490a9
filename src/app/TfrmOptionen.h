#pragma once

#include "app/Optionen.h"

#include "forms/TfrmBasisDialog.h"
#include <QHash>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The options dialog over the program's options. Its controls show the options; closing it in
// any way keeps the controls' state in the settings, only OK writes the list files and applies
// the colours.
class TfrmOptionen : public TfrmBasisDialog {
    Q_OBJECT
public:
    TfrmOptionen(Optionen& options, QString dataDir, QWidget* parent = nullptr);

    // Runs after OK applied the options: colours of the shared grid styles, federation lists of
    // open participants windows.
    std::function<void(const Optionen&)> applyOptions;
    // The chat font changed.
    std::function<void(const FontSetting&)> chatFontChanged;

    void loadOptions();
    // OK: the options stored, the list files written, the colours applied. Also run when a tips
    // window changed a tips box.
    void btnOKClick() override;

    QCheckBox* checkBox(const QString& name) const { return m_boxes.value(name); }
    QTabWidget* pages() const { return m_pages; }
    QRadioButton* rbStartnummernProTeilnehmer;
    QRadioButton* rbStartnummernProPruefung;
    QRadioButton* rbNotenHorizontal;
    QRadioButton* rbNotenVertikal;
    QSpinBox* edMaxNote;
    QSpinBox* edAnzahlBackups;
    QLineEdit* edFontRangfolgen;
    QLineEdit* edFont;
    QWidget* pnlChangedColor;
    QWidget* pnlTabellenColor;
    QPlainTextEdit* meLandesverband;
    QPlainTextEdit* meRichter;

protected:
    void showEvent(QShowEvent* event) override;
    // The dialog keeps its controls as the options' own settings.
    void StoreSettings() override;
    void RestoreSettings() override;

private:
    QWidget* boxes(QWidget* parent, const QString& group, std::initializer_list<const char*> names);
    QCheckBox* addBox(QWidget* parent, const char* name);
    void controlsToOptions();
    void chooseColour(QWidget* panel, int& colour);
    void chooseFont(FontSetting& font, QLineEdit* shown, bool chat);

    Optionen& m_options;
    QString m_dataDir;
    QHash<QString, QCheckBox*> m_boxes;
    QTabWidget* m_pages;
    int m_changedColor = 0;
    int m_tabellenColor = 0;
    FontSetting m_fontRangfolgen;
    FontSetting m_fontChat;
};
