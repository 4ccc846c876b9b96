// The host's publisher: what it has published, and the items it is to fail on (injected by tests
// and the console).
#pragma once

#include "APIdefs.hpp"

#include <set>
#include <string>
#include <vector>

namespace Emulator {

// One document the publisher wrote.
struct PublishedDocument {
    API_Guid set;
    API_Guid item;  // the view
    std::string path;
};

class PublisherState {
public:
    // Nothing published, no item set to fail.
    void Reset();

    // Publishing any of these items (or a folder holding one) fails with APIERR_GENERAL and
    // writes nothing.
    std::set<API_Guid> failingItems;
    std::vector<PublishedDocument> published;  // in the order written
};

}  // namespace Emulator
