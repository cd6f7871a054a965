#pragma once
// The silent abort: a step stopped on purpose (the user has been told, or
// asked for it); whoever catches it goes on without a message.
#include "platform/rtl/Exception.h"

namespace cb::rtl {

class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

}  // namespace cb::rtl
