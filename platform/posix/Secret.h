// Text that must not outlive its use (a password): kept in one fixed buffer
// that is never reallocated, and wiped when it is cleared or destroyed.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantorel::posix {

class SecretText {
public:
    static constexpr std::size_t kCapacity = 512;

    SecretText() = default;
    explicit SecretText(std::string_view text) { Assign(text); }
    ~SecretText() { Clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Keeps at most kCapacity - 1 bytes.
    void Assign(std::string_view text);
    // Adds the bytes at the end; false (and nothing added) when they do not fit.
    bool Append(std::string_view text);
    // Keeps the first `size` bytes and wipes the rest.
    void Truncate(std::size_t size);
    void Clear();
    const char* CStr() const { return buffer_; }
    std::size_t Size() const { return size_; }

private:
    char buffer_[kCapacity] = {};
    std::size_t size_ = 0;
};

}  // namespace vantorel::posix
