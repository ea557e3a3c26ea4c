// Addresses the program does not show itself: handed to the desktop's browser.
#pragma once
#include <string>

namespace Platform {
// Opens the address in the system's browser ("xdg-open", or the program $VD_URL_OPENER names, which tests
// set to a recording script), detached and without a shell; false when it cannot be started.
bool OpenInSystemBrowser(const std::string& url);
}  // namespace Platform
