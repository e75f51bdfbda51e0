// XCB replies and errors are malloc'd by libxcb: owned here, freed with free().
#pragma once

#include <cstdlib>
#include <memory>

namespace vantorel::x11 {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace vantorel::x11
