// The random header's old place, kept while files still name it; the header is base/random.h.
#pragma once

#include "base/random.h"
