/*
 * Writes zip files for tests from strings in memory, replacing whatever is already at the path.
 */
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// Writes a zip archive of (name, bytes) entries with libzip, deflated unless `stored`.
inline bool WriteZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries,
                     bool stored = false) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    for (const auto& [name, bytes] : entries) {
        // The last argument 0 leaves the bytes owned by the caller; libzip reads them in
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful add hands the source to the archive; after a failed one it must be
            // freed here.
            if (source) zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(zip) == 0;
}

}  // namespace testsupport
