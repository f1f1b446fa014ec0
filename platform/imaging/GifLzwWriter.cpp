#include "platform/imaging/GifLzwWriter.h"

#include <array>
#include <memory>
#include <vector>

namespace pelomir {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kTableSize = 8192; // twice the codes: the probes stay short

class CodeWriter {
public:
    explicit CodeWriter(QByteArray& out) : m_out(out) {}
    void put(int code, int size) {
        m_bits |= quint32(code) << m_count;
        for (m_count += size; m_count >= 8; m_count -= 8, m_bits >>= 8) {
            m_out.append(char(m_bits & 0xff));
        }
    }
    void flush() {
        if (m_count > 0) {
            m_out.append(char(m_bits & 0xff));
        }
    }

private:
    QByteArray& m_out;
    quint32 m_bits = 0;
    int m_count = 0;
};

// The strings seen so far, as (prefix code, next index) -> code, open addressed.
class StringTable {
public:
    StringTable() { clear(); }
    void clear() { m_keys.fill(-1); }
    // The code of the key, or where it would go as -1 - slot.
    int find(int key) const {
        int slot = int((quint32(key) * 40503u) & (kTableSize - 1));
        while (m_keys[size_t(slot)] >= 0) {
            if (m_keys[size_t(slot)] == key) {
                return m_codes[size_t(slot)];
            }
            slot = (slot + 1) & (kTableSize - 1);
        }
        return -1 - slot;
    }
    void add(int slot, int key, int code) {
        m_keys[size_t(slot)] = key;
        m_codes[size_t(slot)] = qint16(code);
    }

private:
    std::array<int, kTableSize> m_keys;
    std::array<qint16, kTableSize> m_codes{};
};

} // namespace

// A reader adds each string one code later than the writer, and reads a code at the size
// that the count of its strings needs: the writer sizes each code by its own count less one.
QByteArray gifLzwData(const uchar* indices, qsizetype count, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    QByteArray codes;
    CodeWriter writer(codes);
    auto table = std::make_unique<StringTable>();
    int next = clear + 2;
    const auto sizeNow = [&next, minCodeSize] {
        int size = minCodeSize + 1;
        while (size < 12 && next - 1 >= (1 << size)) {
            ++size;
        }
        return size;
    };
    writer.put(clear, minCodeSize + 1);
    int prefix = count > 0 ? indices[0] : 0;
    for (qsizetype i = 1; i < count; ++i) {
        const int key = (prefix << 8) | indices[i];
        const int found = table->find(key);
        if (found >= 0) {
            prefix = found;
            continue;
        }
        writer.put(prefix, sizeNow());
        if (next < kMaxCodes) {
            table->add(-1 - found, key, next++);
        } else {
            writer.put(clear, sizeNow());
            table->clear();
            next = clear + 2;
        }
        prefix = indices[i];
    }
    if (count > 0) {
        writer.put(prefix, sizeNow());
        if (next < kMaxCodes) {
            ++next; // the reader adds a string for this code too
        }
    }
    writer.put(clear + 1, sizeNow());
    writer.flush();
    QByteArray out(1, char(minCodeSize));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArrayView part =
            QByteArrayView(codes).sliced(at, qMin<qsizetype>(255, codes.size() - at));
        out.append(char(part.size())).append(part);
    }
    return out.append('\0');
}

} // namespace pelomir
