// Everything COM-shaped in one include.
#pragma once

#include "platform/ComTypes.h"
#include "platform/Guid.h"
#include "platform/Unknown.h"
#include "platform/ComPtr.h"
#include "platform/ComObject.h"
#include "platform/Variant.h"
#include "platform/Dispatch.h"
#include "platform/OleInterfaces.h"
#include "platform/WebBrowser.h"
#include "platform/Html.h"
#include "platform/Urlmon.h"
