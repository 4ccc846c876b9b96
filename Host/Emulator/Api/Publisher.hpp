// The publisher's operation of ACAPI_Automate ('PUBL'), in a file of its own.
#pragma once

#include "Api/Dispatch.hpp"

#include <string>

namespace Emulator {

// 'PUBL' with its call-log text: par1 API_PublishPars*, par2 GS::Array<API_Guid>* (null: the
// whole set). Refuses a missing record, folder or empty choice (APIERR_BADPARS), an unknown set
// or an item not of that set (APIERR_BADID), and an item set to fail (APIERR_GENERAL).
const DispatchedOperation& PublishOperation();

// The file name the publisher gives a view's document (without ".pdf"): the item's name with "/"
// made "_"; "Untitled" for a name that is empty, "." or "..".
std::string PublishedFileName(const GS::UniString& itemName);

}  // namespace Emulator
