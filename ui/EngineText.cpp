/*
 * Converts between the engine's byte strings and Qt's UTF-16 text. On Windows both directions use
 * the local 8-bit encoding. Elsewhere the bytes are read as UTF-8, and a byte that fits no
 * accepted sequence travels through the text as a lone low surrogate, which ToEngineText turns
 * back into that byte. A file name in some older encoding can thus be shown in a window and still
 * reach the engine with its bytes intact.
 */
#include "EngineText.h"

namespace kelvorn_ui {

#ifdef Q_OS_WIN

QString FromEngineText(std::string_view bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToEngineText(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

#else

namespace {

// Byte 0xE9 becomes 0xDCE9. Valid UTF-8 never decodes to a lone surrogate, so an escape cannot be
// confused with real text.
constexpr char16_t kEscapeBase = 0xDC00;  // + the byte, for bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at s[i], or 0 when the byte there does not start one.
std::size_t ValidSequence(std::string_view s, std::size_t i, char32_t& cp) {
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and fail the
    // range tests below.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // The bound is tested before the byte is read, so a sequence cut off by the end of the input
    // yields 0.
    const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF && cont(1)) {
        cp = (char32_t(c & 0x1F) << 6) | (b(1) & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
        cp = (char32_t(c & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, surrogate
        // Valid UTF-8, but refused so that a name holding one does not break into two lines in the
        // log pane. U+2028 (E2 80 A8) becomes the three escapes DCE2 DC80 DCA8 and is restored
        // from them.
        if (cp == QChar::LineSeparator || cp == QChar::ParagraphSeparator) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        cp = (char32_t(c & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
             (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF) return 0;
        return 4;
    }
    return 0;
}

// The caller keeps surrogates out, as they would be encoded unchecked. U+20AC takes the third
// branch and gives E2 82 AC.
void PutUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

QString FromEngineText(std::string_view bytes) {
    const QString fast = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A replacement character means either a bad byte or a real U+FFFD in the input; the slow path
    // below tells them apart and keeps the real one.
    if (!fast.contains(QChar::ReplacementCharacter) && !fast.contains(QChar::LineSeparator) &&
        !fast.contains(QChar::ParagraphSeparator))
        return fast;

    QString out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        if (const std::size_t n = ValidSequence(bytes, i, cp)) {
            if (cp >= 0x10000) {
                out += QChar(QChar::highSurrogate(cp));
                out += QChar(QChar::lowSurrogate(cp));
            } else {
                out += QChar(static_cast<char16_t>(cp));
            }
            i += n;
        } else {
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            // Steps over one byte only, so a valid sequence right after a bad byte is still
            // recognised.
            ++i;
        }
    }
    return out;
}

std::string ToEngineText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Pairs must be tested before escapes: U+1F480 is D83D DC80, and its second half alone
        // would look like the escape of byte 0x80.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            PutUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out += static_cast<char>(u - kEscapeBase);
        } else if (QChar::isSurrogate(u)) {
            // A surrogate that is neither half of a pair nor an escape has no UTF-8 form.
            PutUtf8(out, QChar::ReplacementCharacter);
        } else {
            PutUtf8(out, u);
        }
    }
    return out;
}

#endif

}  // namespace kelvorn_ui
