#include "WindowArguments.h"

#include "jfl/NameEncoding.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;

TWindowArguments ParseWindowArguments(const std::vector<std::string>& args) {
    TWindowArguments parsed;
    const std::string usage = "usage: kelvorn [--names ENCODING] [ARCHIVE]";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--names" || a.starts_with("--names=")) {
            const std::string value =
                a == "--names" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(8);
            parsed.Names = JFLFile::CanonicalNameEncoding(value);
            if (parsed.Names.empty()) {
                parsed.Error = Concat("Unknown encoding for names: \"", value, "\"\n", usage);
                return parsed;
            }
        } else if (a.starts_with("-") && a.size() > 1 && !parsed.Archive) {
            parsed.Error = Concat("Unknown option \"", a, "\"\n", usage);
            return parsed;
        } else if (!parsed.Archive) {
            parsed.Archive = a;
        } else {
            parsed.Error = Concat("One archive at a time: \"", a, "\" is one too many\n", usage);
            return parsed;
        }
    }
    return parsed;
}

}  // namespace kelvorn_ui
