#pragma once

#include "features/DesignContent.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace pelomir {

// A design file (.pelomir): a zip archive of a versioned JSON description (design.json) and
// the pictures as the bytes they were decoded from (a download's, a file's, a built-in
// icon's; a picture made in memory as PNG). Reading decodes every picture, checks it against
// the description, and refuses the whole file on anything it does not expect.
class DesignFile {
public:
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
    // What the entries may inflate to, together.
    static constexpr qint64 kMaxContentBytes = 256LL * 1024 * 1024;
    // What its pictures may take decoded, together with their bytes.
    static constexpr qint64 kMaxHeldBytes = 512LL * 1024 * 1024;
    static inline const QString kSuffix = QStringLiteral("pelomir");

    enum class Problem { None, Damaged, Newer, Mismatch, TooLarge, NotADesign };

    // What a read gives: the content, its stickers' words still to be made (make() on the
    // window's thread, where fonts are), or why there is none.
    struct Read {
        Problem problem = Problem::None;
        DesignContent content;
        std::vector<std::pair<size_t, StickerText::Choice>> words; // sticker index, words
        bool ok() const { return problem == Problem::None; }
        DesignContent made() const;
    };

    // The file's bytes; empty when it cannot be made. Thread safe.
    static QByteArray write(const DesignContent& content, QSize boxSize);
    // Thread safe; boxSize: the document's, which the design must have.
    static Read read(const QByteArray& bytes, QSize boxSize);
};

} // namespace pelomir
