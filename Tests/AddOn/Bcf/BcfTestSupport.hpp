// Helpers of the BCF tests: zips made with libzip (also broken on purpose), the shared BCF test
// cases, the BCF 3.0 schemas as a validating Xerces-C parser, and small topics.
#pragma once

#include "Bcf/BcfRecords.hpp"
#include "Bcf/BcfSettings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace BcfTesting {

struct ZipFile {
    std::string name;
    std::string bytes;
    bool store = false;  // stored as it is rather than deflated
};

// A zip archive of the files, in order, made by libzip.
std::string MakeZip(const std::vector<ZipFile>& files);
// The archive with the uncompressed size that both headers of `name` declare set to `size`.
std::string WithDeclaredSize(std::string archive, const std::string& name, UInt32 size);
// The archive with the entry `from` named `to` (of the same length) in both its headers.
std::string Renamed(std::string archive, const std::string& from, const std::string& to);
// A zip of one entry encrypted with the traditional PKWARE method.
std::string EncryptedZip(const std::string& name, const std::string& bytes);
// The entries of a zip archive, by libzip directly (not through the add-on).
std::vector<std::pair<std::string, std::string>> UnZip(const std::string& archive);

// The folder of the shared BCF material, or empty when it is not there.
std::string SharedBcfFolder();
// The bytes of the archive of one shared test case (the only .bcf or .bcfzip of cases/NAME).
std::string CaseArchive(const std::string& caseName);

// Validates XML against a schema of the shared Schemas folder (markup.xsd, visinfo.xsd, ...).
// Empty when valid, otherwise the first error with its line.
std::string SchemaErrors(const std::string& xml, const std::string& schema);
// The schema of a file the BCF writer makes, by its name; empty for pictures and the files kept
// as read.
std::string SchemaOf(const std::string& entryName);

// The smallest readable BCF 3.0 archive: bcf.version and one topic's markup (extra files beside).
std::string MinimalArchive(const std::string& markup, const std::vector<ZipFile>& more = {});
// A markup.bcf of one topic with `inside` inside its Topic element, after its required members.
std::string Markup(const std::string& guid, const std::string& inside = std::string());
// A visinfo of a perspective camera with `components` and `after` around the camera.
std::string VisualizationInfo(const std::string& guid, const std::string& components = std::string(),
                              const std::string& after = std::string());

// The start of a PNG picture of width x height pixels (signature, header, end): enough for the
// reader, which tells pictures by their first bytes and sizes by the header.
std::string Png(UInt32 width, UInt32 height);

}  // namespace BcfTesting
