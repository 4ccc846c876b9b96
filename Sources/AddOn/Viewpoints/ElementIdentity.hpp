// Elements known to the page by IFC GUID, resolved to the host's element GUIDs.
#pragma once

#include "APIdefs.hpp"
#include "Palette/PaletteConstants.hpp"

// The null GUID when the text names no element.
API_Guid GetElementGuidFromIfcGuid(const GS::UniString& ifcGuid);
// Found elements in input order; texts that name none go to *notFound when it is given.
GS::Array<API_Guid> GetElementsFromJSIfcGuids(const GS::Array<GS::UniString>& ifcGuids,
                                              GS::Array<GS::UniString>* notFound);
GS::Array<API_Guid> GetAllElements(bool shownIn3DOnly);
GS::Array<API_Neig> GetElementNeigs(const GS::Array<API_Guid>& guids);
// The IFC GUID text the service knows the element by: its external IFC identifier's when it has
// one (it came from an IFC file), else its own's; the empty text when the host gives neither.
GS::UniString GetElementIfcGuidText(const API_Guid& elementGuid);
