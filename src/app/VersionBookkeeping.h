#pragma once

#include <QString>

// The versions the about window shows and the update check compares: program, database and
// templates; and whether this is the first start of a new program version.
struct VersionBookkeeping {
    QString Version; // "v" + major.minor.release.build
    int DBVersion = 0;
    int TemplateVersion = 0; // first line of "Templates/version.txt"; 0 when missing or no number
    bool ErstStart = false;
    bool AutoUpdate = false; // an update found earlier is pending

    // Runs the bookkeeping: compares and records the program version under "Settings"/"Version"
    // and reads the pending-update flag. fileVersion has four parts ("2.1.0.7").
    static VersionBookkeeping run(const QString& fileVersion, int dbVersion, const QString& appPath);

    // "v2.1.0.7 / 165 / 3"
    QString label() const;

    static int readTemplateVersion(const QString& appPath);
};
