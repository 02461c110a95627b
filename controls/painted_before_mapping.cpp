#include "controls/painted_before_mapping.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether the X server keeps this window's pixels as a QImage of Format_RGB32 holds them: 8 bits
// a channel in 32-bit words of the same byte order. Other layouts (16 or 30 bits) are left to
// the program's own painting.
bool holdsRgb32(const xcb_setup_t *setup, xcb_visualid_t visualId, std::uint8_t depth)
{
    const bool serverLittleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (depth != 24 || serverLittleEndian != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN))
        return false;
    bool wholeWords = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (format.data->depth == depth)
            wholeWords = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    if (!wholeWords)
        return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screen.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visual = xcb_depth_visuals_iterator(depths.data); visual.rem;
                 xcb_visualtype_next(&visual)) {
                const xcb_visualtype_t &type = *visual.data;
                if (type.visual_id == visualId)
                    return type._class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           type.red_mask == 0xff0000 && type.green_mask == 0xff00 &&
                           type.blue_mask == 0xff;
            }
        }
    }
    return false;
}

} // namespace

void paintBeforeMapping(QWidget &window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Qt's offscreen platform answers too, without a connection.
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const auto attributesAsked = xcb_get_window_attributes(connection, id);
    const auto geometryAsked = xcb_get_geometry(connection, id);
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr), &std::free);
    const Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryAsked, nullptr), &std::free);
    if (!attributes || !geometry ||
        !holdsRgb32(xcb_get_setup(connection), attributes->visual, geometry->depth))
        return;

    // At the size the window is about to take, in device pixels: the X window takes it only as
    // it is mapped.
    const qreal ratio = window.devicePixelRatioF();
    QImage face((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
    face.setDevicePixelRatio(ratio);
    face.fill(window.palette().color(QPalette::Window));
    window.render(&face);

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, geometry->depth, pixmap, id, std::uint16_t(face.width()),
                      std::uint16_t(face.height()));
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, pixmap, 0, nullptr);
    // In bands of rows, each within the largest request the server takes.
    constexpr int requestHeader = 24;
    const auto bytesPerLine = int(face.bytesPerLine());
    const int rowsPerRequest = std::max(
        1, (int(xcb_get_maximum_request_length(connection)) * 4 - requestHeader) / bytesPerLine);
    for (int top = 0; top < face.height(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, face.height() - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context,
                      std::uint16_t(face.width()), std::uint16_t(rows), 0, std::int16_t(top), 0,
                      geometry->depth, std::uint32_t(rows * bytesPerLine), face.constScanLine(top));
    }
    // The window keeps the pixmap for as long as it is its background.
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_gc(connection, context);
    xcb_free_pixmap(connection, pixmap);
}

#else

void paintBeforeMapping(QWidget &) {}

#endif
