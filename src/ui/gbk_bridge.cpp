#include "ui/gbk_bridge.h"

#include "text/gbk.h"

namespace lorvane::ui {

Text toGbk(const QString& text)
{
    return utf8ToGbk(text.toStdString());
}

QString fromGbk(const Text& text)
{
    return QString::fromStdString(gbkToUtf8(text));
}

Text multiLineToGbk(const QString& text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return toGbk(crlf);
}

QString multiLineFromGbk(const Text& text)
{
    QString lines = fromGbk(text);
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return lines;
}

} // namespace lorvane::ui
