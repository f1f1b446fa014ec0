#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The committed artwork is what make_assets paints, so a change to a painter shows in the
// pictures it changes and nowhere else.
class AssetsReproduceTest : public QObject {
    Q_OBJECT

    static QStringList filesUnder(const QString& root) {
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // Largest difference of one channel between two pictures of one size; -1 otherwise.
    static int largestDifference(const QImage& a, const QImage& b) {
        if (a.isNull() || a.size() != b.size())
            return -1;
        const QImage x = a.convertToFormat(QImage::Format_ARGB32);
        const QImage y = b.convertToFormat(QImage::Format_ARGB32);
        int most = 0;
        for (int row = 0; row < x.height(); ++row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            for (int i = 0; i < x.width() * 4; ++i)
                most = std::max(most, std::abs(p[i] - q[i]));
        }
        return most;
    }

private Q_SLOTS:
    void everyAssetIsPaintedAgain() {
        QTemporaryDir out;
        QProcess painter;
        painter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        painter.start(PELOMIR_MAKE_ASSETS, {out.path()});
        QVERIFY(painter.waitForFinished(120000));
        QCOMPARE(painter.exitCode(), 0);

        const QStringList made = filesUnder(out.path());
        QCOMPARE(made, filesUnder(PELOMIR_ASSETS_DIR));
        QStringList differ;
        for (const QString& name : made) {
            QFile a(out.filePath(name));
            QFile b(QDir(PELOMIR_ASSETS_DIR).filePath(name));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            const QByteArray painted = a.readAll();
            const QByteArray committed = b.readAll();
            if (painted == committed)
                continue;
            // A last-bit difference of the maths library on another processor may move a
            // level; anything more is a picture that was not painted again.
            const int most =
                largestDifference(QImage::fromData(painted), QImage::fromData(committed));
            if (most < 0 || most > 1)
                differ << QStringLiteral("%1 (by %2)").arg(name).arg(most);
            else
                qWarning("%s: not byte for byte the same, by one level", qPrintable(name));
        }
        QVERIFY2(differ.isEmpty(), qPrintable("painted differently: " + differ.join(", ") +
                                              "; run ./dev.sh assets and commit the pictures"));
    }
};

QTEST_GUILESS_MAIN(AssetsReproduceTest)
#include "AssetsReproduceTest.moc"
