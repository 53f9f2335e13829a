#pragma once

#include "text/text.h"

namespace lorvane {

// The system clipboard as the trade uses it: plain text in GBK, in and out.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text, or the empty text when it holds none.
    virtual Text text() const = 0;
    virtual void setText(const Text& text) = 0;
};

} // namespace lorvane
