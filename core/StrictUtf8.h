#pragma once

// The one strict UTF-8 validator lives in platform (folder listings and the
// operating-system queries need it too); core's callers keep these names.
#include "platform/StrictUtf8.h"

using platform::isStrictUtf8;
using platform::stringFromUtf8OrLatin1;
