// Replays every input the fuzz targets ever found trouble with (tests/robustness/regressions,
// one folder per target) through the very checks the targets run; see fuzz/README.md for what
// each one was. Each must also be dealt with quickly, and a picture must not flood the log:
// Qt's decoders warn once per problem, not once per entry a damaged header claims.
#include "fuzz/DesignCheck.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScriptedServer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

using namespace pelomir;

namespace {

const QString kRegressions = QStringLiteral(PELOMIR_REGRESSIONS_DIR);
constexpr int kMaxWarnings = 50;
constexpr qint64 kMaxMilliseconds = 1000; // before its fix the slowest took 3 s (debug build)

int g_messages = 0;

void countMessage(QtMsgType, const QMessageLogContext&, const QString&) {
    ++g_messages;
}

void addInputsOf(const QString& target) {
    QTest::addColumn<QString>("path");
    const QDir folder(QDir(kRegressions).filePath(target));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }
}

} // namespace

class FuzzRegressionTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<fuzz::ScriptedServer> m_server;

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<fuzz::ScriptedServer>();
        fuzz::useAsProxy(*m_server);
    }
    void cleanupTestCase() { m_server.reset(); }

    void pictureInput_data() { addInputsOf(QStringLiteral("picture")); }
    void pictureInput() {
        QFETCH(QString, path);
        const QByteArray bytes = test::contentOf(path);
        QVERIFY(!bytes.isEmpty());
        g_messages = 0;
        QElapsedTimer clock;
        clock.start();
        const QtMessageHandler previous = qInstallMessageHandler(countMessage);
        const QString problem = fuzz::checkPicture(bytes);
        qInstallMessageHandler(previous);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(g_messages <= kMaxWarnings, qPrintable(QString::number(g_messages)));
        QVERIFY2(clock.elapsed() < kMaxMilliseconds, qPrintable(QString::number(clock.elapsed())));
    }

    void httpInput_data() { addInputsOf(QStringLiteral("http")); }
    void httpInput() {
        QFETCH(QString, path);
        const QByteArray input = test::contentOf(path);
        QVERIFY(!input.isEmpty());
        QElapsedTimer clock;
        clock.start();
        const QString problem = fuzz::checkHttpAnswers(*m_server, input);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(clock.elapsed() < kMaxMilliseconds, qPrintable(QString::number(clock.elapsed())));
    }

    void designInput_data() { addInputsOf(QStringLiteral("design")); }
    void designInput() {
        QFETCH(QString, path);
        QElapsedTimer clock;
        clock.start();
        const QString problem = fuzz::checkDesignInput(test::contentOf(path));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(clock.elapsed() < kMaxMilliseconds, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(FuzzRegressionTest)
#include "FuzzRegressionTest.moc"
