#include "platform/imaging/PictureDecoder.h"
#include "support/TestPictures.h"

#include <QTest>
#include <QtEndian>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

namespace {

QByteArray le(quint32 value, int bytes) {
    char out[4];
    qToLittleEndian(value, out);
    return QByteArray(out, bytes);
}

// An icon (type 1) or cursor (type 2) of one entry that claims side x side pixels.
QByteArray iconFile(int type, int side, const QByteArray& picture) {
    return le(0, 2) + le(quint32(type), 2) + le(1, 2) + le(quint32(side % 256), 1) +
           le(quint32(side % 256), 1) + le(0, 2) + le(1, 2) + le(32, 2) +
           le(quint32(picture.size()), 4) + le(22, 4) + picture;
}

// A 32-bit bitmap's info header as icons hold it: twice the height, for the mask.
QByteArray bitmapHeader(QSize size) {
    return le(40, 4) + le(quint32(size.width()), 4) + le(quint32(size.height()) * 2u, 4) +
           le(1, 2) + le(32, 2) + QByteArray(24, '\0');
}

} // namespace

class IconEntriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksEachPictureByItsOwnHeader_data();
    void checksEachPictureByItsOwnHeader();
};

void IconEntriesTest::checksEachPictureByItsOwnHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");

    const QImage small = filled(QSize(8, 6), Qt::red);
    QTest::newRow("claims more than it holds") << iconFile(1, 255, encoded(small)) << Status::Ok;
    QTest::newRow("png of 5790 x 5790 said to be 16 x 16")
        << iconFile(1, 16, makePngHeader(QSize(5790, 5790))) << Status::TooLargeForFormat;
    QTest::newRow("cursor, png over the pixel limit")
        << iconFile(2, 32, makePngHeader(QSize(15000, 10001))) << Status::TooLarge;
    QTest::newRow("bitmap of 8000 x 8000 said to be 16 x 16")
        << iconFile(1, 16, bitmapHeader(QSize(8000, 8000))) << Status::TooLargeForFormat;
    QTest::newRow("bitmap, a side over 65535")
        << iconFile(1, 16, bitmapHeader(QSize(1, 0x40000000))) << Status::TooLarge;
}

// Qt goes by the directory's one-byte sizes; the memory goes by the picture's own.
void IconEntriesTest::checksEachPictureByItsOwnHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);

    const DecodedPicture picture = PictureDecoder::decode(bytes, QSize(50, 50), DisplayMode::Fit);
    QCOMPARE(picture.status, status);
    if (status == Status::Ok) {
        QCOMPARE(picture.sourceSize, QSize(8, 6));
    }
}

QTEST_MAIN(IconEntriesTest)
#include "IconEntriesTest.moc"
