#pragma once

#include <QFont>

namespace lorvane::ui {

// The window's font on Windows: the faces every Chinese Windows brings, Microsoft YaHei for the
// screen and SimSun after it, asked for by their Chinese and their English names where they are
// installed. `base`'s own face comes next, and where neither is installed Qt takes the Chinese
// letters from whichever installed font has them; the size stays `base`'s.
QFont chineseWindowsFont(QFont base);

} // namespace lorvane::ui
