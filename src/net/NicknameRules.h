#pragma once

#include <QString>

// What makes a nickname acceptable and when two nicknames count as the same. Chat goes to a
// station by its nickname, so two names that a user cannot tell apart on screen must not both be
// given out: names are compared without regard to case, compatibility forms and runs of blanks.
namespace NicknameRules {

// A name can be given to a station: printable on one line (no control, invisible formatting or
// direction characters), not blank, at most maxLength characters, not the protocol's "ok", without
// the chat separator "|", not a variant of "Server" and not shaped like a station's default name
// (an IP address, ":" and a port).
bool IsValid(const QString& name);
// The form in which names are compared.
QString Key(const QString& name);
bool SameName(const QString& a, const QString& b);
// "192.168.0.7:50123" and the like: the name a station has until it names itself.
bool LooksLikeDefaultName(const QString& name);

constexpr int maxLength = 50;

} // namespace NicknameRules
