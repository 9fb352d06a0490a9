#pragma once

#include <QString>

// Report templates the user changed in the designer. An update leaves them as they are and puts
// the delivered version beside them ("<name>.rtm.neu"), so a changed layout is never lost. Kept in
// the settings ("Vorlagen"/"Geaendert") by their path inside the program folder.
class UserTemplates {
public:
    // filePath: the template's full path; a template outside the program folder is not tracked.
    static void markChanged(const QString& filePath, const QString& appPath);
    // relativePath: "Templates/<name>.rtm" as an archive names it.
    static bool isChanged(const QString& relativePath);
};
