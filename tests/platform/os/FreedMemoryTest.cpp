#include "platform/os/FreedMemory.h"

#include <QTest>
#include <cstdlib>
#include <malloc.h>

namespace pelomir {

// Decoded pictures are large blocks: each must get a mapping of its own, so that freeing it
// gives the memory back whichever thread frees it.
class FreedMemoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void largeBlocksStayMappedAfterOneIsFreed() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator stands in for glibc's");
#endif
        keepLargeBlocksMapped();
        // glibc would raise its threshold past this size once a block of it was freed.
        void* first = std::malloc(12 << 20);
        QVERIFY(first);
        std::free(first);
        const int mappedBefore = mallinfo2().hblks;
        void* second = std::malloc(4 << 20);
        QVERIFY(second);
        const int mappedWhileHeld = mallinfo2().hblks;
        std::free(second);
        QCOMPARE(mappedWhileHeld, mappedBefore + 1);
        returnFreedMemory();
    }
};

} // namespace pelomir

QTEST_GUILESS_MAIN(pelomir::FreedMemoryTest)
#include "FreedMemoryTest.moc"
