// Where a worker posts its result: a window in the program, a queue in tests.
// post() must be callable from any thread and must not block.
#pragma once

#include <cstdint>

namespace corvane {

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void post(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace corvane
