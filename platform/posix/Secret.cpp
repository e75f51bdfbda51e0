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

void SecretText::Clear() {
    explicit_bzero(buffer_, sizeof buffer_);
    size_ = 0;
}

}  // namespace vantorel::posix
