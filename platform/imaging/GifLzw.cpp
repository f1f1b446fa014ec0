/*
 * Decodes the LZW pixel indices of a GIF piece by piece. read pulls codes through nextCode, which
 * gathers bits from the length-prefixed blocks served by nextByte, and expand turns each code into
 * a string of pixels. What a call does not use stays in m_pending for the next, so row-sized reads
 * may split strings freely.
 */
#include "platform/imaging/GifLzw.h"

#include <algorithm>

namespace pelomir {

GifLzw::GifLzw(const uchar* data, qint64 size, qint64 at, int minCodeSize)
    : m_data(data), m_size(size), m_at(at), m_minCodeSize(minCodeSize) {
    for (int i = 0; i < kMaxCodes; ++i) {
        m_suffix[size_t(i)] = uchar(i);
        m_first[size_t(i)] = uchar(i);
    }
    reset();
}

void GifLzw::reset() {
    m_codeSize = m_minCodeSize + 1;
    // Two codes after the pixel values are reserved for clear and end: with a minimum size of 2,
    // these are 4 and 5, and the first free entry is 6.
    m_next = (1 << m_minCodeSize) + 2;
    m_previous = -1;
}

bool GifLzw::nextByte(uchar& byte) {
    while (m_blockLeft == 0) {
        if (m_dataEnded || m_at >= m_size) {
            m_dataEnded = true;
            return false;
        }
        m_blockLeft = m_data[m_at++];
        m_dataEnded = m_blockLeft == 0; // the terminator
    }
    if (m_at >= m_size) {
        m_dataEnded = true;
        return false;
    }
    byte = m_data[m_at++];
    --m_blockLeft;
    return true;
}

// -1 when the data ends.
int GifLzw::nextCode() {
    while (m_bitCount < m_codeSize) {
        uchar byte = 0;
        if (!nextByte(byte)) {
            return -1;
        }
        // Codes are packed from the lowest bit up, so new bytes go above the bits still waiting.
        m_bits |= quint32(byte) << m_bitCount;
        m_bitCount += 8;
    }
    const int code = int(m_bits & ((1u << m_codeSize) - 1));
    m_bits >>= m_codeSize;
    m_bitCount -= m_codeSize;
    return code;
}

// Adds the table entry a code implies and queues the code's string; false if it is corrupt.
bool GifLzw::expand(int code) {
    if (m_previous < 0) {
        if (code >= (1 << m_minCodeSize)) {
            return false; // the first code after a clear must be a pixel
        }
    } else {
        if (code > m_next || (code == m_next && m_next >= kMaxCodes)) {
            return false;
        }
        if (m_next < kMaxCodes) {
            // A code may name the very entry being added; its string is then the previous one plus
            // that string's own first pixel. After code 1, code 6 as the new entry yields 1, 1.
            const int source = code == m_next ? m_previous : code;
            m_prefix[size_t(m_next)] = quint16(m_previous);
            m_suffix[size_t(m_next)] = m_first[size_t(source)];
            m_first[size_t(m_next)] = m_first[size_t(m_previous)];
            ++m_next;
            // Codes widen as soon as the next entry needs another bit, up to 12. A full table
            // stays in use until a clear.
            if (m_next == (1 << m_codeSize) && m_codeSize < 12) {
                ++m_codeSize;
            }
        }
    }
    const int literals = (1 << m_minCodeSize) + 2;
    // Follows prefixes from the last pixel to the first, so m_pending is a stack that read empties
    // from the top. Each prefix is an older entry, so the walk ends.
    for (int c = code;; c = m_prefix[size_t(c)]) {
        m_pending[size_t(m_pendingCount++)] = m_suffix[size_t(c)];
        if (c < literals) {
            break;
        }
    }
    m_previous = code;
    return true;
}

bool GifLzw::read(uchar* out, qint64 count) {
    const int clear = 1 << m_minCodeSize;
    while (count > 0) {
        if (m_pendingCount > 0) {
            const int n = int(std::min<qint64>(count, m_pendingCount));
            const auto top = m_pending.begin() + m_pendingCount;
            out = std::reverse_copy(top - n, top, out);
            m_pendingCount -= n;
            count -= n;
            continue;
        }
        const int code = nextCode();
        if (code < 0 || code == clear + 1) {
            return false; // the data or the end code came before the last pixel
        }
        if (code == clear) {
            reset();
        } else if (!expand(code)) {
            return false;
        }
    }
    return true;
}

bool GifLzw::skip(qint64 count) {
    // Skipped pixels must still be decoded, because later codes refer to the table they build.
    uchar scrap[256];
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, sizeof scrap);
        if (!read(scrap, n)) {
            return false;
        }
        count -= n;
    }
    return true;
}

} // namespace pelomir
