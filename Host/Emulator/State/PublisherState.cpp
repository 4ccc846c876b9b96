// The host's publisher.
#include "State/PublisherState.hpp"

namespace Emulator {

void PublisherState::Reset()
{
    failingItems.clear();
    published.clear();
}

}  // namespace Emulator
