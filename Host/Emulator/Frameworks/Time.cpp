// Host time: milliseconds since the epoch and their ISO 8601 text in UTC.
#include "GSRoot.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

GSTime TIGetTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

GS::UniString TIGetISO8601TimeString(GSTime time, bool withFraction)
{
    // Floor division, so that times before the epoch keep a fraction in 0..999.
    Int64 seconds = time / 1000;
    Int64 millis = time % 1000;
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::time_t secondsValue = static_cast<std::time_t>(seconds);
    std::tm parts = {};
    if (gmtime_r(&secondsValue, &parts) == nullptr)
        return GS::UniString();
    char text[64];
    if (withFraction) {
        std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int(millis));
    } else {
        std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    }
    return GS::UniString(text);
}
