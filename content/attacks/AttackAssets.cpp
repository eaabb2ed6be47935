/*
 * Loads one attack JSON document from the assets folder and reports read and syntax errors as a
 * failed Result instead of an exception.
 */
#include "content/attacks/AttackAssets.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "content/AssetPath.h"
#include "engine/assets/AssetFS.h"

namespace content {

engine::Result<nlohmann::json> ReadAttackJson(std::string_view relative) {
    const std::string path = AssetPath("attacks/" + std::string(relative));
    auto text = engine::assets::ReadFile(path);
    if (!text) return engine::Result<nlohmann::json>::Fail(text.Error());
    // Comments are allowed in these files; a syntax error gives a discarded value, tested below.
    nlohmann::json doc =
        nlohmann::json::parse(text.Value(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded()) return engine::Result<nlohmann::json>::Fail(path + ": not valid JSON");
    return doc;
}

}  // namespace content
