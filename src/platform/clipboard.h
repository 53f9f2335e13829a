#pragma once

#include "text/text.h"

#include <functional>
#include <string_view>

namespace lorvane {

// The system clipboard as the trade uses it: plain text in GBK, in and out.
//
// Every text the program copies goes through setText, which remembers it: a watcher of the
// clipboard takes what a customer sent, never the program's own result text, report-up text or
// statement coming back round.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text, or the empty text when it holds none.
    virtual Text text() const = 0;
    // Puts the program's own text on the clipboard.
    void setText(const Text& text);
    // Whether `text` is what the program put there last. Line ends do not count: a system may
    // hand back CR LF as LF.
    bool isOwn(std::string_view text) const;
    // Calls `changed` after every change of the clipboard's content, by this program or another;
    // an empty function stops the calls. One watcher at a time.
    virtual void watch(std::function<void()> changed) = 0;

protected:
    virtual void put(const Text& text) = 0;

private:
    Text m_own;
    bool m_hasOwn = false;
};

} // namespace lorvane
