#pragma once

#include <optional>

// The update flags the main program's check writes and the update program reads and clears:
// "Settings"/"AutoUpdate" and, under "Updates", "Programm", "DB"/"VonDB"/"BisDB" and
// "Templates"/"VonTemplates"/"BisTemplates" (booleans "0"/"1", numbers as decimal text).
struct UpdateFlags {
    struct Range {
        bool pending = false;
        std::optional<int> from; // a range value missing from the store stays empty
        std::optional<int> to;
    };
    bool autoUpdate = false;
    bool programm = false;
    Range db;
    Range templates;

    static UpdateFlags read();
    // Writes every value in one go: a range that is not pending has its numbers removed.
    void write() const;
};
