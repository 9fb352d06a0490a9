/*
 * Holds the program's options in one shared object and moves them between memory, the settings
 * store and two text files. The table of check boxes drives the defaults, loading and storing, so
 * a box added there takes part in all three. Loading offers each current value as the default,
 * which lets the constructor's values stand where nothing is stored. The judges and regional
 * associations are lists with their own load and store calls, because they live in the data
 * directory and not in the settings.
 */
#include "app/Optionen.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "data/Backups.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

namespace {
// The last part of a stored key, after the component's name. These strings and the component names
// are the storage format: changing one cuts the link to values already stored.
const QString propChecked = QStringLiteral("Checked");
const QString propItemIndex = QStringLiteral("ItemIndex");
const QString propValue = QStringLiteral("Value");
const QString propColor = QStringLiteral("Color");

const QString richterFile = QStringLiteral("Richter.txt");
const QString landesverbandFile = QStringLiteral("Landesverband.txt");

// "edMaxNote" gives the store key followed by "/edMaxNote"; the property, here "Value", is added
// after that by the reader or writer.
QString componentKey(const QString& component)
{
    return QLatin1String(Optionen::StoreKey) + QLatin1Char('/') + component;
}

int readInt(const QString& component, const QString& prop, int def)
{
    return SettingsStore::readInt(componentKey(component), prop, def);
}

// Font dialogs keep colour, name, size and style: "Font.Style" as the list of style names.
void loadFont(const QString& component, FontSetting& font)
{
    const QString key = componentKey(component);
    font.name = SettingsStore::readString(key, QStringLiteral("Font.Name"), font.name);
    font.size = SettingsStore::readInt(key, QStringLiteral("Font.Size"), font.size);
    font.color = SettingsStore::readInt(key, QStringLiteral("Font.Color"), font.color);
    // A missing entry and an empty one differ. Without the entry the four flags keep their
    // defaults; an empty entry splits into no names and switches all four off. "fsBold,fsItalic"
    // sets the first two and clears the others. Names must match exactly, without spaces.
    if (SettingsStore::contains(key, QStringLiteral("Font.Style"))) {
        const QStringList style = SettingsStore::readString(key, QStringLiteral("Font.Style"))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
        font.bold = style.contains(QLatin1String("fsBold"));
        font.italic = style.contains(QLatin1String("fsItalic"));
        font.underline = style.contains(QLatin1String("fsUnderline"));
        font.strikeOut = style.contains(QLatin1String("fsStrikeOut"));
    }
}

// Counterpart of loadFont. The style is written even when it is empty, so a font set back to plain
// is read as plain and does not fall back to a default style.
void storeFont(const QString& component, const FontSetting& font)
{
    const QString key = componentKey(component);
    QStringList style;
    if (font.bold)
        style << QStringLiteral("fsBold");
    if (font.italic)
        style << QStringLiteral("fsItalic");
    if (font.underline)
        style << QStringLiteral("fsUnderline");
    if (font.strikeOut)
        style << QStringLiteral("fsStrikeOut");
    SettingsStore::writeString(key, QStringLiteral("Font.Name"), font.name);
    SettingsStore::writeInt(key, QStringLiteral("Font.Size"), font.size);
    SettingsStore::writeInt(key, QStringLiteral("Font.Color"), font.color);
    SettingsStore::writeString(key, QStringLiteral("Font.Style"), style.join(QLatin1Char(',')));
}

// Lists written by older installations on Windows are in its default code page; ours are UTF-8.
bool readLines(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // On a failed open or read the caller's list is left untouched, so it keeps what it had.
    if (f.error() != QFileDevice::NoError)
        return false;
    // Stateless makes a character cut off at the end of the data count as an error, where a
    // stateful decoder would wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // An "ü" from an older list is the single byte 0xFC, which is not valid UTF-8. One such error
    // makes the whole file be read again as Latin-1, one character per byte, so the two encodings
    // are not mixed within a file.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // writeLines ends the last line with a line feed too. Without this cut "A\nB\n" would split
    // into three lines, the last one empty. Only one is removed, so further blank lines at the end
    // survive.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Splitting an empty text would give one empty line, so it is made an empty list. An empty
    // file thus counts as read and clears the caller's list.
    lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    return true;
}

// Replaces the whole file, in UTF-8 and with a plain line feed on every platform, as the file is
// not opened in text mode.
void writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // an unwritable list file stays as it was
    for (const QString& line : lines)
        f.write(line.toUtf8() + '\n');
}
} // namespace

QFont FontSetting::toFont() const
{
    QFont f(name, size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

// Text for showing the choice, such as "Arial, Größe: 10, fett, kursiv".
QString FontSetting::text() const
{
    QString t = name + QStringLiteral(", Größe: ") + QString::number(size);
    if (bold)
        t += QStringLiteral(", fett");
    if (italic)
        t += QStringLiteral(", kursiv");
    if (underline)
        t += QStringLiteral(", unterstrichen");
    if (strikeOut)
        t += QStringLiteral(", durchgestrichen");
    return t;
}

// Name, caption and default of each box. The name is both the key in memory and part of the stored
// key, so renaming one loses the user's setting. Tips boxes must be called "chbTipps" plus the
// exact class name of the window, because the lookups build the name that way. The table is built
// once, and the returned reference stays valid until the program ends.
const std::vector<OptionCheckBox>& Optionen::checkBoxes()
{
    static const std::vector<OptionCheckBox> boxes = {
        {"chbAutoGruppeNamen", "Nachnamen", true},
        {"chbAutoGruppeVornamen", "Vornamen", true},
        {"chbAutoGruppeLonge", "Longe", true},
        {"chbAutoGruppeVerein", "Verein", true},
        {"chbAutoEinzelVerein", "Verein", true},
        {"chbAutoEinzelLonge", "Longe", true},
        {"chbAutoDoppelVerein", "Verein", true},
        {"chbAutoDoppelLonge", "Longe", true},
        {"chbAutoPferdeFarbe", "Farbe", true},
        {"chbAutoPferdeGeschlecht", "Geschlecht", true},
        {"chbErsterBuchstabeGross", "Erster Buchstabe immer groß", true},
        {"chbJahrgangAutomatisch", "Beim Jahrgang \"19/20\" automatisch voranstellen", true},
        {"chbGrunddatenLokalVerwenden", "Verwenden", true},
        {"chbGrunddatenLokalAuto", "Gruppen ohne Nachfragen speichern", false},
        {"chbKeinKomma", "Noteneingabe ohne Komma", false},
        {"chbZumNaechstenRichter", "Zum nächsten Richter nach letzter Note", true},
        {"chbNoteneingabeKeinAutoRefresh", "Keine automatische Aktualisierung übers Netzwerk", true},
        {"chbSimplifiedAverageSystem",
         "Bei FEI Gruppen-Bewertungsbögen das Simplified Average System\nverwenden, um die Ausführung zu "
         "ermitteln",
         false},
        {"chbRangfolgenAutoRefresh", "Rangfolgen automatisch aktualisieren, wenn geöffnet", true},
        {"chbMeisterschaftenAutoRefresh", "Meisterschaften automatisch aktualisieren, wenn geöffnet", true},
        {"chbAutoUpdate", "Beim Start automatisch auf Updates prüfen", true},
        {"chbStartLetzteDatei", "Zuletzt geöffnete Datei beim Start öffnen", true},
        {"chbTabellenMitFarbe", "Tabellen zweifarbig", true},
        {"chbAutoBackup", "Automatische Backups beim Speichern", true},
        {"chbTonBeiNachricht", "Ton bei neuer Chat-Nachricht abspielen", true},
        {"chbTonBeiClientVerlust", "Ton bei Client-TimeOuts abspielen", true},
        {"chbOnlinePublikation", "Ergebnisse von diesem Rechner online publizieren", false},
        {"chbTippsTfrmMeisterschaftenDef", "Meisterschaften festlegen", true},
        {"chbTippsTfrmNoteneingabeGruppe", "Noteneingabe - Gruppe", true},
        {"chbTippsTfrmNoteneingabeEinzel", "Noteneingabe - Einzel", true},
        {"chbTippsTfrmNoteneingabeDoppel", "Noteneingabe - Doppel", true},
        {"chbTippsTfrmRangfolgen", "Rangfolgen (Platzierung)", true},
        {"chbTippsTfrmStartfolgen", "Starterlisten", true},
        {"chbTippsTfrmPruefungen", "Prüfungen", true},
        {"chbTippsTfrmTeilnehmer", "Teilnehmer", true},
        {"chbTippsTfrmNochZuZahlen", "Noch zu zahlen ...", true},
        {"chbTippsTfrmRangfolgenDef", "Platzierung festlegen", true},
        {"chbTippsTfrmVordruck", "Vordruck", true},
    };
    return boxes;
}

QStringList Optionen::defaultLandesverbaende()
{
    return {QStringLiteral("Baden-Württemberg"),
            QStringLiteral("Bayern"),
            QStringLiteral("Berlin-Brandenburg"),
            QStringLiteral("Bremen"),
            QStringLiteral("Hamburg"),
            QStringLiteral("Hannover"),
            QStringLiteral("Hessen"),
            QStringLiteral("Mecklenburg-Vorpommern"),
            QStringLiteral("Rheinland"),
            QStringLiteral("Rheinland-Pfalz"),
            QStringLiteral("Saarland"),
            QStringLiteral("Sachsen"),
            QStringLiteral("Sachsen-Anhalt"),
            QStringLiteral("Schleswig-Holstein"),
            QStringLiteral("Thüringen"),
            QStringLiteral("Weser-Ems"),
            QStringLiteral("Westfalen")};
}

// Enters every box of the table with its default. This fixes the set of names: setChecked adds
// none, and load and store walk through exactly these.
Optionen::Optionen() : Landesverbaende(defaultLandesverbaende())
{
    for (const OptionCheckBox& box : checkBoxes())
        m_checked.insert(QLatin1String(box.name), box.checkedByDefault);
}

// Created with the defaults on first use. Stored values count only after load has been called on
// it.
Optionen& Optionen::current()
{
    static Optionen instance;
    return instance;
}

// An unknown name reads as unchecked, the same answer as for a box that is off.
bool Optionen::checked(const QString& name) const
{
    return m_checked.value(name, false);
}

// Unknown names are dropped, so a mistyped one never reaches the store.
void Optionen::setChecked(const QString& name, bool value)
{
    if (m_checked.contains(name))
        m_checked[name] = value;
}

bool Optionen::tippsAnzeigen(const QString& windowClass) const
{
    return checked(QStringLiteral("chbTipps") + windowClass);
}

// Red is in the lowest byte, then green, then blue: 255 is pure red and 0xFF0000 pure blue. This
// is the reverse of the usual RGB order, so the number must not be given to QColor directly. Bits
// above the third byte are ignored.
QColor Optionen::fromStoredColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Reverse of fromStoredColor. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
// Transparency is not kept.
int Optionen::toStoredColor(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// An invalid QColor means that the rows have no second colour; callers must test for it before
// painting.
QColor Optionen::oddRowColor() const
{
    return checked(Opt::TabellenMitFarbe) ? fromStoredColor(TabellenColor) : QColor();
}

QColor Optionen::changedRowColor() const
{
    return fromStoredColor(ChangedColor);
}

// Each value is its own default, so calling this again keeps the present value wherever the store
// has none. The map's values are changed in place and its keys stay the same.
void Optionen::load()
{
    for (auto it = m_checked.begin(); it != m_checked.end(); ++it)
        it.value() = RegReadBool(componentKey(it.key()), propChecked, it.value());
    Startnummern = readInt(QStringLiteral("rgStartnummern"), propItemIndex, Startnummern);
    // The option has two choices, 0 and 1. Another stored number, such as -1 for no selection,
    // becomes 0.
    if (Startnummern != 0 && Startnummern != 1)
        Startnummern = 0;
    // Only the vertical button is read. The horizontal one is its opposite and needs no field of
    // its own.
    NotenVertikal = RegReadBool(componentKey(QStringLiteral("rbNotenVertikal")), propChecked, NotenVertikal);
    MaxNote = readInt(QStringLiteral("edMaxNote"), propValue, MaxNote);
    // The stored number passes through the limits of the backups before it is kept, so a value
    // edited by hand is clamped as well.
    AnzahlBackups =
        Backups::ClampedCount(readInt(QStringLiteral("edAnzahlBackups"), propValue, AnzahlBackups));
    ChangedColor = readInt(QStringLiteral("pnlChangedColor"), propColor, ChangedColor);
    TabellenColor = readInt(QStringLiteral("pnlTabellenColor"), propColor, TabellenColor);
    loadFont(QStringLiteral("dlgFontRangfolgen"), FontRangfolgen);
    loadFont(QStringLiteral("dlgFont"), FontChat);
}

// Writes under the same keys that load reads, so an option added to one must be added to the
// other. The two lists are not included; they go through storeLists.
void Optionen::store() const
{
    // One file write per value would be slow and could leave a half-written set behind on a
    // crash; write them all through one settings object.
    auto s = SettingsStore::open();
    // Builds the full key, for example the store key followed by "/edMaxNote/Value". Numbers and
    // switches are all written as text.
    const auto put = [&s](const QString& component, const QString& prop, const QString& value) {
        s->setValue(componentKey(component) + QLatin1Char('/') + prop, value);
    };
    const auto bit = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    for (auto it = m_checked.cbegin(); it != m_checked.cend(); ++it)
        put(it.key(), propChecked, bit(it.value()));
    put(QStringLiteral("rgStartnummern"), propItemIndex, QString::number(Startnummern));
    put(QStringLiteral("rbNotenVertikal"), propChecked, bit(NotenVertikal));
    // Both buttons of the pair are written, so exactly one of them is stored as "1".
    put(QStringLiteral("rbNotenHorizontal"), propChecked, bit(!NotenVertikal));
    put(QStringLiteral("edMaxNote"), propValue, QString::number(MaxNote));
    put(QStringLiteral("edAnzahlBackups"), propValue, QString::number(AnzahlBackups));
    put(QStringLiteral("pnlChangedColor"), propColor, QString::number(ChangedColor));
    put(QStringLiteral("pnlTabellenColor"), propColor, QString::number(TabellenColor));
    // The values are written out and the settings object is released before the fonts follow, as
    // storeFont goes through the store's own write functions and not through this object.
    SettingsStore::sync(*s);
    s.reset();
    storeFont(QStringLiteral("dlgFontRangfolgen"), FontRangfolgen);
    storeFont(QStringLiteral("dlgFont"), FontChat);
}

// The file names are appended directly, so dataDir must end with a separator. Each file is handled
// by itself: one that cannot be read leaves its list as it is, which for the associations means
// the built-in names on a first start.
void Optionen::loadLists(const QString& dataDir)
{
    QStringList lines;
    if (readLines(dataDir + richterFile, lines))
        Richter = lines;
    if (readLines(dataDir + landesverbandFile, lines))
        Landesverbaende = lines;
}

// Takes the same directory form as loadLists. If the first file cannot be opened, the second is
// still written.
void Optionen::storeLists(const QString& dataDir) const
{
    writeLines(dataDir + richterFile, Richter);
    writeLines(dataDir + landesverbandFile, Landesverbaende);
}
