// Precompiled for the test programs: Qt and GoogleTest only, as tests may
// define stand-ins named like the platform's classes.
#pragma once

#include "Widgets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
