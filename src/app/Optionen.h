#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The program's options as the options dialog keeps them: one value per dialog control, stored by
// the dialog's property store under "frmOptionen/<control>/<property>". Logic reads them from here
// without any window; the dialog edits the same object.
struct FontSetting {
    QString name = QStringLiteral("Tahoma");
    int size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int color = 0; // a stored colour value: red in the low byte, blue in the high byte

    // "Tahoma, Größe: 8, fett" as the font fields show it.
    QString text() const;
    bool operator==(const FontSetting&) const = default;
    QFont toFont() const;
};

// One check box of the options: control name, caption, default state.
struct OptionCheckBox {
    const char* name;
    const char* caption;
    bool checkedByDefault;
};

class Optionen {
public:
    // The settings key of the dialog's property store.
    static constexpr const char* StoreKey = "frmOptionen";
    static constexpr int DefaultChangedColor = 10930928;  // red 240, green 202, blue 166
    static constexpr int DefaultTabellenColor = 16776176; // red 240, green 251, blue 255
    static constexpr int DefaultAnzahlBackups = 25;
    static constexpr int DefaultMaxNote = 10;

    Optionen();

    // Every plain check box of the options, tips boxes included, in the order of the dialog.
    static const std::vector<OptionCheckBox>& checkBoxes();
    static QStringList defaultLandesverbaende();

    // The instance the running program uses.
    static Optionen& current();

    // Whether a check box is ticked. A name that is no check box of the options is false.
    bool checked(const QString& name) const;
    void setChecked(const QString& name, bool value);
    // "chbTipps" + window class name; false for a window that has no tips box.
    bool tippsAnzeigen(const QString& windowClass) const;

    // "Startnummern (Einzel / Doppel)": 0 once per participant, 1 new for every competition.
    int Startnummern = 0;
    bool NotenVertikal = true;                // rbNotenVertikal, else rbNotenHorizontal
    int MaxNote = DefaultMaxNote;             // edMaxNote
    int AnzahlBackups = DefaultAnzahlBackups; // edAnzahlBackups
    int ChangedColor = DefaultChangedColor;   // pnlChangedColor
    int TabellenColor = DefaultTabellenColor; // pnlTabellenColor
    FontSetting FontRangfolgen;               // dlgFontRangfolgen
    FontSetting FontChat;                     // dlgFont
    QStringList Richter;                      // meRichter, kept in "Richter.txt"
    QStringList Landesverbaende;              // meLandesverband, kept in "Landesverband.txt"

    // Colour of odd grid rows; invalid (no colour of their own) while "Tabellen zweifarbig" is off.
    QColor oddRowColor() const;
    QColor changedRowColor() const;

    // The property store: every control value under "frmOptionen". Missing values keep what the
    // object holds, so a fresh installation reads the design defaults.
    void load();
    void store() const;

    // The two list files in the data folder. A missing or unreadable file leaves the list as it
    // is; write errors are ignored (the files stay as they were).
    void loadLists(const QString& dataDir);
    void storeLists(const QString& dataDir) const;

    static int toStoredColor(const QColor& c);
    static QColor fromStoredColor(int value);

private:
    QHash<QString, bool> m_checked;
};

// Control names that other parts of the program read.
namespace Opt {
inline const QString AutoGruppeNamen = QStringLiteral("chbAutoGruppeNamen");
inline const QString AutoGruppeVerein = QStringLiteral("chbAutoGruppeVerein");
inline const QString AutoEinzelVerein = QStringLiteral("chbAutoEinzelVerein");
inline const QString AutoDoppelVerein = QStringLiteral("chbAutoDoppelVerein");
inline const QString ErsterBuchstabeGross = QStringLiteral("chbErsterBuchstabeGross");
inline const QString JahrgangAutomatisch = QStringLiteral("chbJahrgangAutomatisch");
inline const QString GrunddatenLokalVerwenden = QStringLiteral("chbGrunddatenLokalVerwenden");
inline const QString GrunddatenLokalAuto = QStringLiteral("chbGrunddatenLokalAuto");
inline const QString KeinKomma = QStringLiteral("chbKeinKomma");
inline const QString ZumNaechstenRichter = QStringLiteral("chbZumNaechstenRichter");
inline const QString NoteneingabeKeinAutoRefresh = QStringLiteral("chbNoteneingabeKeinAutoRefresh");
inline const QString RangfolgenAutoRefresh = QStringLiteral("chbRangfolgenAutoRefresh");
inline const QString MeisterschaftenAutoRefresh = QStringLiteral("chbMeisterschaftenAutoRefresh");
inline const QString AutoUpdate = QStringLiteral("chbAutoUpdate");
inline const QString StartLetzteDatei = QStringLiteral("chbStartLetzteDatei");
inline const QString TabellenMitFarbe = QStringLiteral("chbTabellenMitFarbe");
inline const QString AutoBackup = QStringLiteral("chbAutoBackup");
inline const QString TonBeiClientVerlust = QStringLiteral("chbTonBeiClientVerlust");
inline const QString TonBeiNachricht = QStringLiteral("chbTonBeiNachricht");
} // namespace Opt
