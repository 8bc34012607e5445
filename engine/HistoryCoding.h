// The history's files as bytes: numbers little-endian at fixed widths, texts as their length
// and bytes. A reader never reads past its bytes and never believes a length it cannot hold:
// whatever a damaged file says, reading it raises EJFLHistoryDamaged and allocates no more
// than the file's own size.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "Platform.h"
#include "jfl/JFLErrors.h"

namespace JFLFile {

// A history file that is not what the history wrote: cut short, garbled, or gone.
class EJFLHistoryDamaged : public EJFLError {
  public:
    using EJFLError::EJFLError;
};

class THistoryWriter {
  public:
    void U8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) { Fixed(v); }
    void U64(std::uint64_t v) { Fixed(v); }
    void I64(std::int64_t v) { Fixed(static_cast<std::uint64_t>(v)); }
    void Text(std::string_view s) {
        U64(s.size());
        bytes_.append(s);
    }
    void Stamp(const platform::TVersionStamp& s) {
        U64(s.File.Device);
        U64(s.File.File);
        I64(s.File.Size);
        I64(s.File.Modified);
        I64(s.Changed);
    }
    const std::string& Bytes() const { return bytes_; }
    std::string& Bytes() { return bytes_; }

  private:
    template <class T>
    void Fixed(T v) {
        for (std::size_t i = 0; i < sizeof v; ++i)
            bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string bytes_;
};

class THistoryReader {
  public:
    // `what` names the file in the damage error's text.
    THistoryReader(std::string_view bytes, std::string what)
        : bytes_(bytes), what_(std::move(what)) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)[0]); }
    std::uint32_t U32() { return Fixed<std::uint32_t>(); }
    std::uint64_t U64() { return Fixed<std::uint64_t>(); }
    std::int64_t I64() { return static_cast<std::int64_t>(Fixed<std::uint64_t>()); }
    std::string Text() {
        const std::uint64_t n = U64();
        if (n > bytes_.size() - at_) Fail("a text runs past its end");
        return std::string(Take(static_cast<std::size_t>(n)));
    }
    platform::TVersionStamp Stamp() {
        platform::TVersionStamp s;
        s.File.Device = U64();
        s.File.File = U64();
        s.File.Size = I64();
        s.File.Modified = I64();
        s.Changed = I64();
        return s;
    }
    // A count of items of at least `itemSize` bytes each, which the rest must be able to hold.
    std::uint64_t Count(std::size_t itemSize) {
        const std::uint64_t n = U64();
        if (itemSize > 0 && n > (bytes_.size() - at_) / itemSize) Fail("a count runs past its end");
        return n;
    }
    std::size_t Position() const { return at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    [[noreturn]] void Fail(const std::string& why) const {
        throw EJFLHistoryDamaged(what_ + ": " + why);
    }

  private:
    std::string_view Take(std::size_t n) {
        if (n > bytes_.size() - at_) Fail("it ends early");
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    template <class T>
    T Fixed() {
        const std::string_view b = Take(sizeof(T));
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<T>(static_cast<std::uint8_t>(b[i])) << (8 * i);
        return v;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::string what_;
};

}  // namespace JFLFile
