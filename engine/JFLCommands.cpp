#include "JFLCommands.h"

namespace JFLFile {

void RunPackCommand(const std::string& archive, const std::string& dir) {
    WithOpenArchive([&] { InitJFLForWriting(archive); }, [&] { CreateFullJFLFromDirectory(dir); });
}

void RunUnpackCommand(const std::string& archive, const std::string& dir) {
    WithOpenArchive([&] { InitJFLForReading(archive); }, [&] { ExtractFullJFLToDirectory(dir); });
}

TStringList RunCheckCommand(const std::string& archive) {
    return WithOpenArchive([&] { InitJFLForReading(archive); }, [] { return CheckJFLStructure(); });
}

}  // namespace JFLFile
