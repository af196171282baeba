#pragma once
#include <QByteArray>
#include <QString>

// Helpers every picture store shares (diary, notes, addresses).

// Whether the file name ends in ".jpg" or ".jpeg", in any case.
bool UF_IsJpegName(const QString& AFileName);
// The thumbnail JPEG of a picture: at most 120 pixels wide. Throws
// std::runtime_error when the picture cannot be decoded.
QByteArray UF_MakeThumb(const QByteArray& APicture);
