#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The program's "registry": one INI file shared by the main program and the update program.
// A registry key "\Software\Dorlan Software\NUVIK 9.x\<sub-key>" is an INI group named by the
// sub-key; nested keys use "/" (e.g. "frmMain/Menu", "TfrmPferde/viewPferde"). The file holds
// encrypted secrets, so it is kept readable by its owner only.
class SettingsStore {
public:
    static constexpr const char* Organisation = "Dorlan Software";
    static constexpr const char* Application = "NUVIK 9.x";

    // Folder that holds the settings file. Defaults to the user's configuration folder;
    // the environment variable NUVIK_SETTINGS_DIR or setDirectory() move it (tests do).
    static QString directory();
    static void setDirectory(const QString& dir);
    static QString filePath();

    // A QSettings on the file, created with owner-only permissions. A damaged file is moved
    // aside to "<file>.damaged" and a fresh one is started, so a start never fails on it.
    static std::unique_ptr<QSettings> open();

    static QVariant value(const QString& key, const QString& name, const QVariant& def = {});
    static void setValue(const QString& key, const QString& name, const QVariant& value);
    static QString readString(const QString& key, const QString& name, const QString& def = {});
    static void writeString(const QString& key, const QString& name, const QString& value);
    static int readInt(const QString& key, const QString& name, int def);
    // A whole number from min to max. A value that is none, or lies outside, is not used: the
    // default is, and refused gets the message that says so, naming the setting and its value
    // (empty when the value was taken or the setting is missing).
    static int readIntInRange(const QString& key, const QString& name, int def, int min, int max,
                              QString& refused);
    static void writeInt(const QString& key, const QString& name, int value);
    static bool contains(const QString& key, const QString& name);
    static void remove(const QString& key, const QString& name = {});

    // Writes pending values and re-applies owner-only permissions.
    static void sync(QSettings& settings);

private:
    static QString groupKey(const QString& key, const QString& name);
};
