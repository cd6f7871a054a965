#pragma once
// Errors of the GIF code: EInvalidGraphicOperation for a picture that cannot
// be read, written or changed; GIFException, a kind of it, for the block
// codec's own checks.
#include "platform/rtl/Abort.h"
#include "platform/rtl/Exception.h"

namespace cb::gif {

class EInvalidGraphicOperation : public cb::rtl::Exception {
public:
    using cb::rtl::Exception::Exception;
};

class GIFException : public EInvalidGraphicOperation {
public:
    using EInvalidGraphicOperation::EInvalidGraphicOperation;
};

// A silent abort: the image went while one of its events ran; the call that
// fired the event ends without touching it again.
class EGIFImageGone : public cb::rtl::EAbort {};

}  // namespace cb::gif
