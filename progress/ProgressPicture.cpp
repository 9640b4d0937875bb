// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/ProgressPicture.h"

#include "files/BackgroundTask.h"
#include "files/OutputFile.h"
#include "progress/ProgressText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QSvgGenerator>
#include <vector>
#include <zlib.h>

namespace vel::progress {

namespace {

// The grid of the picture, in pixels.
constexpr int pictureWidth = 960;
constexpr int margin = 28;
constexpr int titleHeight = 34;
constexpr int noteHeight = 22;
constexpr int legendHeight = 30;
constexpr int rowHeight = 30;
constexpr int barHeight = 18;
constexpr int labelWidth = 380;  // the sub-element titles, left of the bars
constexpr int countsWidth = 150; // the counts, right of the bars
// The paint code places the score and chance lines from 10 to 40 pixels into this band and the
// sentence on the day from 42 to 66, so a larger font there needs a larger height here.
constexpr int examHeight = 74;
constexpr int sectionGap = 26;
constexpr int refusedHeight = 26;
constexpr int chartTitleHeight = 28;
constexpr int chartHeight = 150;
constexpr int chartAxisHeight = 24;
// The share labels of the chart and of the calibration plot are both right-aligned in this strip,
// left of their rects.
constexpr int chartLabelWidth = 48;
constexpr int checkSide = 150; // the calibration plot, square

const QColor textColour{0x20, 0x21, 0x24};
const QColor mutedColour{0x5f, 0x63, 0x68};
const QColor ruleColour{0xe0, 0xe3, 0xe7};

// The size is set in pixels, not points: point sizes would follow the resolution of the device,
// while the layout's heights and widths are fixed pixels.
QFont font(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

int barLeft() {
    return margin + labelWidth;
}

// The bars get what the other columns leave: 960 - 28 - 150 - 408 = 374 pixels. Widening
// labelWidth or countsWidth therefore narrows the bars.
int barWidth() {
    return pictureWidth - margin - countsWidth - barLeft();
}

// Called only for a pool that was read, since the totals and the exam's group count are filled in
// only then. A missing review file also leaves used false, so present has to be tested first.
QString reviewNote(const PoolProgress& pool) {
    const QString questions =
        QStringLiteral("%1 questions in %2 groups").arg(pool.total.questions).arg(pool.exam.groups);
    if (!pool.review.present)
        return questions + QStringLiteral(" \u00b7 no review file yet");
    if (!pool.review.used)
        return questions + QStringLiteral(" \u00b7 review file %1 not used (it does not fit)")
                               .arg(QFileInfo(pool.review.name).fileName());
    return questions +
           QStringLiteral(" \u00b7 from %1").arg(QFileInfo(pool.review.name).fileName());
}

void drawBar(QPainter& p, const PictureBar& bar) {
    // The cuts are offsets from the bar's left edge, not widths. With cuts at 100 and 150 in a bar
    // of 374 pixels the three parts are 100, 50 and 224 wide. Each part starts where the one
    // before ends, and the last takes what remains, so the bar has no gaps.
    const BarCuts cuts = barCuts(bar.holds, bar.rect.width());
    const QRect r = bar.rect;
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(r.left(), r.top(), cuts.rightEnd, r.height()), rightColour);
    p.fillRect(QRect(r.left() + cuts.rightEnd, r.top(), cuts.wrongEnd - cuts.rightEnd, r.height()),
               wrongColour);
    p.fillRect(QRect(r.left() + cuts.wrongEnd, r.top(), r.width() - cuts.wrongEnd, r.height()),
               unansweredColour);
}

void drawLegend(QPainter& p, int top) {
    p.setFont(font(13));
    // The metrics must be taken after the font is set: the width of each text decides where the
    // next key starts.
    const QFontMetrics m(p.font());
    int x = margin;
    const struct {
        QColor colour;
        QString text;
    } keys[] = {{rightColour, QStringLiteral("known")},
                {wrongColour, QStringLiteral("shaky: missed or due")},
                {unansweredColour, QStringLiteral("never answered")}};
    for (const auto& key : keys) {
        p.fillRect(QRect(x, top + 8, 14, 14), key.colour);
        p.setPen(mutedColour);
        p.setBrush(Qt::NoBrush);
        // A rectangle drawn with a one-pixel pen covers one pixel more than its size each way, so
        // 13 by 13 outlines the 14 by 14 fill exactly.
        p.drawRect(QRect(x, top + 8, 13, 13));
        x += 20;
        p.setPen(mutedColour);
        p.drawText(QRect(x, top + 4, 400, 22), Qt::AlignLeft | Qt::AlignVCenter, key.text);
        x += m.horizontalAdvance(key.text) + 28;
    }
}

void drawChart(QPainter& p, const PoolProgress& pool, const QRect& r) {
    // The history must not be empty and must run from the oldest day to the newest. layoutPicture
    // sees to the first by adding a chart only for a pool with a history.
    const QDate first = pool.history.constFirst().day;
    const QDate last = pool.history.constLast().day;
    p.setPen(textColour);
    p.setFont(font(14, true));
    p.drawText(QRect(margin, r.top() - chartTitleHeight, pictureWidth - 2 * margin, 22),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Chance of passing at the end of each day of practice, and on %1")
                   .arg(pool.day.toString(Qt::ISODate)));
    // The grid: 0, 50 and 100 %, and the pass-or-fail half.
    p.setFont(font(12));
    for (const int share : {0, 50, 100}) {
        // The bottom of a QRect is its last row inside, so the scale spans height - 1 steps. At
        // 150 pixels, 0% lies on the bottom row, 50% is 149 * 50 / 100 = 74 rows above it and 100%
        // is 149 above, on the top row.
        const int y = r.bottom() - (r.height() - 1) * share / 100;
        p.fillRect(QRect(r.left(), y, r.width(), 1), ruleColour);
        p.setPen(mutedColour);
        p.drawText(QRect(margin, y - 10, chartLabelWidth - 6, 20),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(share));
    }
    p.drawText(QRect(r.left(), r.bottom() + 4, 200, chartAxisHeight - 4),
               Qt::AlignLeft | Qt::AlignVCenter, first.toString(Qt::ISODate));
    // With a single day both labels would show the same date, so only the left one is drawn.
    if (last != first)
        p.drawText(QRect(r.right() - 200, r.bottom() + 4, 200, chartAxisHeight - 4),
                   Qt::AlignRight | Qt::AlignVCenter, last.toString(Qt::ISODate));
    QPolygon line;
    for (const DailyChance& c : pool.history)
        line << chartPoint(r, first, last, c.day, c.chance);
    // Smoothing is for the slanted line and the round dots alone. It is turned off again below, so
    // that what the same painter draws later keeps sharp edges.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(chanceLineColour, 2));
    p.setBrush(Qt::NoBrush);
    // A line needs two points. A history of one day shows as a single dot in the middle of the
    // chart.
    if (line.size() > 1)
        p.drawPolyline(line);
    // The fill is set only after the line is drawn. Spread evenly, 60 days over a chart 856 pixels
    // wide lie about 14 pixels apart, wide enough for dots about 6 across; beyond 60 the line
    // stands alone.
    p.setBrush(chanceLineColour);
    // A dot on each day while they stand apart.
    if (line.size() <= 60)
        for (const QPoint& point : line)
            p.drawEllipse(point, 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
}

// The calibration plot and the check in words beside it.
void drawCheck(QPainter& p, const PoolProgress& pool, const QRect& r) {
    p.setPen(textColour);
    p.setFont(font(14, true));
    p.drawText(
        QRect(margin, r.top() - chartTitleHeight, pictureWidth - 2 * margin, chartTitleHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("How good the figures have been: chance given against share right"));
    p.setPen(ruleColour);
    p.setBrush(Qt::NoBrush);
    // The outline is drawn one pixel past its rect on the right and below, so the rect is shrunk
    // by one to keep the frame inside the plot.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // On the dashed diagonal the chance given equals the share right. A dot above it means the
    // answers were right more often than the figures said, a dot below it less often.
    p.setPen(QPen(mutedColour, 1, Qt::DashLine));
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(mutedColour);
    p.setFont(font(11));
    p.drawText(QRect(r.left() - chartLabelWidth, r.bottom() - 8, chartLabelWidth - 6, 16),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0%"));
    p.drawText(QRect(r.left() - chartLabelWidth, r.top() - 8, chartLabelWidth - 6, 16),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("100%"));
    p.drawText(QRect(r.left(), r.bottom() + 4, r.width(), chartAxisHeight - 4),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("chance given"));
    const SelfCheck& check = pool.check;
    // Where the check does not have enough to tell, the empty frame, the diagonal and the words
    // are still drawn, so the plot keeps its place in the layout.
    if (check.drillTells()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(chanceLineColour);
        for (const CalibrationBin& bin : check.bins) {
            if (bin.answers == 0)
                continue;
            // Both shares are scaled over 149 steps in a plot of 150 pixels: a bin with 0.8
            // predicted and 0.7 observed lands 119 pixels right of the left edge and 104 above the
            // bottom. Nothing is clamped here, so the values have to lie from 0 to 1.
            const QPoint at(r.left() + int(std::lround(bin.predicted * (r.width() - 1))),
                            r.bottom() - int(std::lround(bin.observed * (r.height() - 1))));
            // Larger for the bins with more answers.
            const int radius = 3 + int(std::lround(std::min(6.0, std::sqrt(bin.answers) / 4)));
            // The radius runs from 3 to 9 pixels: 16 answers give 3 + 1 = 4, and from 576 answers
            // on the growth is capped at 6.
            p.drawEllipse(at, radius, radius);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
    }
    // The words, right of the plot.
    const QStringList lines = selfCheckLines(check, 3);
    p.setPen(textColour);
    p.setFont(font(12));
    const QFontMetrics m(p.font());
    int y = r.top();
    const int left = r.right() + 24;
    // The first of the lines is left out. The loop ends at the first line that would reach below
    // the plot's axis band, and an empty list draws nothing.
    for (qsizetype k = 1; k < lines.size() && y + m.height() <= r.bottom() + chartAxisHeight; ++k) {
        p.drawText(QRect(left, y, pictureWidth - margin - left, m.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(lines[k].trimmed(), Qt::ElideRight, pictureWidth - margin - left));
        y += m.height() + 2;
    }
}

} // namespace

// A chart of 856 by 150 pixels over 10 days puts the fourth day after the first at 0.4 * 855 = 342
// pixels from the left, and a chance of 0.75 at 112 pixels above the bottom. A single day goes to
// the middle, where its place along the span would be undefined. The chance is clamped, but the
// day is not: it has to lie from first to last.
QPoint chartPoint(const QRect& rect, QDate first, QDate last, QDate day, double chance) {
    const qint64 span = std::max<qint64>(1, first.daysTo(last));
    const double along = first == last ? 0.5 : double(first.daysTo(day)) / double(span);
    return QPoint(rect.left() + int(std::lround(along * (rect.width() - 1))),
                  rect.bottom() -
                      int(std::lround(std::clamp(chance, 0.0, 1.0) * (rect.height() - 1))));
}

// Works out all positions without a painter, so that the image or SVG can be given its size before
// anything is drawn. paintProgress takes the rects from here but steps down through titles, notes
// and rows with the same constants, so a height added here has to be added there too. No pools
// give an empty picture of 960 by 56 pixels.
PictureLayout layoutPicture(const QList<PoolProgress>& pools) {
    PictureLayout layout;
    int y = margin;
    for (int k = 0; k < pools.size(); ++k) {
        const PoolProgress& pool = pools[k];
        if (k > 0)
            y += sectionGap;
        y += titleHeight;
        // A pool that was not read adds a title and one line but no bar, chart or check. One such
        // pool alone makes a picture 28 + 34 + 26 + 28 = 116 pixels high.
        if (pool.state != PoolState::Read) {
            y += refusedHeight;
            continue;
        }
        y += noteHeight + legendHeight;
        for (int s = 0; s < pool.subelementHolds.size(); ++s) {
            layout.bars.append(
                {QRect(barLeft(), y + (rowHeight - barHeight) / 2, barWidth(), barHeight), k, s,
                 pool.subelementHolds[s]});
            y += rowHeight;
        }
        y += 6; // a rule above the total
        // The total comes after its pool's sub-elements, with -1 for the sub-element.
        // paintProgress takes the bars strictly in this order, without looking at the pool or
        // sub-element they carry.
        layout.bars.append(
            {QRect(barLeft(), y + (rowHeight - barHeight) / 2, barWidth(), barHeight), k, -1,
             pool.holds});
        y += rowHeight + examHeight;
        if (!pool.history.isEmpty()) {
            y += chartTitleHeight;
            // The rect covers the plot alone: y has already passed the title's band, and drawChart
            // writes the title above the rect and the dates below it.
            layout.charts.append({QRect(margin + chartLabelWidth, y,
                                        pictureWidth - 2 * margin - chartLabelWidth, chartHeight),
                                  k});
            y += chartHeight + chartAxisHeight;
        }
        if (!pool.journal.entries.isEmpty()) {
            y += chartTitleHeight;
            layout.checks.append({QRect(margin + chartLabelWidth, y, checkSide, checkSide), k});
            y += checkSide + chartAxisHeight;
        }
    }
    layout.size = QSize(pictureWidth, y + margin);
    return layout;
}

void paintProgress(QPainter& p, const QList<PoolProgress>& pools, const PictureLayout& layout) {
    p.fillRect(QRect(QPoint(0, 0), layout.size), backgroundColour);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    int y = margin;
    // Runs on through the bars of all pools and is not reset for each one. Every pool that was
    // read must use up exactly its sub-elements' bars and one total, or the later rows would show
    // another row's counts.
    qsizetype barIndex = 0;
    const int right = pictureWidth - margin;
    for (int k = 0; k < pools.size(); ++k) {
        const PoolProgress& pool = pools[k];
        if (k > 0) {
            p.fillRect(QRect(margin, y + sectionGap / 2, right - margin, 1), ruleColour);
            y += sectionGap;
        }
        p.setPen(textColour);
        p.setFont(font(22, true));
        p.drawText(QRect(margin, y, right - margin, titleHeight), Qt::AlignLeft | Qt::AlignTop,
                   pool.pool.name);
        y += titleHeight;
        if (pool.state != PoolState::Read) {
            p.setPen(wrongColour);
            p.setFont(font(14));
            p.drawText(QRect(margin, y, right - margin, refusedHeight),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       pool.state == PoolState::Refused
                           ? QStringLiteral("Not shown: Velmora refuses this pool file.")
                           : QStringLiteral("Not shown: the pool file cannot be read."));
            y += refusedHeight;
            continue;
        }
        p.setPen(mutedColour);
        p.setFont(font(13));
        p.drawText(QRect(margin, y, right - margin, noteHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   reviewNote(pool));
        y += noteHeight;
        drawLegend(p, y);
        p.setPen(mutedColour);
        p.setFont(font(12));
        p.drawText(QRect(barLeft() + barWidth() + 12, y + 4, countsWidth - 12, 22),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("known/shaky/unseen"));
        y += legendHeight;

        // Draws one row and moves y on by its height. The title and counts are placed by y but the
        // bar by its own rect, so y has to match the layout when a row is drawn. Titles wider than
        // 364 pixels are cut with an ellipsis.
        auto row = [&](const QString& title, const PictureBar& bar, bool bold) {
            p.setPen(textColour);
            p.setFont(font(14, bold));
            const QFontMetrics m(p.font());
            const QString shown = m.elidedText(title.trimmed(), Qt::ElideRight, labelWidth - 16);
            p.drawText(QRect(margin, y, labelWidth - 16, rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, shown);
            drawBar(p, bar);
            p.setPen(mutedColour);
            p.setFont(font(13, bold));
            p.drawText(QRect(bar.rect.right() + 12, y, countsWidth - 12, rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1 / %2 / %3")
                           .arg(bar.holds.known)
                           .arg(bar.holds.shaky)
                           .arg(bar.holds.unseen));
            y += rowHeight;
        };
        // Relies on one bar for each sub-element, which holds because readPoolProgress appends one
        // entry to subelementHolds for each of them.
        for (const StudySubelement& sub : pool.pool.subelements)
            row(sub.title, layout.bars[barIndex++], false);
        p.fillRect(QRect(margin, y + 2, right - margin, 1), ruleColour);
        y += 6;
        row(QStringLiteral("All %1 questions").arg(pool.holds.questions()), layout.bars[barIndex++],
            true);

        // The exam figures.
        p.setPen(textColour);
        p.setFont(font(18, true));
        p.drawText(QRect(margin, y + 10, 420, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   expectedScoreLine(pool.exam));
        // The colour turns at one half, the middle line of the chart's grid.
        p.setPen(pool.exam.chance >= 0.5 ? rightColour : wrongColour);
        p.drawText(QRect(margin + 430, y + 10, right - margin - 430, 30),
                   Qt::AlignLeft | Qt::AlignVCenter, chanceLine(pool.exam));
        p.setPen(mutedColour);
        p.setFont(font(13));
        p.drawText(QRect(margin, y + 42, right - margin, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("On %1 (UTC): the exam draws one question from each of the "
                                  "%2 groups; %3 right answers pass. %4 due.")
                       .arg(pool.day.toString(Qt::ISODate))
                       .arg(pool.exam.groups)
                       .arg(pool.exam.passMark)
                       .arg(pool.dueCount == 1
                                ? QStringLiteral("1 question")
                                : QStringLiteral("%1 questions").arg(pool.dueCount)));
        y += examHeight;
        for (const PictureChart& chart : layout.charts) {
            if (chart.pool == k) {
                drawChart(p, pool, chart.rect);
                // The bottom is the chart's last row, one less than top plus height, so the added
                // 1 brings y to where layoutPicture stood after the chart.
                y = chart.rect.bottom() + 1 + chartAxisHeight;
            }
        }
        for (const PictureCheck& check : layout.checks)
            if (check.pool == k)
                drawCheck(p, pool, check.rect);
    }
}

QImage progressImage(const QList<PoolProgress>& pools) {
    const PictureLayout layout = layoutPicture(pools);
    // pngOfPicture accepts this format only. If the image cannot be allocated it is null, which
    // pngOfPicture answers with no bytes and writePng with a message.
    QImage image(layout.size, QImage::Format_RGB32);
    image.fill(backgroundColour);
    QPainter painter(&image);
    paintProgress(painter, pools, layout);
    painter.end();
    return image;
}

namespace {

// The picture's bytes go to the file by the rule of every output.
QString writeOutput(const QString& path, const QByteArray& bytes) {
    // An empty result means the file was written. The message given by the writing call is
    // preferred, and the system's text for the error code is used when there is none.
    QString what;
    if (const int error = fileio::writeOutputFile(path, bytes, what))
        return what.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : what;
    return {};
}

// PNG stores its numbers with the highest byte first. Shifting gives that order on any machine:
// 960 becomes the bytes 00 00 03 C0.
void appendBigEndian(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// One chunk: its length, type, data and the CRC of the type and data.
void appendChunk(QByteArray& out, const char (&type)[5], QByteArrayView data) {
    appendBigEndian(out, quint32(data.size()));
    // The length counts the data alone, while the CRC covers type and data, so the start is noted
    // between the two. It is kept as an offset because the appends may move the buffer.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data.data(), data.size());
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out.constData() + start);
    appendBigEndian(out, quint32(crc32(crc32(0, nullptr, 0), crcFrom, uInt(out.size() - start))));
}

// The most strips a picture's rows are compressed in at once.
constexpr int pngStrips = 4;

} // namespace

// Returns no bytes for a null image, for another pixel format or when a strip fails to compress,
// so a caller need only test for empty.
QByteArray pngOfPicture(const QImage& image) {
    if (image.format() != QImage::Format_RGB32 || image.isNull())
        return {};
    const int width = image.width();
    const int height = image.height();
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    // The length is given because the text holds zero bytes, at the first of which it would
    // otherwise end.
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no filters, no interlace
    appendChunk(out, "IHDR", header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray physical;
        appendBigEndian(physical, quint32(image.dotsPerMeterX()));
        appendBigEndian(physical, quint32(image.dotsPerMeterY()));
        physical.append('\x01'); // per metre
        appendChunk(out, "pHYs", physical);
    }

    // The rows in strips compressed side by side, each on its own and its
    // end flushed to a byte, which one after another make one stream.
    const qsizetype rowBytes = 1 + 3 * qsizetype(width);
    // One strip for each full 64 rows, from 1 to 4: a picture 116 rows high is done in one, 200
    // rows in three, 256 or more in four.
    const int strips = std::clamp(height / 64, 1, pngStrips);
    // The checksum and size are those of the raw rows, needed to join the checksums later. ok
    // starts false, so a strip that gives up early counts as failed.
    struct Strip {
        QByteArray bytes;
        uLong adler = 0;
        qsizetype rawSize = 0;
        bool ok = false;
    };
    // Sized before any task starts and never resized, so each strip can write to its own element
    // without a lock.
    std::vector<Strip> done(size_t(strips), Strip{});
    auto compress = [&](int k) {
        // Each strip ends where the next begins, so no row is lost or done twice: 250 rows in
        // three strips give 0 to 83, 83 to 166 and 166 to 250. The product is taken in 64 bits so
        // that it cannot overflow.
        const int first = int(qint64(height) * k / strips);
        const int end = int(qint64(height) * (k + 1) / strips);
        const bool last = k + 1 == strips;
        QByteArray raw(rowBytes * (end - first), '\0');
        char* to = raw.data();
        for (int y = first; y < end; ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            *to++ = 0; // no filter
            for (int x = 0; x < width; ++x) {
                *to++ = char(qRed(pixels[x]));
                *to++ = char(qGreen(pixels[x]));
                *to++ = char(qBlue(pixels[x]));
            }
        }
        Strip& strip = done[size_t(k)];
        strip.rawSize = raw.size();
        strip.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.data()),
                              uInt(raw.size()));
        z_stream z{};
        // The negative window size asks for bare deflate data without zlib's header and checksum,
        // which may stand only once, around the joined strips. Z_RLE looks only for runs of the
        // same byte, which is quick and suits flat colours.
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
            return;
        // The 16 bytes more leave room for the empty block that a sync flush puts at the end.
        strip.bytes.resize(qsizetype(deflateBound(&z, uLong(raw.size()))) + 16);
        z.next_in = reinterpret_cast<Bytef*>(raw.data());
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(strip.bytes.data());
        z.avail_out = uInt(strip.bytes.size());
        // Only the last strip may be finished: a final block marks the end of the stream, and a
        // reader would stop there. The others are flushed to a whole byte, so the next strip's
        // bytes can follow directly.
        const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        // Finishing succeeds only with Z_STREAM_END; Z_OK there would mean that the output space
        // ran out. A flushed strip must have taken in all its input.
        strip.ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
        strip.bytes.resize(qsizetype(z.total_out));
        deflateEnd(&z);
    };
    {
        std::vector<BackgroundTask> tasks;
        tasks.reserve(size_t(strips));
        for (int k = 1; k < strips; ++k)
            tasks.emplace_back([&compress, k] { compress(k); });
        // The first strip is compressed on this thread, so a picture of one strip starts no task.
        // The results are read only after this block has closed and the tasks are gone.
        compress(0);
    }
    QByteArray compressed("\x78\x01", 2); // deflate, a 32 KB window, the fastest level
    uLong adler = adler32(0, nullptr, 0);
    for (const Strip& strip : done) {
        if (!strip.ok)
            return {};
        compressed += strip.bytes;
        // Gives the checksum of all rows from those of the strips, without reading the rows again.
        // The order matters, and the size is that of the strip being added, before compression.
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.rawSize));
    }
    // The checksum closes the zlib stream, highest byte first, and so has to come before the data
    // is wrapped in its chunk.
    appendBigEndian(compressed, quint32(adler));
    appendChunk(out, "IDAT", compressed);
    appendChunk(out, "IEND", {});
    return out;
}

QString writePng(const QString& path, const QList<PoolProgress>& pools) {
    const QByteArray png = pngOfPicture(progressImage(pools));
    if (png.isEmpty())
        return QStringLiteral("the picture was not written");
    return writeOutput(path, png);
}

QString writeSvg(const QString& path, const QList<PoolProgress>& pools) {
    const PictureLayout layout = layoutPicture(pools);
    // The drawing goes to memory first, so a failure to draw returns before the file at path is
    // touched. The buffer is declared before the generator because it has to outlive it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(layout.size);
        // With the view box equal to the size, one unit of the drawing is one pixel of the layout,
        // so paintProgress can use the same coordinates as for the image.
        svg.setViewBox(QRect(QPoint(0, 0), layout.size));
        svg.setTitle(QStringLiteral("Velmora progress"));
        QPainter painter;
        if (!painter.begin(&svg))
            return QStringLiteral("the picture could not be drawn");
        paintProgress(painter, pools, layout);
        painter.end();
    }
    // Read only after the painter has ended and the generator is gone, when the whole document,
    // its closing tag included, is in the buffer.
    return writeOutput(path, buffer.data());
}

} // namespace vel::progress
