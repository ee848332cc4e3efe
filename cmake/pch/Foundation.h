// Precompiled for the libraries over the platform layer without widgets: the
// platform headers they read most.
#pragma once

#include "Gui.h"

#include "platform/db/DB.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
