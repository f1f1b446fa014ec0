#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <memory>
#include <thread>
#include <vector>

namespace pelomir {

// The gallery's pictures at the size its buttons show them, decoded on worker threads, each
// shrunk as it is read (a gallery picture is 512 to 1024 pixels wide). Each one arrives on
// the GUI thread as soon as it is done; stopping or destroying the loader ends the workers.
class GalleryThumbnails : public QObject {
    Q_OBJECT
public:
    explicit GalleryThumbnails(QObject* parent = nullptr);
    ~GalleryThumbnails() override;

    // Decodes each resource to fit a square of `pixels` device pixels, dropping a load that
    // is still under way.
    void load(const QStringList& resources, int pixels);
    void stop();

    // Gallery pictures decoded so far by all loaders of the process.
    static int decodedCount();

Q_SIGNALS:
    // A null image for a picture that did not decode.
    void ready(int index, const QImage& image);

private:
    struct Work;
    std::shared_ptr<Work> m_work;
    std::vector<std::thread> m_workers;
};

} // namespace pelomir
