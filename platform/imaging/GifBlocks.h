#pragma once

#include <QByteArray>
#include <QRgb>
#include <QtEndian>
#include <vector>

namespace pelomir {

constexpr qint64 kScreenDescriptorEnd = 13;

// Walks the file's blocks; every read is checked against the end of the file.
class GifBlocks {
public:
    explicit GifBlocks(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(bytes.size()) {}

    const uchar* data() const { return m_data; }
    qint64 size() const { return m_size; }
    bool has(qint64 count) const { return m_at + count <= m_size; }
    uchar byte(qint64 offset) const { return m_data[m_at + offset]; }
    int le16(qint64 offset) const { return qFromLittleEndian<quint16>(m_data + m_at + offset); }
    qint64 at() const { return m_at; }
    void advance(qint64 count) { m_at += count; }

    // Past a chain of sub-blocks and its terminator; false if the file ends first.
    bool skipSubBlocks() {
        while (has(1)) {
            const int length = byte(0);
            advance(1 + length);
            if (length == 0) {
                return true;
            }
        }
        return false;
    }

    // A colour table of 2 << (flags & 7) entries when the flags say one follows.
    bool readTable(int flags, std::vector<QRgb>& table) {
        if (!(flags & 0x80)) {
            return true;
        }
        const int entries = 2 << (flags & 7);
        if (!has(3 * qint64(entries))) {
            return false;
        }
        table.clear();
        for (int i = 0; i < entries; ++i) {
            table.push_back(qRgb(byte(3 * i), byte(3 * i + 1), byte(3 * i + 2)));
        }
        advance(3 * entries);
        return true;
    }

private:
    const uchar* m_data;
    qint64 m_size;
    qint64 m_at = kScreenDescriptorEnd;
};

} // namespace pelomir
