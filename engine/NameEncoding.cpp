/*
 * Turns a user's name for a code page into a converter, and uses it to translate entry names
 * between stored bytes and UTF-8. TJFLNames holds the converter, and without an encoding it passes
 * names through as bytes. TJFLNameEncoding makes such an object the current one for its thread and
 * puts the previous one back at its end, so bindings must end in the reverse of the order they
 * began. RequireText and RequireStorable go through a whole list and report all its bad names in
 * one error, while EntryName and Stored raise for a single name.
 */
#include "jfl/NameEncoding.h"

#include <charconv>
#include <mutex>
#include <vector>

#include "CodePages.h"
#include "LogLine.h"
#include "Platform.h"
#include "jfl/JFLErrors.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// Changes only A to Z, whatever the locale; other bytes stay as they are.
std::string Lower(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

// The number after `prefix`, or 0.
unsigned NumberAfter(std::string_view s, std::string_view prefix) {
    if (!s.starts_with(prefix) || s.size() == prefix.size()) return 0;
    unsigned n = 0;
    const auto r = std::from_chars(s.data() + prefix.size(), s.data() + s.size(), n);
    // The digits must run to the end of the text and the number must fit 16 bits: "cp1251" gives
    // 1251, while "cp1251x" and "cp70000" give 0.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && n <= 65535 ? n : 0;
}

// The code page number a user's name stands for, or 0.
unsigned CodePageNumber(std::string_view name) {
    const std::string l = Lower(name);
    if (l == "utf-8" || l == "utf8") return 65001;
    if (l == "shift_jis" || l == "sjis") return 932;
    if (l == "gbk") return 936;
    if (l == "big5") return 950;
    if (l == "gb18030") return 54936;
    if (l == "koi8-r") return 20866;
    if (l == "koi8-u") return 21866;
    // "iso-8859-5" gives 28595. The standard has no part 12, so that one is refused; a refused
    // part matches neither prefix below and ends as 0.
    if (const unsigned part = NumberAfter(l, "iso-8859-"); part >= 1 && part <= 15 && part != 12)
        return 28590 + part;
    if (const unsigned n = NumberAfter(l, "cp")) return n;
    return NumberAfter(l, "windows-");
}

std::string DisplayName(unsigned number) {
    switch (number) {
        case 65001:
            return "UTF-8";
        case 54936:
            return "GB18030";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        default:
            break;
    }
    // Undoes the sum in CodePageNumber, so "cp28595" and "iso-8859-5" both show as ISO-8859-5.
    if (number >= 28591 && number <= 28605) return Concat("ISO-8859-", number - 28590);
    return Concat("CP", number);
}

// Names are split at these and matched against ASCII text: a code page that gives them other
// bytes would make other files of the same names.
constexpr std::string_view kAsciiProbe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._-/\\:";

// The code page of a user's name for it, with its display name, when it keeps ASCII as it is.
std::unique_ptr<platform::TCodePage> OpenNamed(std::string_view name, std::string& display) {
    const unsigned number = CodePageNumber(name);
    if (number == 0) return nullptr;
    std::unique_ptr<platform::TCodePage> codePage = platform::OpenCodePage(number);
    std::string text, bytes;
    if (!codePage || !codePage->ToUtf8(kAsciiProbe, text) || text != kAsciiProbe ||
        !codePage->FromUtf8(kAsciiProbe, bytes) || bytes != kAsciiProbe)
        return nullptr;
    display = DisplayName(number);
    return codePage;
}

// Each thread has its own binding: one made on one thread is not seen by another.
thread_local TJFLNames boundNames;

}  // namespace

std::string CanonicalNameEncoding(std::string_view name) {
    std::string display;
    return OpenNamed(name, display) ? display : "";
}

// A converter is not for two threads at once: every conversion takes the lock.
struct TJFLNames::TCodePage {
    std::mutex Lock;
    std::unique_ptr<platform::TCodePage> Converter;
};

TJFLNames::TJFLNames(const std::string& encoding) {
    if (encoding.empty()) return;
    codePage_ = std::make_shared<TCodePage>();
    // OpenNamed also fills name_ with the display form that the error messages use, so "cp1251"
    // appears there as CP1251.
    codePage_->Converter = OpenNamed(encoding, name_);
    if (!codePage_->Converter) throw EJFLError("Unknown encoding for names: \"" + encoding + "\"");
}

bool TJFLNames::Decode(std::string_view stored, std::string& text) const {
    if (!codePage_) return false;
    const std::lock_guard lock(codePage_->Lock);
    std::string again;
    // Converting without an error is not enough. The text must convert back to the same bytes, or
    // two different stored names could become one text. A decoded NUL is refused too, since it
    // would end the name early wherever it is used as a C string.
    return codePage_->Converter->ToUtf8(stored, text) && text.find('\0') == std::string::npos &&
           codePage_->Converter->FromUtf8(text, again) && again == stored;
}

bool TJFLNames::Encode(std::string_view text, std::string& stored) const {
    if (!codePage_) return false;
    const std::lock_guard lock(codePage_->Lock);
    std::string again;
    return codePage_->Converter->FromUtf8(text, stored) &&
           codePage_->Converter->ToUtf8(stored, again) && again == text;
}

namespace {

// Why `names` cannot store the file name ("" when it can), and the bytes it gets.
std::string StoreRefusal(const TJFLNames& names, std::string_view fileName, std::string& bytes) {
    // Encode also fails when no encoding is chosen, so callers test codePage_ first; otherwise
    // this reason would be given for every name.
    if (!names.Encode(fileName, bytes))
        return Concat("a character of it is not in ", names.Encoding());
    // The limit counts encoded bytes, not characters: 150 Cyrillic letters take 300 bytes in UTF-8
    // and are refused, but take 150 in CP1251 and fit.
    if (bytes.size() > static_cast<std::size_t>(kNameSize))
        return Concat("it takes ", bytes.size(), " bytes in ", names.Encoding(), ", more than the ",
                      kNameSize, " a stored name holds");
    return "";
}

}  // namespace

std::string TJFLNames::EntryName(const TJFLFileEntry& e) const {
    std::string stored = ConvertJFLFileNameToString(e.Name);
    if (!codePage_) return stored;
    std::string text;
    if (!Decode(stored, text))
        throw EJFLError(Concat("The name ", HexBytes(stored), " is not ", name_, " text"));
    return text;
}

TJFLFileName TJFLNames::Stored(std::string_view fileName) const {
    if (!codePage_) return MakeJFLFileName(fileName);
    std::string bytes;
    const std::string refusal = StoreRefusal(*this, fileName, bytes);
    if (!refusal.empty())
        throw EJFLError(Concat("The file name \"", fileName, "\" cannot be stored: ", refusal));
    return MakeJFLFileName(bytes);
}

void TJFLNames::RequireText(const TJFLFileEntries& entries, const std::string& archivePath) const {
    if (!codePage_) return;
    std::vector<std::string> bad;
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string stored = ConvertJFLFileNameToString(entries[i].Name);
        // The bytes are shown in hex because a name that does not decode has no text to show.
        if (!Decode(stored, text)) bad.push_back(Concat("entry ", i, ": ", HexBytes(stored)));
    }
    if (bad.empty()) return;
    throw EJFLError(Concat(bad.size(), bad.size() == 1 ? " name of \"" : " names of \"",
                           archivePath, bad.size() == 1 ? "\" is not " : "\" are not ", name_,
                           " text (", NameList(bad), ")"));
}

void TJFLNames::RequireStorable(const TStringList& paths) const {
    if (!codePage_) return;
    std::vector<std::string> bad;
    std::string bytes;
    for (const std::string& path : paths) {
        // Only the last part of the path is encoded and measured, but the message gives the whole
        // path so that files of the same name in different directories can be told apart.
        const std::string refusal = StoreRefusal(*this, ExtractFileName(path), bytes);
        if (!refusal.empty()) bad.push_back(Concat("\"", path, "\": ", refusal));
    }
    if (bad.empty()) return;
    throw EJFLError(Concat(bad.size(), bad.size() == 1 ? " file name" : " file names",
                           " cannot be stored in ", name_, " (", NameList(bad), ")"));
}

// The temporary is built first, so an unknown encoding raises before any binding has changed.
TJFLNameEncoding::TJFLNameEncoding(const std::string& name) : TJFLNameEncoding(TJFLNames(name)) {}

TJFLNameEncoding::TJFLNameEncoding(const TJFLNames& names)
    : previous_(boundNames), previousUtf8Paths_(platform::Utf8Paths()) {
    // The binding and the path mode change together: decoded names are UTF-8, and paths built from
    // them must be read as such. The old values were saved in the initializer list, before this
    // line overwrites them.
    boundNames = names;
    platform::SetUtf8Paths(!names.Encoding().empty());
}

// Must run on the thread that made the object, because the binding it restores is that thread's
// own.
TJFLNameEncoding::~TJFLNameEncoding() {
    boundNames = previous_;
    platform::SetUtf8Paths(previousUtf8Paths_);
}

// The reference is to the thread's own variable, so what it shows changes with the next binding;
// copy it to keep the present one.
const TJFLNames& BoundJFLNames() {
    return boundNames;
}

std::string HexBytes(std::string_view bytes, std::string_view separator) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        // Plain char may be signed, and a byte such as FF would then give a negative index; as
        // unsigned it is 255, whose halves are 15 and 15.
        const auto b = static_cast<unsigned char>(c);
        if (!hex.empty()) hex.append(separator);
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0xF]);
    }
    return hex;
}

}  // namespace JFLFile
