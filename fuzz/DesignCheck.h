#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace pelomir::fuzz {

// The bytes of a design file read as 打开作品 reads one (DesignFile::read); one that reads is
// written again and must read back alike. Empty when every promise held, else what broke.
QString checkDesign(const QByteArray& bytes);

// A fuzz input: one flag byte, then with bit 0 set a design file as it is; otherwise its parts,
// zipped here so that mutations reach the description and the pictures past the CRCs: the
// description, then for each entry "\n|ENTRY|", its name, "\n" and its bytes.
QString checkDesignInput(const QByteArray& input);

// Inputs to start from, in both forms: designs empty, with pictures, framed, with stickers and
// with words.
std::vector<QByteArray> designSeeds(const QByteArray& picture, const QByteArray& otherPicture);

} // namespace pelomir::fuzz
