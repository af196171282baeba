#pragma once
#include <QByteArray>
#include <string_view>

class QTextCursor;
class QTextDocument;
class QTextImageFormat;

// A \pict group as it is read: its kind, its size in twips and its bytes,
// given as hex digits or as \bin data.
class TRtfPicture {
public:
    enum Kind { None, Png, Jpeg, Other };
    enum Result { Inserted, Unsupported, Damaged };

    Kind kind = None;
    int goalWidth = 0, goalHeight = 0; // twips
    int scaleX = 100, scaleY = 100;    // percent

    void addHex(std::string_view ADigits);
    void addBinary(std::string_view ABytes) {
        data_.append(ABytes.data(), qsizetype(ABytes.size()));
    }
    // Puts the picture into the cursor's document as a resource and shows
    // it at the cursor.
    Result insert(QTextCursor& ACursor) const;

private:
    QByteArray data_;
    int highNibble_ = -1;
};

// The \pict group of the picture that AFormat shows, or nothing when its
// image cannot be had.
QByteArray UF_RtfPictureGroup(const QTextDocument* ADoc, const QTextImageFormat& AFormat);
