// The settings header's old place, kept while files still name it; the header is base/settings.h.
#pragma once

#include "base/settings.h"
