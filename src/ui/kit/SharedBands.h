#pragma once

#include <functional>

// Works a picture out in bands on several processors at once: the calling
// thread takes bands in turn, and up to three painting threads help while
// there are bands left. The caller never waits for a helper to start (a
// busy machine has it do every band itself), only for bands a helper has
// already begun; `work` runs for each band index in [0, count) exactly once,
// on whichever thread took it, and must touch only that band's part of the
// picture and what it owns per thread.
void shareBands(int count, const std::function<void(int band)>& work);
