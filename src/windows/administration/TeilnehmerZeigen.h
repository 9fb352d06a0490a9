#pragma once

#include <QVariant>

#include <functional>

// Opens a new participants window on the page of the kind (1 groups, 2 individual vaulters,
// 3 pas de deux), on the participant's entry in the competition. The lists that show entries
// (start lists, pre-print) call it on a double click; the main program provides it.
using TeilnehmerZeigen = std::function<void(int art, const QVariant& datenId, const QVariant& pruefungId)>;
