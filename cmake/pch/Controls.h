// Precompiled for the libraries over the platform layer with widgets: the
// platform headers they read most.
#pragma once

#include "Foundation.h"
#include "Widgets.h"

#include "platform/gui/Themes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
