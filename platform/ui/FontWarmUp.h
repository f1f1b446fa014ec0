#pragma once

#include <thread>

namespace pelomir {

// Reads the system's font configuration and font cache on a worker thread while the GUI run
// time starts. Qt would otherwise do it on the GUI thread when it first lays out text, some
// 10 ms before the first frame. Does nothing where Qt does not use fontconfig.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits until the configuration is read; later calls return at once.
    void wait();

private:
    std::thread m_worker;
};

} // namespace pelomir
