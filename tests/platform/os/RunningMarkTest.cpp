#include "platform/os/RunningMark.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_WIN // after windows.h, which it needs
#include <sddl.h>
#endif

using namespace pelomir;

// The mark is Windows' alone; the program's own run is tested in the main window's suite.
class RunningMarkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
#ifndef Q_OS_WIN
        QSKIP("only Windows has the mark");
#endif
    }

#ifdef Q_OS_WIN
    // An older version's mark in the session's own namespace, and a mark whose rights refuse
    // this process, both count as a running copy, so an installer never replaces its files.
    // (Wine opens a mutex whatever its rights say; the second row checks that on Windows.)
    void marksOthersHoldCount_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rights"); // SDDL; empty: the default
        QTest::newRow("an older version's") << QString::fromWCharArray(kOldRunningMarkName) << "";
        QTest::newRow("refusing this process")
            << QString::fromWCharArray(kRunningMarkName) << "D:(D;;GA;;;WD)";
    }
    void marksOthersHoldCount() {
        QFETCH(QString, name);
        QFETCH(QString, rights);
        QVERIFY(!markedRunning());
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!rights.isEmpty()) {
            QVERIFY(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                reinterpret_cast<const wchar_t*>(rights.utf16()), SDDL_REVISION_1, &descriptor,
                nullptr));
            attributes.lpSecurityDescriptor = descriptor;
        }
        const HANDLE mark =
            ::CreateMutexW(&attributes, FALSE, reinterpret_cast<const wchar_t*>(name.utf16()));
        ::LocalFree(descriptor);
        QVERIFY(mark);
        QVERIFY(markedRunning());
        ::CloseHandle(mark);
        QVERIFY(!markedRunning());
    }

    // The program's own mark, once made, is one anyone may wait on.
    void ownMarkCanBeWaitedOn() {
        markRunning();
        QVERIFY(markedRunning());
        const HANDLE mark = ::OpenMutexW(SYNCHRONIZE, FALSE, kRunningMarkName);
        QVERIFY(mark);
        QCOMPARE(::WaitForSingleObject(mark, 0), DWORD(WAIT_OBJECT_0));
        ::ReleaseMutex(mark);
        ::CloseHandle(mark);
    }
#endif
};

QTEST_GUILESS_MAIN(RunningMarkTest)
#include "RunningMarkTest.moc"
