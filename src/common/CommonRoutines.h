#pragma once

#include "common/MessageUi.h"

#include <QString>

#include <stdexcept>

// Free routines used by every part of the program: the settings key, paths, the "||" line-break
// convention of message texts, message and confirmation boxes, boolean settings, number parsing,
// a message-pumping wait, the three-digit job field, a free-port test and temporary files.

// Raised by the parsing routines on text that is not a number.
class ConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// --- Paths, settings and text ---

// "\Software\Dorlan Software\NUVIK 9.x\" + subKey: the storage name of a window's settings.
QString RegistryPath(const QString& subKey);
// The settings-store key that RegistryPath(subKey) stands for ("frmMain", "TfrmPferde/viewX").
QString RegistryKey(const QString& registryPath);

// The program folder, with a trailing "/" unless withoutDelimiter; "/" stays "/".
QString AppPath(bool withoutDelimiter = false);
// Tests and tools point the program folder elsewhere; an empty text restores the default.
void SetAppPath(const QString& folder);
// The data folder used when the settings name none: "~/NUVIK_Data/".
QString DefaultDataDir();

// Every "||" becomes a line break, scanning from the left ("|||" gives a break and "|").
QString ExpandLineBreaks(const QString& text);

bool RegReadBool(const QString& section, const QString& name, bool def);
void RegWriteBool(const QString& section, const QString& name, bool value);

inline QString IfThenStr(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}
inline int IfThenInt(bool condition, int a, int b)
{
    return condition ? a : b;
}

// --- Message boxes (through MessageUi) ---

ModalResult ShowInfo(const QString& text);
ModalResult ShowError(const QString& text);
ModalResult ShowWarning(const QString& text);
ModalResult AskYesNo(const QString& text);
ModalResult AskYesNoDefaultNo(const QString& text);
ModalResult AskYesNoCancel(const QString& text);
ModalResult AskWarningYesNo(const QString& text);
ModalResult AskWarningYesNoDefaultNo(const QString& text);
ModalResult AskCustom(const QString& text, const QString& yesCaption, const QString& noCaption);

// --- Numbers and jobs ---

// Accepts "." and "," as the decimal separator; raises ConversionError on anything else.
double StrToFloatAnySep(const QString& text);
// At least three digits, zero-padded: 7 -> "007", 1234 -> "1234", -5 -> "-005".
QString Format3(int value);
// The integer value of the first three characters; raises ConversionError when they are not one.
int Prefix3ToInt(const QString& text);

// --- System ---

// Waits at least ms milliseconds while processing the thread's events. GUI thread only.
void WaitMs(int ms);
// True when a TCP socket cannot be bound to the port on all local addresses.
bool PortInUse(quint16 port);
// A new, empty file with the prefix "~tm" in a folder only this user can enter; created
// atomically, so no other process can have taken the name. Returns the full path.
QString TempFileName();
