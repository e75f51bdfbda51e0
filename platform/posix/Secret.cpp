// Secret text in a locked page that core dumps leave out, wiped with a store
// the compiler may not drop; the process is kept from dumping meanwhile.
#include "platform/posix/Secret.h"

#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace vantorel::posix {

namespace {

// The holders of NoCoreDumps (one thread, so no lock) and the dumpability
// found by the first of them.
int noCoreDumpHolders = 0;
int dumpableBefore = 1;

std::size_t PageLength() {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t length = page > 0 ? static_cast<std::size_t>(page) : 4096;
    return std::max(length, SecretText::kCapacity);
}

}  // namespace

NoCoreDumps::NoCoreDumps() {
    if (noCoreDumpHolders++ > 0) return;
    const int now = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    dumpableBefore = now == 0 ? 0 : 1;  // 2 (root-only dumps) cannot be set again; it comes back as 1
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

NoCoreDumps::~NoCoreDumps() {
    if (--noCoreDumpHolders == 0) prctl(PR_SET_DUMPABLE, dumpableBefore, 0, 0, 0);
}

void SecretPageRelease::operator()(char* page) const {
    explicit_bzero(page, Length);
    if (Locked) munlock(page, Length);
    munmap(page, Length);
}

SecretText::SecretText() {
    const std::size_t length = PageLength();
    void* page = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) throw std::bad_alloc();
    madvise(page, length, MADV_DONTDUMP);  // a core file written anyway leaves the page out
    const bool locked = mlock(page, length) == 0;
    buffer_ = std::unique_ptr<char, SecretPageRelease>(static_cast<char*>(page), SecretPageRelease{length, locked});
}

void SecretText::Assign(std::string_view text) {
    Clear();
    size_ = std::min(text.size(), kCapacity - 1);
    std::copy_n(text.data(), size_, buffer_.get());
    buffer_.get()[size_] = '\0';
}

bool SecretText::Append(std::string_view text) {
    if (text.size() > kCapacity - 1 - size_) return false;
    std::copy_n(text.data(), text.size(), buffer_.get() + size_);
    size_ += text.size();
    buffer_.get()[size_] = '\0';
    return true;
}

void SecretText::Truncate(std::size_t size) {
    if (size >= size_) return;
    explicit_bzero(buffer_.get() + size, size_ - size);
    size_ = size;
}

void SecretText::Clear() {
    explicit_bzero(buffer_.get(), kCapacity);
    size_ = 0;
}

}  // namespace vantorel::posix
