#pragma once

#include "platform/clipboard.h"

namespace lorvane::ui {

// The application's clipboard (QGuiApplication::clipboard()), in GBK.
class SystemClipboard : public Clipboard {
public:
    Text text() const override;
    void setText(const Text& text) override;
};

} // namespace lorvane::ui
