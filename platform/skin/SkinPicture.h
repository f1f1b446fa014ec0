#pragma once

#include "platform/imaging/PictureDecoder.h"
#include "platform/skin/ShownPicture.h"
#include "platform/skin/SkinControl.h"

#include <QWidget>

namespace pelomir {

// 图片框EX: shows the picture whose file bytes were written to property 12,
// decoded by content at the screen's device resolution, over a transparent
// background. Event 0 fires on every
// pointer movement over the box (sent by the window, which knows what is in
// front).
class SkinPicture : public QWidget, public SkinControl {
    Q_OBJECT
public:
    static constexpr int kPointerMovedEvent = 0;

    SkinPicture(const QString& name, QWidget* parent);

    QWidget* widget() override { return this; }

    QVariant property(int id) const override;
    bool setProperty(int id, const QVariant& value) override;

    // Replaces the picture; undecodable bytes leave the box with none.
    DecodedPicture::Status setPictureBytes(const QByteArray& bytes);
    // Replaces the picture only when the bytes decode; otherwise the box
    // keeps what it shows and the status says why.
    DecodedPicture::Status loadPicture(const QByteArray& bytes);

    // What a decode for this box needs, so that it can run on another thread: decode() is a
    // pure function of the bytes.
    struct BoxDecode {
        QSize boxPixels;
        DisplayMode mode = DisplayMode::Stretch;
        qreal pixelRatio = 1;
        ShownPicture decode(const QByteArray& bytes) const;
        // Decodes the file straight from the disk, never holding it whole: the picture keeps
        // no bytes. readOutcome says whether the file could be read (see decodeFile()).
        ShownPicture decodeFile(const QString& path, qint64 maxBytes,
                                PictureStream::Outcome* readOutcome) const;
    };
    BoxDecode boxDecode() const;
    // Shows a picture that boxDecode() gave when it decoded; the box decodes again when its
    // size, pixel ratio or mode has changed since. Otherwise as loadPicture().
    DecodedPicture::Status showDecoded(const ShownPicture& shown);

    // Shows again what the box showed before, without decoding unless the box's device
    // size, pixel ratio or display mode has changed since.
    void restorePicture(const ShownPicture& shown);
    ShownPicture shownPicture() const { return {m_bytes, m_picture, m_decodedFor, m_mode}; }

    const QByteArray& pictureBytes() const { return m_bytes; }
    bool hasPicture() const { return !m_picture.image.isNull(); }
    QSize pictureSourceSize() const { return m_picture.sourceSize; }
    int frameCount() const { return m_picture.frameCount; }

    DisplayMode displayMode() const { return m_mode; }
    void setDisplayMode(DisplayMode mode);

    // Marked as the box that a picture dragged over the window would go to. This mark and the
    // keyboard focus mark are for the eyes only: the window's screenshots leave them out.
    void setDropTarget(bool on);
    bool isDropTarget() const { return m_dropTarget; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Presses stay with the box; passed on, they would move the whole window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSize boxPixels() const; // the box's size in device pixels
    DecodedPicture decodeForBox(const QByteArray& bytes) const;
    bool decodedForThisBox(const ShownPicture& shown) const;
    void showPicture(DecodedPicture picture); // with the box's device size it was decoded for
    void redecode();
    // Decodes again when the window now has another device pixel ratio than
    // the picture was decoded for, so the box stays sharp on every screen.
    void followDevicePixelRatio();
    bool marksShown() const;

    QByteArray m_bytes;
    DecodedPicture m_picture;
    QSize m_decodedFor; // the box's device size at the last decode
    DisplayMode m_mode = DisplayMode::Stretch;
    bool m_dropTarget = false;
};

} // namespace pelomir
