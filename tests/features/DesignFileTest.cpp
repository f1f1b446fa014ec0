/*
 * Checks that a design file keeps a whole document, and that a file which disagrees with its own
 * description is refused with the right problem. A document built in memory goes through
 * DesignContent and DesignFile::write to bytes, then through DesignFile::read into a second, empty
 * document, and the two are compared by export and by field. For the refusals a good design is
 * usually unpacked, changed in one respect and packed again, so the expected problem comes from
 * that change alone. The helpers rely on the description being the archive's first entry.
 */
#include "features/DesignFile.h"

#include "features/AvatarDocument.h"
#include "features/ExportPicture.h"
#include "platform/archive/ZipArchive.h"
#include "support/TestPictures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>

using namespace pelomir;
using Problem = DesignFile::Problem;

namespace {

// Documents, writes and reads here must agree on this size: a design that names another box, such
// as 300 by 300, is refused as a mismatch.
const QSize kBox(150, 150);

std::unique_ptr<AvatarDocument> emptyDocument() {
    return std::make_unique<AvatarDocument>(kBox, QRect(90, 90, 60, 60));
}

// A document with something of everything: a downloaded JPEG avatar, framed; a turned,
// mirrored icon that a sticker shares; a picture made in memory; words with an edge.
std::unique_ptr<AvatarDocument> fullDocument() {
    auto d = emptyDocument();
    QImage avatar = test::premultipliedNoise({320, 240}, 5, [](QRandomGenerator&) { return 255; });
    // JPEG loses detail each time it is encoded, so the later comparison of the entry with
    // fileBytes() holds only if these very bytes are kept and written.
    d->setPicture(Layer::Avatar,
                  holdPicture(test::encoded(avatar, "JPEG", 90), QStringLiteral("10001")).picture);
    // The two coordinates differ, so a reader that swapped them would fail the comparison of
    // framings.
    d->setFraming({true, 2.5, {0.4, 0.6}});
    // Held once and used twice: the icon and the first sticker must carry this same reference for
    // the design to store a single entry.
    const PictureRef icon = holdPicture(test::fixtureBytes("alpha.png")).picture;
    d->setPicture(Layer::Icon, icon);
    d->setIconPlace({{70.5, 40.25}, {1.75, -33, true, true}});
    d->setIconHome({{100, 100}, {1, 0, false, true}});
    StickerText::Choice words;
    words.text = QStringLiteral("新年快乐\n好");
    words.pixelSize = 30;
    words.colour = QColor(255, 200, 40);
    words.outlineColour = QColor(120, 20, 20, 128);
    words.shadow = true;
    words.bold = true;
    words.flow = TextFlow::Vertical;
    // A sticker here has either a picture or words, with the other one null. The first has no
    // words, which the row "sticker without picture" depends on.
    StickerStack stickers{
        {icon, {{30, 30}, {0.5, 15, false, true}}, 0.75, nullptr, 1},
        {holdImage(test::filled({40, 20}, Qt::green)),
         {{110, 60}, {1.2, 0, true, false}},
         1,
         nullptr,
         2},
        {nullptr, {{75, 110}, {1, 10, false, false}}, 0.5, StickerText::make(words), 3}};
    // The two flags sit on different stickers, so a reader that mixed them up, or put them on the
    // wrong sticker, would be noticed.
    stickers[0].hidden = true;
    stickers[1].locked = true;
    d->setStickers(stickers);
    return d;
}

// PNG keeps pixels exactly, so equal bytes from two documents mean equal pictures.
QByteArray exported(const AvatarDocument& d) {
    return encodeExport(exportImage(d, 640, false), ExportFormat::Png);
}

// The filter takes every name, so entries that DesignFile itself would refuse can still be
// unpacked, altered and packed again.
std::vector<ZipEntry> entriesOf(const QByteArray& design) {
    return ZipReader::read(design, {[](const QString&) { return true; }, 100, 1LL << 30}).entries;
}

// The design with its description changed by edit, written again.
QByteArray withDescription(const QByteArray& design,
                           const std::function<void(QJsonObject&)>& edit) {
    // The description must be entry 0. The other entries keep their order and bytes. Compare what
    // such a file reads as, not its bytes, since toJson may lay the text out differently.
    std::vector<ZipEntry> entries = entriesOf(design);
    QJsonObject d = QJsonDocument::fromJson(entries[0].data).object();
    edit(d);
    entries[0].data = QJsonDocument(d).toJson();
    return ZipWriter::write(entries);
}

// Returns a copy, so a changed object has to be stored back into its parent, level by level, or
// the edit is lost. A missing key, or a value that is no object, gives an empty object.
QJsonObject at(const QJsonObject& o, const QString& key) {
    return o.value(key).toObject();
}

} // namespace

// QTest runs the slots one after another, and a slot with a _data twin once for every row. The
// class has no fields, so the tests can run in any order or alone.
class DesignFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A design written and read back into an empty document exports byte for byte as the
    // original; pictures go in as the bytes they came from, one entry for a shared one.
    void readsBackWhatWasWritten() {
        const auto original = fullDocument();
        const QByteArray design = DesignFile::write(DesignContent::of(*original), kBox);
        QVERIFY(!design.isEmpty());
        const DesignFile::Read read = DesignFile::read(design, kBox);
        // Checked first, because a refused file has no content worth applying to a document.
        QCOMPARE(read.problem, Problem::None);
        const auto opened = emptyDocument();
        read.made().applyTo(*opened);
        QCOMPARE(exported(*opened), exported(*original));
        // Equal exports would not show a lost avatar number, and would not tell which field went
        // astray, so the fields are compared one by one as well.
        QCOMPARE(opened->framing(), original->framing());
        QCOMPARE(opened->iconPlace(), original->iconPlace());
        QCOMPARE(opened->iconHome(), original->iconHome());
        QCOMPARE(opened->picture(Layer::Avatar)->avatarNumber(), QStringLiteral("10001"));
        QCOMPARE(opened->stickers()[2].text->choice().text, QStringLiteral("新年快乐\n好"));
        QCOMPARE(opened->stickers()[2].text->choice(), original->stickers()[2].text->choice());
        QVERIFY(opened->stickers()[0].hidden && !opened->stickers()[1].hidden);
        QVERIFY(opened->stickers()[1].locked && !opened->stickers()[0].locked);
        // The sharing itself has to survive: both places must hold the same reference again, not
        // two pictures that look alike.
        QCOMPARE(opened->stickers()[0].picture, opened->picture(Layer::Icon));

        const std::vector<ZipEntry> entries = entriesOf(design);
        // The first sticker adds no entry because it shares the icon's picture, and the third adds
        // none because it has only words: 1 + 3 = 4.
        QCOMPARE(entries.size(), size_t(4)); // the description, avatar, icon, green picture
        QCOMPARE(entries[1].name, QStringLiteral("picture-1.jpg"));
        QCOMPARE(entries[1].data, original->picture(Layer::Avatar)->fileBytes());
        QCOMPARE(entries[2].data, test::fixtureBytes("alpha.png"));
        QCOMPARE(DesignFile::write(read.made(), kBox), design); // nothing changed on the way
    }

    // An imported file is kept as its bytes, as is a download's or a built-in icon's.
    void importedFileKeepsItsBytes() {
        // Starts as a failure, so finding Ok below proves that holdFile set it.
        BoundedFileReader::Outcome outcome = BoundedFileReader::Outcome::Unreadable;
        const HeldDecode held = holdFile(test::fixturePath("grid.gif"), 1 << 20, &outcome);
        QCOMPARE(outcome, BoundedFileReader::Outcome::Ok);
        QVERIFY(held.ok());
        QCOMPARE(held.picture->fileBytes(), test::fixtureBytes("grid.gif"));
        // The count has to cover the decoded pixels and the file's bytes together, since both stay
        // in memory; more than the sum is allowed.
        QVERIFY(held.picture->heldBytes() >=
                held.picture->image().sizeInBytes() + held.picture->fileBytes().size());
    }

    // Nothing set is a valid state: it must read back as null pictures and an empty list, not as a
    // damaged file.
    void emptyDocumentRoundTrips() {
        const auto original = emptyDocument();
        const DesignFile::Read read =
            DesignFile::read(DesignFile::write(DesignContent::of(*original), kBox), kBox);
        QCOMPARE(read.problem, Problem::None);
        QVERIFY(!read.content.avatar && !read.content.icon && read.content.stickers.empty());
    }

    // Fields left out keep their defaults, as a later version's design without them reads.
    void missingOptionalFieldsKeepDefaults() {
        const QByteArray design = DesignFile::write(DesignContent::of(*fullDocument()), kBox);
        const QByteArray sparse = withDescription(design, [](QJsonObject& d) {
            QJsonArray stickers = d["stickers"].toArray();
            QJsonObject first = stickers[0].toObject();
            // The written value was 0.75, so the 1.0 expected below can only be the default.
            first.remove("opacity");
            QJsonObject place = at(first, "place");
            place.remove("look");
            first["place"] = place;
            stickers[0] = first;
            d["stickers"] = stickers;
            // The first sticker still uses the icon's picture, so no listed picture is left
            // without a user.
            d.remove("icon");
        });
        const DesignFile::Read read = DesignFile::read(sparse, kBox);
        QCOMPARE(read.problem, Problem::None);
        QCOMPARE(read.content.stickers[0].opacity, 1.0);
        QCOMPARE(read.content.stickers[0].place.look, IconLook{});
        QVERIFY(!read.content.icon);
    }

    // Whatever is not as the description says, or not ours, refuses the whole file.
    void refusesWhatIsNotAsDescribed_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("problem");
        // The row's name is also the key by which the test picks its change. The problem travels
        // as an int, so the enum needs no metatype declaration.
        const auto row = [](const char* how, Problem p) { QTest::newRow(how) << how << int(p); };
        row("newer version", Problem::Newer);
        row("version missing", Problem::Damaged);
        row("other format", Problem::NotADesign);
        row("no description", Problem::NotADesign);
        row("not json", Problem::Damaged);
        row("entry missing", Problem::Mismatch);
        row("entry not described", Problem::Mismatch);
        row("entry no picture", Problem::Mismatch);
        row("entry other size", Problem::Mismatch);
        row("other box", Problem::Mismatch);
        row("zoom out of range", Problem::Damaged);
        row("scale out of range", Problem::Damaged);
        row("opacity a string", Problem::Damaged);
        row("picture index out of range", Problem::Damaged);
        row("sticker without picture", Problem::Damaged);
        row("bad colour", Problem::Damaged);
        row("number not digits", Problem::Damaged);
        row("path as entry", Problem::Mismatch);
        row("damaged zip", Problem::Damaged);
        row("not a zip", Problem::Damaged);
    }
    void refusesWhatIsNotAsDescribed() {
        QFETCH(QString, how);
        QFETCH(int, problem);
        const QByteArray design = DesignFile::write(DesignContent::of(*fullDocument()), kBox);
        std::vector<ZipEntry> entries = entriesOf(design);
        // Starts from the untouched design, not from entries. A branch that changes entries must
        // therefore write them itself; the two ways do not add up.
        const auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
            return withDescription(design, edit);
        };
        // Changes one field of the first sticker, the one with the shared picture, and stores the
        // copies back from the inside out.
        const auto stickerField = [&](const QString& key, const QJsonValue& value) {
            return edited([&](QJsonObject& d) {
                QJsonArray s = d["stickers"].toArray();
                QJsonObject first = s[0].toObject();
                first[key] = value;
                s[0] = first;
                d["stickers"] = s;
            });
        };
        const auto picturesField = [&](const QString& key, const QJsonValue& value) {
            return edited([&](QJsonObject& d) {
                QJsonArray p = d["pictures"].toArray();
                QJsonObject first = p[0].toObject();
                first[key] = value;
                p[0] = first;
                d["pictures"] = p;
            });
        };
        QByteArray bad;
        if (how == "newer version") {
            bad = edited([](QJsonObject& d) { d["version"] = DesignFile::kVersion + 1; });
        } else if (how == "version missing") {
            bad = edited([](QJsonObject& d) { d.remove("version"); });
        } else if (how == "other format") {
            bad = edited([](QJsonObject& d) { d["format"] = "something-else"; });
        } else if (how == "no description") {
            // What remains is a sound archive without a description, so it counts as not a design,
            // whereas bytes that are no archive count as damaged.
            entries.erase(entries.begin());
            bad = ZipWriter::write(entries);
        } else if (how == "not json") {
            entries[0].data = "{ not json";
            bad = ZipWriter::write(entries);
        } else if (how == "entry missing") {
            entries.pop_back();
            bad = ZipWriter::write(entries);
        } else if (how == "entry not described") {
            entries.push_back({"picture-9.png", test::fixtureBytes("alpha.png")});
            bad = ZipWriter::write(entries);
        } else if (how == "entry no picture") {
            entries[1].data = "not a picture at all";
            bad = ZipWriter::write(entries);
        } else if (how == "entry other size") {
            // Still a readable picture, only 41 wide where the description says 40, so the size
            // alone is at odds.
            entries[3].data = test::encoded(test::filled({41, 20}, Qt::green));
            bad = ZipWriter::write(entries);
        } else if (how == "other box") {
            bad = edited([](QJsonObject& d) {
                d["box"] = QJsonObject{{"width", 300}, {"height", 300}};
            });
        } else if (how == "zoom out of range") {
            bad = edited([](QJsonObject& d) {
                QJsonObject avatar = at(d, "avatar");
                QJsonObject framing = at(avatar, "framing");
                framing["zoom"] = 1e9;
                avatar["framing"] = framing;
                d["avatar"] = avatar;
            });
        } else if (how == "scale out of range") {
            // The place is taken from the design itself, so everything in it but the scale stays
            // valid.
            QJsonObject place = at(QJsonDocument::fromJson(entries[0].data)
                                       .object()["stickers"]
                                       .toArray()[0]
                                       .toObject(),
                                   "place");
            QJsonObject look = at(place, "look");
            look["scale"] = -1;
            place["look"] = look;
            bad = stickerField("place", place);
        } else if (how == "opacity a string") {
            bad = stickerField("opacity", "half");
        } else if (how == "picture index out of range") {
            // The design lists three pictures, so 7 is past the end.
            bad = stickerField("picture", 7);
        } else if (how == "sticker without picture") {
            bad = stickerField("picture", QJsonValue());
        } else if (how == "bad colour") {
            bad = edited([](QJsonObject& d) {
                QJsonArray s = d["stickers"].toArray();
                QJsonObject words = s[2].toObject();
                QJsonObject text = at(words, "text");
                // Five hex digits are not a length that a colour can have. Only the third sticker
                // has words, hence index 2.
                text["colour"] = "#12345";
                words["text"] = text;
                s[2] = words;
                d["stickers"] = s;
            });
        } else if (how == "number not digits") {
            bad = picturesField("number", "../../etc");
        } else if (how == "path as entry") {
            entries[1].name = "../picture-1.jpg";
            bad = ZipWriter::write(entries);
        } else if (how == "damaged zip") {
            bad = design;
            // Exclusive-or with a value other than zero changes the byte whatever it was; a fixed
            // value might happen to equal it.
            bad[40] = char(bad[40] ^ 0x55);
        } else if (how == "not a zip") {
            bad = test::fixtureBytes("alpha.png");
        }
        // Catches a row whose name matches no branch above, which would otherwise test an empty
        // file.
        QVERIFY(!bad.isEmpty());
        QCOMPARE(int(DesignFile::read(bad, kBox).problem), problem);
    }

    // Entries that would inflate past the budget are refused before they are inflated.
    void bombIsRefused() {
        // Either entry alone stays within the budget, and only the sum is over it: with a budget
        // of 100 they would be 51 each, 102 together.
        const QByteArray zeros(int(DesignFile::kMaxContentBytes / 2 + 1), '\0');
        const QByteArray bomb = ZipWriter::write(
            {{"design.json", "{}"}, {"picture-1.png", zeros}, {"picture-2.png", zeros}});
        // Long runs of zeros deflate to very little, so the file stays under 2 MiB. The
        // description lacks a format and a version, yet the size must be what is reported.
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        QCOMPARE(DesignFile::read(bomb, kBox).problem, Problem::TooLarge);
    }
};

// The class is declared in a source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(DesignFileTest)
#include "DesignFileTest.moc"
