/*
 * Builds the listing as one JSON value in memory, one object per row in the order given, and
 * writes it out in a single step; the ordered type keeps the keys as they are set down here.
 */
#include "JsonListing.h"

#include <nlohmann/json.hpp>

#include "jfl/NameText.h"

namespace kelvorn_cli {

void PrintJsonListing(const std::string& archive, const std::string& names,
                      const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out) {
    using Json = nlohmann::ordered_json;
    Json entries = Json::array();
    for (const JFLFile::TJFLListedEntry& r : rows)
        entries.push_back({
            {"index", r.Index},
            {"name", r.Shown.Text},
            {"name_hex", JFLFile::HexBytes(r.StoredName, "")},
            {"offset", r.Offset},
            {"size", r.Size},
            {"length", r.Length},
            {"damage", r.EndedEarly ? Json("data ends early") : Json(nullptr)},
        });
    const Json document = {
        {"archive", JFLFile::ShowJFLPath(archive)},
        {"names", names.empty() ? Json(nullptr) : Json(names)},
        {"count", rows.size()},
        {"entries", std::move(entries)},
    };
    // dump raises an exception on a string that is not valid UTF-8, and it runs before the first
    // byte is written, so such a failure leaves `out` without half a document.
    const std::string text = document.dump(2, ' ', true);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

}  // namespace kelvorn_cli
