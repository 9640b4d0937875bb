// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/PdfImages.h"

#include "importer/Limits.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QImageReader>
#include <qpdf/Pipeline.hh>
#include <stdexcept>
#include <utility>

namespace vel::importer {
namespace {

// Collects decoded stream data up to a limit; more ends the decoding.
class BoundedSink : public Pipeline {
public:
    // There is no next pipeline: the data ends here.
    explicit BoundedSink(qint64 limit) : Pipeline("velmora bounded sink", nullptr), limit(limit) {}
    void write(unsigned char const* bytes, size_t length) override {
        // Tested before the data is appended, so data never holds more than limit bytes: with a
        // limit of 10 and 8 held, a piece of 3 is refused whole.
        if (qint64(data.size()) + qint64(length) > limit) {
            // Set before the throw, so that pdfStreamData can tell this end from damaged data,
            // whether or not the exception reaches it.
            tooLarge = true;
            throw std::length_error("the decoded data is too large");
        }
        data.append(reinterpret_cast<const char*>(bytes), length);
    }
    void finish() override {}
    std::string data;
    bool tooLarge = false;

private:
    qint64 limit;
};

// A bound in bytes as a message gives it: in MB from 1 MB on, in KB below
// (a picture's data is bounded by its size, often under a megabyte), in
// bytes below 1 KB; always rounded down, so that "more than" stays true.
QString sizeText(qint64 bytes) {
    // For example 1572864 bytes give "1 MB", and 2047 bytes give "1 KB".
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The filters of a stream, by name.
std::vector<std::string> filters(QPDFObjectHandle dict) {
    std::vector<std::string> names;
    QPDFObjectHandle f = dict.getKey("/Filter");
    if (f.isName())
        names.push_back(f.getName());
    else if (f.isArray())
        for (int i = 0; i < f.getArrayNItems() && i < maxPdfFilters; ++i) {
            if (f.getArrayItem(i).isName())
                names.push_back(f.getArrayItem(i).getName());
        }
    return names;
}

// What the components of a sample mean. Gray and Ink both have one, but run opposite ways: 255 is
// white in Gray and black in Ink. Indexed values are places in a palette.
enum class Kind { Gray, Rgb, Cmyk, Indexed, Ink };

// A colour space brought down to what the pixel loops need. Where it is not indexed, base and
// baseComponents repeat the space itself and lookup is empty.
struct ColourSpace {
    Kind kind = Kind::Gray;
    int components = 1; // of a sample
    Kind base = Kind::Gray;
    int baseComponents = 1;
    int highest = 0;   // of an index
    // Exactly (highest + 1) * baseComponents bytes, which the palette loop relies on.
    QByteArray lookup; // baseComponents bytes for each index
};

// The calibrated spaces are taken as the plain device ones. cs is left untouched when the name is
// not known.
bool deviceSpace(const std::string& name, ColourSpace& cs) {
    if (name == "/DeviceGray" || name == "/G" || name == "/CalGray")
        cs = {Kind::Gray, 1, Kind::Gray, 1, 0, {}};
    else if (name == "/DeviceRGB" || name == "/RGB" || name == "/CalRGB")
        cs = {Kind::Rgb, 3, Kind::Rgb, 3, 0, {}};
    else if (name == "/DeviceCMYK" || name == "/CMYK")
        cs = {Kind::Cmyk, 4, Kind::Cmyk, 4, 0, {}};
    else
        return false;
    return true;
}

// Follows a colour space down to a device space, an ink or an index into a device space. depth
// counts the spaces already passed through, which bounds the recursion when a file's spaces refer
// to each other.
bool resolveSpace(QPDFObjectHandle space, int depth, ColourSpace& cs, QString& error) {
    if (space.isName()) {
        if (deviceSpace(space.getName(), cs))
            return true;
        error = QStringLiteral("its colour space %1 is not read").arg(qs(space.getName()));
        return false;
    }
    // An image without a /ColorSpace comes here too, as its missing key reads as null.
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName()) {
        error = QStringLiteral("it has no colour space");
        return false;
    }
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/CalGray" || family == "/CalRGB")
        return deviceSpace(family, cs);
    // The ICC profile itself is not applied: its alternate space stands in for it, or else the
    // device space with as many components. Nested deeper than this, the space falls through to
    // the last message.
    if (family == "/ICCBased" && depth < 4) {
        QPDFObjectHandle profile = space.getArrayItem(1);
        QPDFObjectHandle dict = profile.isStream() ? profile.getDict() : profile;
        QPDFObjectHandle alternate = dict.getKeyIfDict("/Alternate");
        // The alternate comes before /N; where it cannot be read, its error stands and /N is not
        // tried.
        if (!alternate.isNull())
            return resolveSpace(alternate, depth + 1, cs, error);
        QPDFObjectHandle n = dict.getKeyIfDict("/N");
        const int count = n.isInteger() ? n.getIntValueAsInt() : 0;
        if (count == 1 || count == 3 || count == 4)
            return deviceSpace(
                count == 1 ? "/DeviceGray" : (count == 3 ? "/DeviceRGB" : "/DeviceCMYK"), cs);
        error = QStringLiteral("its ICC-based colour space has %1 components").arg(count);
        return false;
    }
    // Only the picture's own space may be indexed, not the alternate or the base of another, so a
    // palette never leads to a second palette.
    if ((family == "/Indexed" || family == "/I") && depth == 0 && space.getArrayNItems() >= 4) {
        ColourSpace base;
        if (!resolveSpace(space.getArrayItem(1), depth + 1, base, error))
            return false;
        // A Separation base resolves without error as Ink, so it has to be turned away here.
        if (base.kind == Kind::Indexed || base.kind == Kind::Ink) {
            error = QStringLiteral("its indexed colour space is based on one not read");
            return false;
        }
        QPDFObjectHandle high = space.getArrayItem(2);
        // Anything but an integer becomes -1, which the message then gives as 0 colours.
        const int highest = high.isInteger() ? high.getIntValueAsInt() : -1;
        if (highest < 0 || highest > 255) {
            error = QStringLiteral("its indexed colour space has %1 colours").arg(highest + 1);
            return false;
        }
        // The table may be a string or a stream. Any other object leaves bytes empty, and the
        // length test below refuses it.
        QPDFObjectHandle table = space.getArrayItem(3);
        std::string bytes;
        if (table.isString()) {
            bytes = table.getStringValue();
        } else if (table.isStream()) {
            if (!pdfStreamData(table, maxPdfColourTableSize, bytes, error))
                return false;
        }
        // A highest index of 15 over RGB needs 16 * 3 = 48 bytes. A longer table is cut to that, a
        // shorter one refused, so every index up to highest has its colour.
        const qsizetype needed = qsizetype(highest + 1) * base.components;
        if (qsizetype(bytes.size()) < needed) {
            error = QStringLiteral("its indexed colour space lacks colours");
            return false;
        }
        cs = {Kind::Indexed,   1,       base.kind,
              base.components, highest, QByteArray(bytes.data(), needed)};
        return true;
    }
    // The ink's name, its alternate space and its tint transform are not looked at: any ink comes
    // out as a shade of grey.
    if (family == "/Separation") {
        // One ink: full tint is dark.
        cs = {Kind::Ink, 1, Kind::Gray, 1, 0, {}};
        return true;
    }
    error = QStringLiteral("its colour space %1 is not read").arg(qs(family));
    return false;
}

// The samples of a picture, with what each value stands for.
struct Samples {
    int width = 0;
    int height = 0;
    int components = 1;
    int bits = 8;
    // Empty for a JPEG picture, whose pixels Qt decodes; readMask takes that as the sign that
    // there are no raw values. Otherwise it may run a little past the last row.
    std::string data;
    // Each row starts on a whole byte, so this includes the unused bits at the end of a row.
    qsizetype rowBytes = 0;

    // The raw value of component c of pixel x in row y.
    int at(int x, int y, int c) const {
        // Nothing is checked here: x, y and c must lie within the picture. readSamples has made
        // sure that data covers all its rows.
        const auto* row = reinterpret_cast<const unsigned char*>(data.data()) + y * rowBytes;
        const qint64 index = qint64(x) * components + c;
        switch (bits) {
        case 8:
            return row[index];
        case 16:
            return row[index * 2]; // the high byte
        default: {
            // Samples are packed from the high bit down, and 1, 2 or 4 bits never straddle two
            // bytes. With 2 bits, index 5 begins at bit 10: byte 1, and a shift of 8 - 2 - 2 = 4.
            const qint64 bit = index * bits;
            const int byte = row[bit / 8];
            const int shift = 8 - bits - int(bit % 8);
            return (byte >> shift) & ((1 << bits) - 1);
        }
        }
    }
    // The highest value at() can return, which sizes the tables: 15 for 4 bits, and 255 for 16
    // bits as only the high byte is kept.
    int maxValue() const { return bits == 16 ? 255 : (1 << bits) - 1; }
};

bool checkSize(int width, int height, QString& error) {
    if (width <= 0 || height <= 0) {
        error = QStringLiteral("it has no size");
        return false;
    }
    // The sides are tested as well as the product, which is worked out in 64 bits so that it
    // cannot overflow.
    if (width > maxPictureSide || height > maxPictureSide ||
        qint64(width) * height > maxPicturePixels) {
        error = QStringLiteral("it is %1 x %2 pixels, larger than the importer takes")
                    .arg(width)
                    .arg(height);
        return false;
    }
    return true;
}

// Reads the samples of an image stream with the given count of components.
bool readSamples(QPDFObjectHandle image, int components, int bits, Samples& out, QString& error) {
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle w = dict.getKey("/Width");
    QPDFObjectHandle h = dict.getKey("/Height");
    // A width or height that is no integer becomes 0, which checkSize refuses.
    out.width = w.isInteger() ? w.getIntValueAsInt() : 0;
    out.height = h.isInteger() ? h.getIntValueAsInt() : 0;
    if (!checkSize(out.width, out.height, error))
        return false;
    // The other counts would break the unpacking in at(), which needs samples that fit evenly into
    // bytes.
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        error = QStringLiteral("it has %1 bits a sample").arg(bits);
        return false;
    }
    out.components = components;
    out.bits = bits;
    // Rounded up to whole bytes: 10 pixels of one 1-bit component take (10 + 7) / 8 = 2 bytes, and
    // 10 pixels of 8-bit RGB take 30.
    out.rowBytes = (qint64(out.width) * components * bits + 7) / 8;
    const qint64 size = out.rowBytes * out.height;
    // Known from the stated size alone, so a picture too large is refused before any of it is
    // decoded.
    if (size > maxPdfStreamSize) {
        error = QStringLiteral("its data would take more than %1 MB").arg(maxPdfStreamSize >> 20);
        return false;
    }
    // Some writers add a byte or two at the end; more than a few rows is
    // no picture of this size.
    if (!pdfStreamData(image, std::min(maxPdfStreamSize, size + out.rowBytes * 4 + 4096), out.data,
                       error, size))
        return false;
    // Extra bytes are let through up to the limit above, but missing ones are not: the pixel loops
    // read every row without looking at the length again.
    if (qint64(out.data.size()) < size) {
        error = QStringLiteral("its data is cut short");
        return false;
    }
    return true;
}

// The byte value (0-255) each raw value stands for, with the Decode array.
QList<QList<int>> valueTables(QPDFObjectHandle dict, const Samples& s, bool index, int highest) {
    QPDFObjectHandle decode = dict.getKey("/Decode");
    const int maxValue = s.maxValue();
    QList<QList<int>> tables;
    for (int c = 0; c < s.components; ++c) {
        double low = 0;
        // Without a /Decode array, an index stands for itself and any other sample runs from 0 to
        // 1.
        double high = index ? maxValue : 1;
        // Each component is looked at by itself: one whose pair is missing or holds no numbers
        // keeps the default range.
        if (decode.isArray() && decode.getArrayNItems() >= 2 * (c + 1) &&
            decode.getArrayItem(2 * c).isNumber() && decode.getArrayItem(2 * c + 1).isNumber()) {
            low = decode.getArrayItem(2 * c).getNumericValue();
            high = decode.getArrayItem(2 * c + 1).getNumericValue();
        }
        QList<int> table(maxValue + 1);
        for (int v = 0; v <= maxValue; ++v) {
            // Spreads the raw values evenly from low to high. With 4 bits and the default range, 5
            // gives 5 / 15 and so byte 85; with 1 bit and a Decode of [1 0], 0 gives 255 and 1
            // gives 0.
            const double value = low + v * (high - low) / std::max(1, maxValue);
            // An index is held to 0..highest, so that it can be used on the palette without
            // another test, whatever the file's samples or Decode array say.
            table[v] = index ? std::clamp(int(std::lround(value)), 0, highest)
                             : std::clamp(int(std::lround(value * 255)), 0, 255);
        }
        tables.append(table);
    }
    return tables;
}

// The opacity of each pixel (0-255) from a soft mask or a stencil mask,
// scaled to the picture's size; empty when the picture has none.
bool readMask(QPDFObjectHandle dict, const Samples& samples, QSize size, QList<uchar>& alpha,
              QString& error) {
    // The picture's size, and its samples when it was not JPEG data.
    struct {
        int width;
        int height;
        int components;
    } picture{size.width(), size.height(), samples.components};
    QPDFObjectHandle smask = dict.getKey("/SMask");
    QPDFObjectHandle mask = dict.getKey("/Mask");
    // A soft mask wins over /Mask where the picture has both.
    const bool soft = smask.isStream();
    QPDFObjectHandle stream = soft ? smask : mask;
    if (stream.isStream()) {
        QPDFObjectHandle mdict = stream.getDict();
        QPDFObjectHandle bpc = mdict.getKey("/BitsPerComponent");
        // A stencil mask is read with 1 bit a sample, whatever its dictionary states.
        const int bits = soft ? (bpc.isInteger() ? bpc.getIntValueAsInt() : 8) : 1;
        Samples m;
        QString why;
        // A mask goes through the same checks of size and length as a picture. One that fails them
        // fails the picture, instead of showing it without its mask.
        if (!readSamples(stream, 1, bits, m, why)) {
            error = QStringLiteral("its mask cannot be read: ") + why;
            return false;
        }
        const QList<int> table = valueTables(mdict, m, false, 0).first();
        // The opacity of each raw value. A stencil mask paints where its
        // value is 0.
        uchar opacity[256];
        // Filled only up to maxValue(), which no value read from the mask exceeds.
        for (int v = 0; v <= m.maxValue(); ++v)
            opacity[v] = uchar(soft ? table[v] : 255 - table[v]);
        alpha.resize(qsizetype(picture.width) * picture.height);
        uchar* to = alpha.data();
        const bool sameSize = m.width == picture.width && m.height == picture.height;
        for (int y = 0; y < picture.height; ++y) {
            // Takes the nearest earlier row of the mask, without smoothing. For a mask of 50 rows
            // under a picture of 100, row 99 reads row 99 * 50 / 100 = 49, so the result always
            // stays below the mask's height.
            const int my = int(qint64(y) * m.height / picture.height);
            uchar* row = to + qsizetype(y) * picture.width;
            // The usual soft mask, of the picture's size with 8 bits, is looked up byte by byte
            // without the unpacking in at().
            if (sameSize && m.bits == 8) {
                const auto* from =
                    reinterpret_cast<const uchar*>(m.data.data()) + qsizetype(my) * m.rowBytes;
                for (int x = 0; x < picture.width; ++x)
                    row[x] = opacity[from[x]];
                continue;
            }
            for (int x = 0; x < picture.width; ++x) {
                const int mx = int(qint64(x) * m.width / picture.width);
                row[x] = opacity[m.at(mx, my, 0)];
            }
        }
        return true;
    }
    if (mask.isArray() && mask.getArrayNItems() >= 2 * picture.components &&
        !samples.data.empty()) {
        // A colour key: raw values within every component's range are
        // transparent.
        QList<std::pair<int, int>> ranges;
        // The array holds a lowest and a highest value for each component, in turn.
        for (int c = 0; c < picture.components; ++c)
            ranges.append({mask.getArrayItem(2 * c).getIntValueAsInt(),
                           mask.getArrayItem(2 * c + 1).getIntValueAsInt()});
        alpha.resize(qsizetype(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                // One component outside its range is enough to keep the pixel, and ends the inner
                // loop.
                bool keyed = true;
                for (int c = 0; c < picture.components && keyed; ++c) {
                    // The value is compared as stored, before the Decode array or a palette is
                    // applied to it.
                    const int v = samples.at(x, y, c);
                    keyed = v >= ranges[c].first && v <= ranges[c].second;
                }
                alpha[qsizetype(y) * picture.width + x] = keyed ? 0 : 255;
            }
        }
    }
    // Without a mask alpha stays empty, which layOnWhite takes as fully opaque.
    return true;
}

// c holds decoded bytes from 0 to 255, as many as the kind has components.
QRgb toRgb(Kind kind, const int* c) {
    switch (kind) {
    case Kind::Gray:
        return qRgb(c[0], c[0], c[0]);
    case Kind::Ink:
        return qRgb(255 - c[0], 255 - c[0], 255 - c[0]);
    case Kind::Rgb:
        return qRgb(c[0], c[1], c[2]);
    case Kind::Cmyk: {
        // Each ink takes away its share of the light, and black dims what is left: ink 100 with
        // black 55 gives 155 * 200 / 255 = 121.
        auto one = [&](int v) { return (255 - v) * (255 - c[3]) / 255; };
        return qRgb(one(c[0]), one(c[1]), one(c[2]));
    }
    case Kind::Indexed:
        // Indexed pixels are looked up in the palette, whose entries were made here with the base
        // kind, so this case is there only to complete the switch.
        break;
    }
    return qRgb(0, 0, 0);
}

// Lays a picture on white by the opacity of each pixel.
void layOnWhite(QImage& image, const QList<uchar>& alpha) {
    if (alpha.isEmpty())
        return;
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        // Needs an image of 32 bits a pixel; both ways of making the picture give Format_RGB32.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The opacities are packed without padding, so a row begins at y * width, unlike the rows
        // of the image.
        const uchar* a = alpha.constData() + qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            const int o = a[x];
            // Opaque: the blend gives each channel back as it is.
            if (o == 255)
                continue;
            // The share of white fills what the opacity leaves; 127 makes the division round to
            // the nearest. Black at opacity 128 gives (0 + 255 * 127 + 127) / 255 = 127, and white
            // stays 255 at every opacity.
            auto blend = [o](int c) { return (c * o + 255 * (255 - o) + 127) / 255; };
            row[x] = qRgb(blend(qRed(row[x])), blend(qGreen(row[x])), blend(qBlue(row[x])));
        }
    }
}

QImage jpegImage(QPDFObjectHandle image, QString& error) {
    // The raw stream is the JPEG file itself, so its filter is not undone by QPDF.
    const std::shared_ptr<Buffer> raw = image.getRawStreamData();
    QByteArray bytes(reinterpret_cast<const char*>(raw->getBuffer()), qsizetype(raw->getSize()));
    // The buffer reads from bytes without a copy, and the reader from the buffer, so they are
    // declared in this order to outlive each other.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // The size comes from the JPEG header, so a picture too large is refused before its pixels are
    // decoded. Where the header gives no size, read() decides.
    const QSize size = reader.size();
    if (size.isValid() && !checkSize(size.width(), size.height(), error))
        return {};
    QImage out = reader.read();
    if (out.isNull()) {
        error = QStringLiteral("its JPEG data cannot be read (%1)").arg(reader.errorString());
        return {};
    }
    // One pixel format for all pictures, as layOnWhite writes the rows as QRgb values.
    return out.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The stream's data with every filter undone (JPEG aside), at most limit
// bytes. Returns false with a message otherwise.
bool pdfStreamData(QPDFObjectHandle stream, qint64 limit, std::string& out, QString& error,
                   qint64 expected) {
    // Everything is collected in the sink first, and out is set only at the end, so a failure
    // leaves out as it was.
    BoundedSink sink(limit);
    // Reserves the size the caller expects, but never more than limit, so that a large picture
    // does not grow the string step by step.
    sink.data.reserve(size_t(std::clamp<qint64>(expected, 0, limit)));
    bool attempted = false;
    bool ok = false;
    try {
        ok = stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, true, false);
    } catch (const std::exception& e) {
        // The sink's own exception and QPDF's both come here, and the flag tells them apart.
        // addContentSize looks for "its data cannot be decoded" at the start of the message, so
        // these words matter beyond the display.
        error = sink.tooLarge
                    ? QStringLiteral("its data decodes to more than %1").arg(sizeText(limit))
                    : QStringLiteral("its data cannot be decoded (%1)").arg(qs(e.what()));
        return false;
    }
    // The same flag is tested again in case the decoding ended without an exception getting this
    // far.
    if (sink.tooLarge) {
        error = QStringLiteral("its data decodes to more than %1").arg(sizeText(limit));
        return false;
    }
    if (!ok) {
        error = QStringLiteral("its data cannot be decoded");
        return false;
    }
    out = std::move(sink.data);
    return true;
}

// Gives a picture ready to show, or a null one with error set. What QPDF throws on a malformed
// object is turned into a message here, so a bad picture does not end the reading by an exception.
QImage pdfImageOnWhite(QPDFObjectHandle image, QString& error) {
    try {
        if (!image.isStream()) {
            error = QStringLiteral("it is no image");
            return {};
        }
        QPDFObjectHandle dict = image.getDict();
        // Filters are listed in the order they are undone, so the last one names the form the
        // pixels themselves are stored in.
        const std::vector<std::string> chain = filters(dict);
        QImage out;
        Samples s;
        if (!chain.empty() && chain.back() == "/DCTDecode") {
            // jpegImage hands the raw bytes to Qt, which works only where no other filter lies
            // around the JPEG data.
            if (chain.size() > 1) {
                error = QStringLiteral("its JPEG data is packed in another filter");
                return {};
            }
            out = jpegImage(image, error);
            if (out.isNull())
                return {};
            // Only the size is filled in: data stays empty, so readMask can apply a mask stream
            // but no colour key.
            s.width = out.width();
            s.height = out.height();
        } else if (!chain.empty() &&
                   (chain.back() == "/JPXDecode" || chain.back() == "/JBIG2Decode" ||
                    chain.back() == "/CCITTFaxDecode")) {
            // mid(1) drops the slash of the name, giving "JPXDecode" for example.
            error = QStringLiteral("its %1 data is not read").arg(qs(chain.back()).mid(1));
            return {};
        } else {
            QPDFObjectHandle stencil = dict.getKey("/ImageMask");
            // A stencil has no colour space; cs then keeps its default of one grey component,
            // which is what the reading below needs.
            const bool isStencil = stencil.isBool() && stencil.getBoolValue();
            ColourSpace cs;
            if (!isStencil && !resolveSpace(dict.getKey("/ColorSpace"), 0, cs, error))
                return {};
            QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
            const int bits = isStencil ? 1 : (bpc.isInteger() ? bpc.getIntValueAsInt() : 8);
            if (!readSamples(image, cs.components, bits, s, error))
                return {};
            const bool indexed = cs.kind == Kind::Indexed;
            // Made once for the picture, so that the Decode array costs nothing at each pixel.
            const QList<QList<int>> tables = valueTables(dict, s, indexed, cs.highest);
            out = QImage(s.width, s.height, QImage::Format_RGB32);
            if (out.isNull()) {
                error = QStringLiteral("there is not memory enough for it");
                return {};
            }
            QList<QRgb> palette;
            if (indexed) {
                // Works out every palette entry in advance. Over RGB, index 2 takes bytes 6, 7 and
                // 8 of the table.
                for (int i = 0; i <= cs.highest; ++i) {
                    int c[4] = {0, 0, 0, 0};
                    for (int k = 0; k < cs.baseComponents; ++k)
                        c[k] = uchar(cs.lookup[i * cs.baseComponents + k]);
                    palette.append(toRgb(cs.base, c));
                }
            }
            // The colour of each raw value, for pictures of one component
            // (grey, indexed, ink, stencil), else of each value of each
            // component.
            auto colour = [&](const int* c) {
                // A stencil has no colour of its own: what it paints is shown black and the rest
                // white. c is already decoded, so a Decode of [1 0] swaps the two.
                if (isStencil)
                    return c[0] ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                return indexed ? palette[c[0]] : toRgb(cs.kind, c);
            };
            const auto* bytes = reinterpret_cast<const uchar*>(s.data.data());
            // The rows are written through bits() once: scanLine() would
            // look at the picture's sharing again for every row.
            auto* pixels = reinterpret_cast<QRgb*>(out.bits());
            // The step from row to row counted in pixels, not bytes, as it is added to a QRgb
            // pointer.
            const qsizetype stride = out.bytesPerLine() / qsizetype(sizeof(QRgb));
            // One component has at most 256 values, so each colour is worked out once and the
            // pixels only look theirs up.
            if (s.components == 1) {
                QList<QRgb> colours;
                for (int v = 0; v <= s.maxValue(); ++v) {
                    const int c[4] = {tables[0][v], 0, 0, 0};
                    colours.append(colour(c));
                }
                const QRgb* byValue = colours.constData();
                for (int y = 0; y < s.height; ++y) {
                    QRgb* row = pixels + y * stride;
                    const uchar* from = bytes + y * s.rowBytes;
                    // With 8 bits the stored byte is the raw value, and at() is not needed.
                    if (s.bits == 8) {
                        for (int x = 0; x < s.width; ++x)
                            row[x] = byValue[from[x]];
                    } else {
                        for (int x = 0; x < s.width; ++x)
                            row[x] = byValue[s.at(x, y, 0)];
                    }
                }
            } else {
                // Plain pointers to the tables for the inner loops. Four are enough, as no colour
                // space here has more components.
                const int* byComponent[4] = {};
                for (int k = 0; k < s.components; ++k)
                    byComponent[k] = tables[k].constData();
                // 8-bit RGB, the figures' kind: each pixel without the
                // colour space asked again.
                const bool rgb8 = cs.kind == Kind::Rgb && s.components == 3 && s.bits == 8;
                for (int y = 0; rgb8 && y < s.height; ++y) {
                    QRgb* row = pixels + y * stride;
                    const uchar* from = bytes + y * s.rowBytes;
                    for (int x = 0; x < s.width; ++x, from += 3)
                        row[x] = qRgb(byComponent[0][from[0]], byComponent[1][from[1]],
                                      byComponent[2][from[2]]);
                }
                // The general way, for CMYK and for RGB with other than 8 bits: each component is
                // decoded through its own table and then turned into a colour.
                for (int y = 0; !rgb8 && y < s.height; ++y) {
                    QRgb* row = pixels + y * stride;
                    const uchar* from = bytes + y * s.rowBytes;
                    for (int x = 0; x < s.width; ++x) {
                        int c[4] = {0, 0, 0, 0};
                        for (int k = 0; k < s.components; ++k)
                            c[k] = byComponent[k][s.bits == 8 ? from[x * s.components + k]
                                                              : s.at(x, y, k)];
                        row[x] = colour(c);
                    }
                }
            }
        }
        QList<uchar> alpha;
        // The mask comes after the pixels, as it is scaled to the finished picture. A colour key
        // still needs the raw samples, which is why s is kept until here.
        if (!readMask(dict, s, out.size(), alpha, error))
            return {};
        layOnWhite(out, alpha);
        return out;
    } catch (const std::exception& e) {
        error = QStringLiteral("it cannot be read (%1)").arg(qs(e.what()));
        return {};
    }
}

} // namespace vel::importer
