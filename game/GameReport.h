#pragma once

namespace ht {

// Adds the "game" object to the run report: lives, coins, the wave and its counts, the
// outcome and what is on the field. Null while no game scene is loaded.
void RegisterGameReport();

}  // namespace ht
