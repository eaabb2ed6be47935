#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Whether `id` has the ad network's form: "ca-app-pub-", 16 digits, `separator` ('/' for an ad unit,
/// '~' for the application) and 10 digits.
bool IsAdIdForm(std::string_view id, char separator);

/// One log line for each of the build's ad ids not of the network's form (none when all are).
std::vector<std::string> AdIdProblems(std::string_view appID, std::string_view bannerID,
                                      std::string_view interstitialID, std::string_view videoID,
                                      std::string_view openApp);
