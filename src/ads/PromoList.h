#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One promoted game as the view shows it (an entry of the promotion list).
struct PromoEntry {
    std::string GameName;  ///< shown as the view's name label
    std::string StoreApp;  ///< Android package name, for the store link
    std::string ADWord;    ///< the slogan, shown as the view's title
    std::string ADVideo;   ///< local path: data folder + "/" + the video address's file name
};

/// Promotion data as read: the promoted games in display order and, for each, its video's address.
struct PromoList {
    std::vector<PromoEntry> adList;
    std::vector<std::string> urls;  ///< urls[i] is where adList[i]'s video comes from
};

/// Promotion data larger than this is not ours (the built-in list is a few kilobytes).
inline constexpr std::size_t kMaxPromoDataBytes = 256 * 1024;
/// Games read from one list at most; the rest are left out.
inline constexpr std::size_t kMaxPromoEntries = 64;
/// A video address longer than this leaves its entry out.
inline constexpr std::size_t kMaxPromoUrlBytes = 2048;

/// Preference key of the index of the next game to show.
inline constexpr const char* kSelfGameShowADKey = "SelfGameShowAD";
/// The store page of a package: this address followed by the package name.
inline constexpr const char* kStoreLinkPrefix = "market://details?id=";

/// Reads promotion data (Base64 of a UTF-8 JSON object with "State" and "data"): std::nullopt when it
/// is not Base64, not a JSON object or over kMaxPromoDataBytes; an empty list when "State" is not "0" or
/// "data" is not an array. An element is left out (and logged) when its "URL" lacks ".mp4", is too long
/// or does not end in a plain file name. Local paths are `dataFolder` + "/" + that name.
std::optional<PromoList> ReadPromoData(std::string_view base64, const std::string& dataFolder);

/// The file name of an address: its last "/"-separated segment, without query or fragment; "" unless it
/// is a plain name (letters, digits, '.', '_', '-'; not starting with '.'; at most 128 characters).
std::string PromoFileName(std::string_view url);
/// A built-in clip's name for a video path: its file name up to the first ".".
std::string PromoClipName(std::string_view path);
/// The built-in clip standing for `videoPath` in `clipFolder` ("" when there is none).
std::string PromoBuiltInClip(const std::string& clipFolder, std::string_view videoPath);
/// An Android package name: two or more dot-separated segments, each a letter then letters, digits
/// or '_', at most 255 characters in all.
bool IsValidPackageName(std::string_view name);
