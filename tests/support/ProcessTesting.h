#pragma once

// Process ids for the checks of what ended programs leave behind.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The id of a process that has ended: a short program is started and waited
// for. 0 when it could not be started.
qint64 EndedPid();

// The standard output of a tool run to its end; the calling test fails, naming
// the command and what it wrote to its error output, when the tool does not
// run cleanly.
QString RunTool(const QString& program, const QStringList& args);
