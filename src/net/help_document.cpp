/*
 * Turns a help page's bytes into text by trying one encoding after another, and splits the running
 * executable's path into directory and file name.
 */
#include "net/help_document.h"

#include "text/gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace lorvane::net {

namespace {

QString fromUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool declaresCharset(const QByteArray& html)
{
    // A match anywhere in the first 4096 bytes counts, even outside a tag.
    return html.left(4096).toLower().contains("charset");
}

} // namespace

QString decodeHelpPage(const HelpPageSource& source)
{
    if (source.builtIn)
        return fromUtf8(source.html);
    const QByteArray bytes(source.html.data(), static_cast<qsizetype>(source.html.size()));
    if (declaresCharset(bytes)) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            // A declared charset that does not fit the bytes is dropped, and the UTF-8 trial
            // follows.
            if (!decoder.hasError())
                return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // GBK comes last: UTF-8 text often passes as GBK too, while GBK text seldom passes as UTF-8.
    return fromUtf8(gbkToUtf8(source.html));
}

ProgramLocation currentProgramLocation()
{
    // UTF-8, as the core carries every path: the file name encoding of Qt is the code page on Windows.
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    return {executable.absolutePath().toStdString(), executable.fileName().toStdString()};
}

} // namespace lorvane::net
