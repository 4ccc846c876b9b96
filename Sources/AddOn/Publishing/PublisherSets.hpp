// The host's publisher sets and the tree of items of one set, as JSON text for the page. Both run
// on the host's main thread, inside the page's script call, and only read the navigator.
#pragma once

#include "APIdefs.hpp"
#include "JSON.hpp"

// [{"title", "guid", "rootGuid", "index"}, ...] in the host's order; the empty text on a host error.
GS::UniString GetPublishSetHeaders();
// The item tree under the request's "rootGuid"; the empty text for a malformed request or a root
// without children.
GS::UniString GetPublishSetItems(const GS::UniString& request);
// The nodes {"title", "key", "children" | "isLeaf"} of the parent's children; null when the parent
// has none or the host cannot list them.
GS::Ref<JSON::ArrayValue, GS::Counter> MakeJSItems(API_Guid parent);
