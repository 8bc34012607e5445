/*
 * Turns stored name and text bytes into printable UTF-8, and such text back into stored bytes.
 * Bytes that do not decode, or that decode to a control character, are shown as "\x" and two hex
 * digits each; a "\" that would itself read as such an escape is escaped too, so that escapes can
 * be told from text. Show does this for names, texts and paths, which differ in their decoder and
 * in whether line breaks may stand, and JFLNameFromText goes the other way. Names with an empty
 * encoding use the system code page in both directions.
 */
#include "jfl/NameText.h"

#include "CodePages.h"
#include "LogLine.h"
#include "Platform.h"
#include "jfl/JFLErrors.h"
#include "jfl/Utf8.h"

namespace JFLFile {

namespace {

// A code page's character is at most four bytes long (GB18030's longest).
constexpr std::size_t kLongestCharacter = 4;

// Built on the first call and kept, so the code page is asked for once and the reference
// DecoderFor hands on stays valid.
const TJFLNames& SystemText() {
    static const TJFLNames names(Concat("CP", platform::SystemCodePage()));
    return names;
}

const TJFLNames& DecoderFor(const TJFLNames& names) {
    return names.Encoding().empty() ? SystemText() : names;
}

bool IsControl(char32_t cp, bool keepLineBreaks) {
    if (keepLineBreaks && (cp == '\n' || cp == '\r' || cp == '\t')) return false;
    // Takes in DEL (0x7F) and the C1 controls up to 0x9F besides those below the blank.
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text[i] is a "\" that starts what reads as an escape.
bool LooksLikeEscape(std::string_view text, std::size_t i) {
    // All four characters must be there: "\x4" at the end of a text is plain text, not an escape.
    return text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
           IsHexDigit(text[i + 2]) && IsHexDigit(text[i + 3]);
}

void PutEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The single character that `bytes` decode to, when they decode to exactly one.
bool OneCharacter(const TJFLNames& decoder, std::string_view bytes, std::string& text,
                  char32_t& cp) {
    // The first character must reach to the end of the decoded text, so bytes that give two
    // characters are refused.
    return decoder.Decode(bytes, text) && !text.empty() &&
           Utf8SequenceAt(text, 0, cp) == text.size();
}

// Whether the whole text can stand as it is: printable, and no "\" that reads as an escape.
bool PlainText(std::string_view text, bool keepLineBreaks) {
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i, cp);
        if (n == 0 || IsControl(cp, keepLineBreaks) || LooksLikeEscape(text, i)) return false;
        i += n;
    }
    return true;
}

TShownName Show(std::string_view stored, const TJFLNames& decoder, bool keepLineBreaks) {
    TShownName shown{"", true};
    if (decoder.Decode(stored, shown.Text) && PlainText(shown.Text, keepLineBreaks)) return shown;

    // Character by character: the shortest run of bytes that is one character. UTF-8 says
    // itself how long its characters are.
    shown.Text.clear();
    const bool utf8 = decoder.Encoding() == "UTF-8";
    std::string one;
    char32_t cp = 0;
    for (std::size_t i = 0; i < stored.size();) {
        std::size_t taken = 0;
        if (utf8) {
            taken = Utf8SequenceAt(stored, i, cp);
            if (taken) one.assign(stored.substr(i, taken));
        } else {
            // When no length gives exactly one character, taken stays 0 and only this byte is
            // escaped, so decoding resumes at the next one.
            for (std::size_t len = 1; len <= kLongestCharacter && i + len <= stored.size(); ++len)
                if (OneCharacter(decoder, stored.substr(i, len), one, cp)) {
                    taken = len;
                    break;
                }
        }
        if (taken == 0 || IsControl(cp, keepLineBreaks)) {
            // A control character is escaped by its stored bytes, not by its code point: U+0085 in
            // UTF-8 becomes "\xc2\x85".
            const std::size_t bytes = taken == 0 ? 1 : taken;
            for (std::size_t k = 0; k < bytes; ++k)
                PutEscape(shown.Text, static_cast<unsigned char>(stored[i + k]));
            shown.IsText = false;
            i += bytes;
            continue;
        }
        // A "\" is escaped when what follows it would make it read as an escape.
        if (one == "\\" && LooksLikeEscape(stored, i))
            PutEscape(shown.Text, '\\');
        else
            shown.Text += one;
        i += taken;
    }
    return shown;
}

}  // namespace

TShownName ShowJFLName(std::string_view stored, const TJFLNames& names) {
    return Show(stored, DecoderFor(names), false);
}

TShownName ShowJFLText(std::string_view bytes, const TJFLNames& names) {
    return Show(bytes, DecoderFor(names), true);
}

TJFLNames SystemTextNames() {
    const unsigned codePage = platform::SystemCodePage();
    // Code page 65001 is UTF-8; default names stand for it instead of an encoding called
    // "CP65001".
    return codePage == 65001 ? TJFLNames() : TJFLNames(Concat("CP", codePage));
}

std::string ShowJFLPath(std::string_view path) {
    static const TJFLNames utf8("UTF-8");
    return Show(path, platform::Utf8Paths() ? utf8 : SystemText(), false).Text;
}

std::string JFLNameFromText(std::string_view text, const TJFLNames& names) {
    const TJFLNames& encoder = DecoderFor(names);
    std::string stored, run, bytes;
    // Encodes the text gathered since the last escape. It has to run before an escaped byte is
    // appended, or the bytes would come out of order: "a\xe9b" stores the encoded "a", the byte
    // 0xE9 as it is, then the encoded "b".
    auto flush = [&] {
        if (run.empty()) return;
        if (!encoder.Encode(run, bytes))
            throw EJFLError(Concat("The name \"", text,
                                   "\" cannot be stored: a character of it is ",
                                   names.Encoding().empty() ? std::string("not text of this system")
                                                            : "not in " + names.Encoding()));
        stored += bytes;
        run.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (LooksLikeEscape(text, i)) {
            flush();
            // LooksLikeEscape has checked both digits, so stoi cannot fail here and the value fits
            // one byte.
            stored += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 4;
            continue;
        }
        // Going on byte by byte splits no UTF-8 character, as a "\" does not occur inside a longer
        // sequence.
        run += text[i++];
    }
    flush();
    return stored;
}

}  // namespace JFLFile
