// The commands as the window and the command line run them: open the archive, run one
// operation, close it. The reporting sink is bound by the caller beforehand. When the
// operation fails the archive is closed before the error goes on, so a failed command never
// keeps a later one from opening the same file, and an archive it was writing is dropped: the
// file keeps what it held before.
#pragma once

#include <string>
#include <type_traits>

#include "JFLFile.h"

namespace JFLFile {

// InitJFLForWriting(archive), CreateFullJFLFromDirectory(dir), UnInitJFL.
void RunPackCommand(const std::string& archive, const std::string& dir);
// InitJFLForReading(archive), ExtractFullJFLToDirectory(dir), UnInitJFL.
void RunUnpackCommand(const std::string& archive, const std::string& dir);
// InitJFLForReading(archive), CheckJFLStructure, UnInitJFL; returns the findings.
TStringList RunCheckCommand(const std::string& archive);

// Runs `operation` on the archive that `open` opened, closing it on every way out.
template <class Open, class Operation>
auto WithOpenArchive(Open&& open, Operation&& operation) {
    open();
    try {
        if constexpr (std::is_void_v<decltype(operation())>) {
            operation();
            UnInitJFL();
        } else {
            auto result = operation();
            UnInitJFL();
            return result;
        }
    } catch (...) {
        DiscardJFL();  // an archive being written is dropped; its file stays as it was
        throw;
    }
}

}  // namespace JFLFile
