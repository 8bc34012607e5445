/*
 * Turns text and exceptions into what the terminal shows and the process returns. Printable walks
 * the bytes once and replaces control bytes with escapes; the error and warning texts are
 * assembled first and then passed through it whole, so names inside them are covered too.
 */
#include "Messages.h"

#include <cstdio>
#include <vector>

#include "CommandLine.h"
#include "jfl/JFLErrors.h"
#include "jfl/System.h"
#include "jfl/Utf8.h"

namespace kelvorn_cli {

namespace {

// Taking an unsigned char matters: a negative char would be widened and print as "\xffffffe9"
// instead of "\xe9".
void PutEscape(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

}  // namespace

std::string Printable(std::string_view text) {
    const bool utf8 = JFLFile::platform::TerminalTakesUtf8();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Line feeds and tabs are escaped as well, so a caller adds its own line end after calling
        // this.
        if (byte < 0x20 || byte == 0x7F) {
            PutEscape(out, byte);
            ++i;
            continue;
        }
        if (byte < 0x80 || !utf8) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t n = JFLFile::Utf8SequenceAt(text, i, cp);
        // A malformed sequence costs one byte, and reading resumes at the next; a C1 control is
        // escaped whole, so U+0085 shows as "\xc2\x85".
        if (n == 0 || (cp >= 0x80 && cp <= 0x9F)) {  // not text, or a C1 control
            for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k)
                PutEscape(out, static_cast<unsigned char>(text[i + k]));
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string ErrorText(const std::exception& error) {
    return Printable(JFLFile::ExplainedError(error));
}

std::string NotKeptText(const std::string& archive, const std::string& notKept) {
    if (notKept.empty()) return "";
    return Printable("warning: \"" + archive + "\" could not keep its " + notKept +
                     ": the system does not allow this user to give " +
                     (notKept.find(" and ") != std::string::npos ? "them" : "it"));
}

// An interrupt by signal 2 gives 130.
int ExitCodeFor(const std::exception& error, int failure) {
    if (const auto* e = dynamic_cast<const JFLFile::EJFLInterrupted*>(&error))
        return 128 + e->Signal;
    return failure;
}

}  // namespace kelvorn_cli
