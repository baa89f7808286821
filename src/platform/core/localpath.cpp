// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/localpath.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

namespace {

// Converts paths between the system's bytes and QString, and splits or resolves them in byte form.
// Decoding checks the bytes with a strict UTF-8 test and shifts each byte that starts no valid
// sequence into the surrogate range from this base; encoding and display look for that range. The
// functions share no state, and the executable's path goes through the same decoder.
constexpr char16_t EscapeBase = 0xDC00;

// The range starts at 0x80 because a byte below that is valid UTF-8 by itself and is never
// escaped.
bool isEscapedByte(char16_t unit)
{
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at text[i], or 0 when none starts
// there (strict: no overlong forms, no surrogates, nothing past U+10FFFF).
qsizetype utf8Length(QByteArrayView text, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return uchar(text[k]); };
    const uchar lead = byte(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // These bounds are for the second byte only; later bytes may be anything from 0x80 to 0xBF.
    uchar low = 0x80;
    uchar high = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would be a surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the bytes after the lead are read: a sequence cut off by the end of the
    // text would be read past it.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString DecodeLocalPath(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = utf8Length(bytes, i);
        if (length == 0) {
            // Only this one byte is used up, so decoding picks up again at the next: 0xFF followed
            // by "a" gives U+DCFF and "a".
            path.append(QChar(char16_t(EscapeBase + uchar(bytes[i]))));
            ++i;
        } else {
            path.append(QString::fromUtf8(bytes.sliced(i, length)));
            i += length;
        }
    }
    return path;
}

QByteArray EncodeLocalPath(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    // Runs one step past the last character, so that the final run of ordinary text is written by
    // the same code as the others.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscapedByte(path[i].unicode()))
            continue;
        bytes += QStringView(path).sliced(start, i - start).toUtf8();
        if (i < path.size())
            bytes += char(path[i].unicode() - EscapeBase);
        start = i + 1;
    }
    return bytes;
}

QString DisplayLocalPath(const QString& path)
{
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        if (isEscapedByte(c.unicode()))
            shown += QStringLiteral("\\x%1").arg(
                int(c.unicode() - EscapeBase), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QByteArray FolderOfLocalPath(const QByteArray& path)
{
    // "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray CanonicalLocalPath(const QByteArray& path)
{
    // With a null buffer realpath allocates the result itself, so it is copied and then freed
    // here.
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

QString ExecutableLocalPath()
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", target.data(), size_t(target.size()));
        if (length < 0)
            return {};
        // readlink cuts a long target without an error, so a result that fills the buffer may be
        // incomplete and is read again into one twice the size.
        if (length < target.size())
            return DecodeLocalPath(QByteArrayView(target.constData(), length));
        target.resize(target.size() * 2);
    }
}
