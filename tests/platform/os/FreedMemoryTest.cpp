#include "platform/os/FreedMemory.h"

#include <QTest>
#include <cstdlib>
#include <malloc.h>
#include <thread>
#include <unistd.h>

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

    // What a worker thread allocates comes from the main heap, where what it frees is reused;
    // another arena would be mapped elsewhere, above the heap's end.
    void threadsAllocateFromTheMainHeap() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator stands in for glibc's");
#endif
        shareOneArena();
        void* block = nullptr;
        std::thread([&block] { block = std::malloc(64 << 10); }).join();
        QVERIFY(block);
        const bool inMainHeap = static_cast<char*>(block) < static_cast<char*>(sbrk(0));
        std::free(block);
        QVERIFY(inMainHeap);
    }
};

} // namespace pelomir

QTEST_GUILESS_MAIN(pelomir::FreedMemoryTest)
#include "FreedMemoryTest.moc"
