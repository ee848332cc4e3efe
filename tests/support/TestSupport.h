#pragma once

// What every test program shares: the one application object, made by the
// shared test main before any test runs, and the folders of the fixtures.

#include <QString>

class TApplication;

// The application of this test program (offscreen unless QT_QPA_PLATFORM says
// otherwise). It lives until the process ends, as in the real program.
TApplication& TestApp();

// A file or folder under tests/fixtures, the source tree and the staged program tree.
QString FixturePath(const QString& relative = {});
QString SourcePath(const QString& relative = {});
QString StagePath(const QString& relative = {});
