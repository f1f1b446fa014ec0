#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <future>

namespace pelomir {

// The skin images and the window icon, decoded on a worker thread while the GUI thread
// creates the controls and sets up its fonts. Like the boxes' starting pictures they are PNGs,
// read by PictureDecoder::readBuiltIn: no image format plugin is loaded to start.
class StartingPictures {
public:
    struct Images {
        QImage panel;
        QImage photograph;
        QImage badge;
        QList<QImage> icon; // one image per size
    };

    explicit StartingPictures(const QStringList& iconPaths);
    ~StartingPictures();
    StartingPictures(const StartingPictures&) = delete;
    StartingPictures& operator=(const StartingPictures&) = delete;

    // Waits for the worker; call once.
    Images take();

private:
    std::future<Images> m_pending;
};

} // namespace pelomir
