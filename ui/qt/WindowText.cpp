/*
 * Converts between the engine's byte strings and Qt's UTF-16 strings, with one pair of functions
 * for Windows and another for the other platforms. On Windows both directions use Qt's local 8-bit
 * conversion. Elsewhere each byte that cannot be shown becomes one lone low surrogate on the way
 * in and is turned back into that byte on the way out, so both functions must keep to the same
 * base value.
 */
#include "WindowText.h"

#ifndef Q_OS_WIN
#include "jfl/Utf8.h"
#endif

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

constexpr char16_t kEscapeBase = 0xDC00;  // + the byte, for bytes 0x80..0xFF

// The valid UTF-8 sequence at s[i] that the widgets may show as it is: the line and
// paragraph separators are not, so that a name never breaks a line of the log pane.
std::size_t ShownSequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
    const std::size_t n = JFLFile::Utf8SequenceAt(s, i, cp);
    if (cp == QChar::LineSeparator || cp == QChar::ParagraphSeparator) return 0;
    return n;
}

}  // namespace

QString FromEngineText(std::string_view bytes) {
    // A replacement character in this result may come from invalid bytes or from a real U+FFFD in
    // the name; the loop below tells them apart.
    const QString fast = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!fast.contains(QChar::ReplacementCharacter) && !fast.contains(QChar::LineSeparator) &&
        !fast.contains(QChar::ParagraphSeparator))
        return fast;

    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        if (const std::size_t n = ShownSequenceAt(bytes, i, cp)) {
            if (cp >= 0x10000) {
                out += QChar(QChar::highSurrogate(cp));
                out += QChar(QChar::lowSurrogate(cp));
            } else {
                out += QChar(static_cast<char16_t>(cp));
            }
            i += n;
        } else {
            // Only one byte is consumed, so decoding resumes at the very next one: U+2028, stored
            // as E2 80 A8, becomes U+DCE2 U+DC80 U+DCA8.
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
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
        // Pairs are tested first, because a pair's low half may itself lie in U+DC80..U+DCFF and
        // would otherwise be written as a single byte.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            JFLFile::AppendUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out += static_cast<char>(u - kEscapeBase);
        } else if (QChar::isSurrogate(u)) {
            JFLFile::AppendUtf8(out, QChar::ReplacementCharacter);
        } else {
            JFLFile::AppendUtf8(out, u);
        }
    }
    return out;
}

#endif

}  // namespace kelvorn_ui
