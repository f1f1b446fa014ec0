#pragma once

#include <QtGlobal>
#include <array>

namespace pelomir {

// The LZW-coded pixels of one GIF image, read from its chain of data sub-blocks and handed
// out a piece at a time, so that a picture of any size is decoded in constant memory.
class GifLzw {
public:
    // data/size: the whole file; at: the first sub-block, just after the minimum code size.
    GifLzw(const uchar* data, qint64 size, qint64 at, int minCodeSize);

    // Writes the next count palette indices; false when the data ends or is corrupt first.
    bool read(uchar* out, qint64 count);
    bool skip(qint64 count);

private:
    static constexpr int kMaxCodes = 4096;

    int nextCode();
    bool nextByte(uchar& byte);
    bool expand(int code);
    void reset();

    const uchar* m_data;
    qint64 m_size;
    qint64 m_at;
    int m_blockLeft = 0;
    bool m_dataEnded = false;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    int m_minCodeSize;
    int m_codeSize = 0;
    int m_next = 0;
    int m_previous = -1;
    std::array<quint16, kMaxCodes> m_prefix{};
    std::array<uchar, kMaxCodes> m_suffix{};
    std::array<uchar, kMaxCodes> m_first{};
    std::array<uchar, kMaxCodes> m_pending{}; // a decoded string, last pixel first
    int m_pendingCount = 0;
};

} // namespace pelomir
