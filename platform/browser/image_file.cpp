// Images in a web page: the page reads no picture files, so nothing is a PNG to decode.
#include "platform/platform_internal.h"

bool platformLooksLikePng(const std::string&) {
    return false;
}

bool platformDecodePng(const std::string&, PlatformImage&, std::string& error) {
    error = "a web page reads no PNG images";
    return false;
}
