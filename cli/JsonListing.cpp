#include "JsonListing.h"

#include <nlohmann/json.hpp>

#include "NameEncoding.h"
#include "Utf8.h"

namespace kelvorn_cli {

namespace {

// The bytes as JSON text: valid UTF-8 as it is, any other byte as the character of its number.
std::string JsonText(std::string_view bytes) {
    std::string text;
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = JFLFile::Utf8SequenceAt(bytes, i, cp);
        if (n == 0) {
            JFLFile::AppendUtf8(text, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            text.append(bytes.substr(i, n));
            i += n;
        }
    }
    return text;
}

}  // namespace

void PrintJsonListing(const std::string& archive, const std::string& names,
                      const std::vector<JFLFile::TJFLListedEntry>& rows, std::FILE* out) {
    using Json = nlohmann::ordered_json;
    Json entries = Json::array();
    for (const JFLFile::TJFLListedEntry& r : rows)
        entries.push_back({
            {"index", r.Index},
            {"name", JsonText(r.Name)},
            {"name_hex", JFLFile::HexBytes(r.StoredName, "")},
            {"offset", r.Offset},
            {"size", r.Size},
            {"length", r.Length},
            {"damage", r.EndedEarly ? Json("data ends early") : Json(nullptr)},
        });
    const Json document = {
        {"archive", JsonText(archive)},
        {"names", names.empty() ? Json(nullptr) : Json(names)},
        {"count", rows.size()},
        {"entries", std::move(entries)},
    };
    const std::string text = document.dump(2, ' ', true);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

}  // namespace kelvorn_cli
