// What the page learns about the add-on and its host: language, service address and versions.
#pragma once

#include "GSRoot.hpp"

// Fixed identity of this add-on build towards the service.
constexpr const char* DornavelAddOnVersion = "0.44.0.58128";
constexpr const char* DornavelHostMajorVersion = "23";

// "de" or "en", the service API base URL with "/", the add-on version and the host's major
// version, joined by commas. Main thread.
GS::UniString GetApplicationInfo();
