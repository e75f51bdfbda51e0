// Wiping secret text with a store the compiler may not drop.
#include "platform/posix/Secret.h"

#include <string.h>

#include <algorithm>

namespace vantorel::posix {

void SecretText::Assign(std::string_view text) {
    Clear();
    size_ = std::min(text.size(), kCapacity - 1);
    std::copy_n(text.data(), size_, buffer_);
    buffer_[size_] = '\0';
}

bool SecretText::Append(std::string_view text) {
    if (text.size() > kCapacity - 1 - size_) return false;
    std::copy_n(text.data(), text.size(), buffer_ + size_);
    size_ += text.size();
    buffer_[size_] = '\0';
    return true;
}

void SecretText::Truncate(std::size_t size) {
    if (size >= size_) return;
    explicit_bzero(buffer_ + size, size_ - size);
    size_ = size;
}

void SecretText::Clear() {
    explicit_bzero(buffer_, sizeof buffer_);
    size_ = 0;
}

}  // namespace vantorel::posix
