#include "ui/kit/Pictures.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// Large pictures (a card at three pixels per point is 12 MB, its paper ground
// as much again) are made and dropped again and again: each new card, each
// emptied cache. Memory handed back to the system and asked for again costs
// a page fault per 4 KB on first touch, which on a virtual machine made a
// fresh card cost several times its drawing. A few dropped buffers are kept
// and handed out again, zeroed, for a picture of the same byte size.
class SpareBuffers {
public:
    static SpareBuffers& shared()
    {
        static SpareBuffers* spares = new SpareBuffers; // lives past static destruction
        return *spares;
    }

    void* take(size_t bytes)
    {
        if (bytes >= smallest) {
            std::lock_guard lock(mutex_);
            for (size_t i = 0; i < spares_.size(); ++i) {
                if (spares_[i].bytes != bytes)
                    continue;
                void* data = spares_[i].data;
                kept_ -= bytes;
                spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
                std::memset(data, 0, bytes);
                return data;
            }
        }
        return std::calloc(bytes, 1);
    }

    void give(void* data, size_t bytes)
    {
        if (bytes >= smallest && bytes <= mostKept) {
            std::lock_guard lock(mutex_);
            while (!spares_.empty() && (spares_.size() >= mostSpares || kept_ + bytes > mostKept)) {
                kept_ -= spares_.front().bytes;
                std::free(spares_.front().data);
                spares_.erase(spares_.begin());
            }
            spares_.push_back({ data, bytes });
            kept_ += bytes;
            return;
        }
        std::free(data);
    }

private:
    struct Spare {
        void* data;
        size_t bytes;
    };
    static constexpr size_t smallest = size_t(1) << 20;
    static constexpr size_t mostKept = size_t(64) << 20;
    static constexpr size_t mostSpares = 4;

    std::mutex mutex_;
    std::vector<Spare> spares_; // oldest first
    size_t kept_ = 0;
};

struct Buffer {
    void* data;
    size_t bytes;
};

} // namespace

QImage transparentPicture(QSize pixels, qreal ratio)
{
    if (pixels.isEmpty())
        return {};
    const size_t bytesPerLine = size_t(pixels.width()) * 4;
    if (size_t(pixels.height()) > size_t(std::numeric_limits<int>::max()) / bytesPerLine)
        return {};
    const size_t bytes = bytesPerLine * size_t(pixels.height());
    void* data = SpareBuffers::shared().take(bytes);
    if (!data)
        return {};
    auto* buffer = new Buffer { data, bytes };
    QImage image(
        static_cast<uchar*>(data), pixels.width(), pixels.height(), qsizetype(bytesPerLine),
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* dropped = static_cast<Buffer*>(info);
            SpareBuffers::shared().give(dropped->data, dropped->bytes);
            delete dropped;
        },
        buffer);
    image.setDevicePixelRatio(ratio);
    return image;
}

void paintInBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw)
{
    constexpr int bandRows = 64;
    const QTransform world = painter.worldTransform();
    const QRect reach = world.mapRect(area).toAlignedRect();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const int points = std::max(1, int(std::floor(bandRows / dpr)));
    if (reach.height() <= points) {
        draw();
        return;
    }
    for (int top = reach.top(); top <= reach.bottom(); top += points) {
        painter.save();
        // The band is set in the device's own points, so it stays a
        // rectangle whatever the world transform turns or scales.
        painter.resetTransform();
        painter.setClipRect(
            QRect(reach.left(), top, reach.width(), std::min(points, reach.bottom() + 1 - top)), Qt::IntersectClip);
        painter.setWorldTransform(world);
        draw();
        painter.restore();
    }
}
