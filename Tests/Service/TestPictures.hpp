// Two real pictures as small as they come, for the thumbnails: a 2 × 2 PNG (red) and a 2 × 2
// greyscale JPEG, each a whole file that a browser decodes.
#pragma once

#include <string>

namespace ServiceTesting {

const std::string& TinyPng();
const std::string& TinyJpeg();

}  // namespace ServiceTesting
