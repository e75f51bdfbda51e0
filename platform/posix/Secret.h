// Text that must not outlive its use (a password): kept in a memory page of
// its own that is never reallocated, locked in memory where the system allows
// it (never swapped out) and left out of core dumps, and wiped when it is
// cleared or destroyed. While any secret exists the process is not dumpable,
// so a crash leaves no core file at all; when the last one goes, the process
// may dump again as before, so that other crashes still leave a core.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace vantorel::posix {

// While one of these exists the process leaves no core file (PR_SET_DUMPABLE
// 0); the last one to go gives back the dumpability found by the first.
class NoCoreDumps {
public:
    NoCoreDumps();
    ~NoCoreDumps();
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;
};

// The end of a secret's page: wiped, unlocked, unmapped.
struct SecretPageRelease {
    std::size_t Length = 0;
    bool Locked = false;
    void operator()(char* page) const;
};

class SecretText {
public:
    static constexpr std::size_t kCapacity = 512;

    // Raises std::bad_alloc when no page can be had for the text.
    SecretText();
    explicit SecretText(std::string_view text) : SecretText() { Assign(text); }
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
    const char* CStr() const { return buffer_.get(); }
    std::size_t Size() const { return size_; }
    // Whether the page is locked in memory (the system's limit may refuse it).
    bool Locked() const { return buffer_.get_deleter().Locked; }

private:
    NoCoreDumps noCoreDumps_;  // first: it outlives the page
    std::unique_ptr<char, SecretPageRelease> buffer_;
    std::size_t size_ = 0;
};

}  // namespace vantorel::posix
