#pragma once

// File copy for the program's own services.

#include <QString>

// Copies source to target; with overwrite false an existing target makes the
// copy fail. The target is written atomically, so a failed copy leaves an
// existing target as it was. Returns false on any failure, never raises.
bool CopyFileTo(const QString& source, const QString& target, bool overwrite);
