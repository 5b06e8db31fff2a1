#pragma once

namespace quillo::social {

// Shows the no-internet dialog over whatever is up, unless it is up already,
// so retries and late failures never pile copies of it. Returns whether it
// was shown now.
bool ShowNoInternetOnce();

}  // namespace quillo::social
