#include "content/attacks/AttackAssets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/AssetPath.h"

namespace content {

engine::Result<nlohmann::json> ReadAttackJson(std::string_view relative) {
    const std::string path = AssetPath("attacks/" + std::string(relative));
    std::ifstream file(path);
    if (!file) return engine::Result<nlohmann::json>::Fail("cannot open " + path);
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json doc =
        nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded()) return engine::Result<nlohmann::json>::Fail(path + ": not valid JSON");
    return doc;
}

}  // namespace content
