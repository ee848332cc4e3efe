#pragma once

// Process ids for the checks of what ended programs leave behind.

#include <QtGlobal>

// The id of a process that has ended: a short program is started and waited
// for. 0 when it could not be started.
qint64 EndedPid();
