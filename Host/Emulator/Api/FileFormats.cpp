// 'SAVE' and 'OPEN': the table of file formats the host writes and reads, and the two entrances.
#include "Api/FileFormats.hpp"

#include "Api/IfcFileFormat.hpp"
#include "Api/WindowPictures.hpp"

namespace Emulator {

// A null open marks a format that can be written but not read: OpenFile then answers
// APIERR_BADPARS. Saving, opening and logging all look types up here, so a new format needs just
// its row.
const std::map<API_FTypeID, FileFormat>& FileFormats()
{
    // One row per file type: {type, {save, open, describe}}.
    static const std::map<API_FTypeID, FileFormat> formats = {
        {APIFType_IfcFile, {SaveIfc, OpenIfc, IfcParametersText}},
        {APIFType_PNGFile, {SaveFrontWindow, nullptr, PictureParametersText}},
        {APIFType_JPEGFile, {SaveFrontWindow, nullptr, PictureParametersText}},
        {APIFType_PdfFile, {SaveFrontWindow, nullptr, PdfParametersText}},
    };
    return formats;
}

namespace {

// The pointer leads into the static table, which is const and lives until the program ends, so
// callers may keep it without owning it.
const FileFormat* FindFormat(API_FTypeID type)
{
    auto format = FileFormats().find(type);
    return format == FileFormats().end() ? nullptr : &format->second;
}

// Save and open use different record types that share the fields fileTypeID and file, so one
// template describes both.
template <typename Pars>
std::string ParametersText(const void* par1, const void* par2)
{
    auto* pars = static_cast<const Pars*>(par1);
    if (pars == nullptr)
        return "null";
    std::string text = "type " + std::to_string(int(pars->fileTypeID)) + ", ";
    text += pars->file == nullptr ? std::string("no file") : pars->file->ToDisplayText().ToUtf8();
    // An unknown type is still logged with its number and file; just the format's own details are
    // left out.
    const FileFormat* format = FindFormat(pars->fileTypeID);
    if (format != nullptr && format->describe != nullptr)
        text += ", " + format->describe(par2);
    return text;
}

}  // namespace

std::string SaveParametersText(const void* par1, const void* par2)
{
    return ParametersText<API_FileSavePars>(par1, par2);
}

std::string OpenParametersText(const void* par1, const void* par2)
{
    return ParametersText<API_FileOpenPars>(par1, par2);
}

// pars->file is checked here, so a format's save function always receives a file. par2 is passed
// on unchecked, since its meaning depends on the format.
GSErrCode SaveFile(Host& host, void* par1, void* par2, void*)
{
    auto* pars = static_cast<const API_FileSavePars*>(par1);
    if (pars == nullptr || pars->file == nullptr)
        return APIERR_BADPARS;
    const FileFormat* format = FindFormat(pars->fileTypeID);
    if (format == nullptr || format->save == nullptr)
        return APIERR_BADPARS;
    return format->save(host, *pars, par2);
}

GSErrCode OpenFile(Host& host, void* par1, void* par2, void*)
{
    auto* pars = static_cast<const API_FileOpenPars*>(par1);
    if (pars == nullptr || pars->file == nullptr)
        return APIERR_BADPARS;
    const FileFormat* format = FindFormat(pars->fileTypeID);
    // Two cases share this answer: a type missing from the table, and one such as PNG whose row
    // has no open function.
    if (format == nullptr || format->open == nullptr)
        return APIERR_BADPARS;
    return format->open(host, *pars, par2);
}

}  // namespace Emulator
