#pragma once

// JPEG decoding through libjpeg, for the About box picture.

#include <QByteArray>
#include <QImage>

namespace krt {

/// Decodes a baseline or progressive JPEG (colour or greyscale) into an RGB image. Data that
/// libjpeg cannot decode, or a colour model other than those two, gives a null image.
QImage DecodeJpeg(const QByteArray& data);

} // namespace krt
