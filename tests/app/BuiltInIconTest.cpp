/*
 * Checks the icons BuiltInIcon::of builds from picture files: the sizes they offer, the size of
 * the pixmaps they give, and the use of a picture decoded beforehand. The cases build their own
 * icons and share no state, so their order does not matter.
 */
#include "app/BuiltInIcon.h"

#include "app/WindowDescription.h"

#include <QPixmap>
#include <QTest>

using namespace pelomir;

class BuiltInIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheFilesSizes() {
        const QIcon icon = BuiltInIcon::of(asset::ProgramIcon);
        // The lists are compared in order, so the sizes must also come smallest first.
        const QList<QSize> expected = {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
        QCOMPARE(icon.availableSizes(), expected);
        QVERIFY(!icon.isNull());
        // A path with no picture behind it must give a null icon, not one that draws nothing.
        QVERIFY(BuiltInIcon::of({QStringLiteral(":/assets/none.png")}).isNull());
    }

    // Qt Test pairs this table with the test of the same name less _data and runs that once for
    // each row. A request up to 128 is met exactly; 300 stops at 128.
    void givesTheNearestLargerFile_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("given");
        QTest::newRow("a file's size") << 48 << 48;
        QTest::newRow("between sizes, scaled down") << 40 << 40;
        QTest::newRow("below the smallest") << 8 << 8;
        QTest::newRow("above the largest, not enlarged") << 300 << 128;
    }
    void givesTheNearestLargerFile() {
        QFETCH(int, asked);
        QFETCH(int, given);
        QIcon icon = BuiltInIcon::of(asset::ProgramIcon);
        const QPixmap pixmap = icon.pixmap(QSize(asked, asked));
        QCOMPARE(pixmap.size(), QSize(given, given));
        // actualSize() has to promise what pixmap() delivers, as layouts reserve room by it.
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(given, given));
        // A pixmap of the right size could still be blank, so its middle must hold some colour.
        QVERIFY(pixmap.toImage().pixelColor(given / 2, given / 2).alpha() > 0);
    }

    // A picture decoded beforehand serves the first request only; later ones read the file.
    void decodedPictureServesOnce() {
        const QStringList paths = {asset::ProgramIcon.first()};
        QImage stand(16, 16, QImage::Format_ARGB32_Premultiplied);
        // Plain red differs from the icon file at the pixel checked, so the colour tells which
        // source answered: red for the first request, the file's own colour for the second.
        stand.fill(Qt::red);
        QIcon icon = BuiltInIcon::of(paths, {stand});
        const QImage first = icon.pixmap(QSize(16, 16)).toImage();
        const QImage second = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(first.pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(second.size(), QSize(16, 16));
        QVERIFY(second.pixelColor(8, 8) != QColor(Qt::red));
    }
};

QTEST_MAIN(BuiltInIconTest)
#include "BuiltInIconTest.moc"
